// The shown window as elements, for comparing the window the page carries
// with the one the program makes: each element's name, its attributes but
// its style (its place is in its rectangle, relative to the panel's) and
// the page's own first focus (autofocus), its own text and its children.
// Given back as JSON, null when no window shows.
function windowElements() {
  const panel = [...document.querySelectorAll("main > section[aria-labelledby]")].find(p => !p.hidden);
  if (!panel) return "null";
  const at = panel.getBoundingClientRect();
  const walk = el => {
    const r = el.getBoundingClientRect();
    return [
      el.localName,
      [...el.attributes]
        .filter(a => a.name !== "style" && a.name !== "autofocus")
        .map(a => a.name + "=" + a.value)
        .sort(),
      [r.x - at.x, r.y - at.y, r.width, r.height].map(Math.round),
      [...el.childNodes]
        .filter(n => n.nodeType === Node.TEXT_NODE)
        .map(n => n.data)
        .join(""),
      [...el.children].map(walk)
    ];
  };
  return JSON.stringify(walk(panel));
}
