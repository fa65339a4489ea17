// WCAG 1.4.12's text spacing, as a reader's own style sheet puts it on every
// element: lines 1.5 apart, letters 0.12 em, words 0.16 em, paragraphs 2 em.
// Through a constructed sheet, which the page's security policy (no inline
// style) does not stop.
function spaceText() {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(
    "* { line-height: 1.5 !important; letter-spacing: 0.12em !important;" +
      " word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }"
  );
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
}
