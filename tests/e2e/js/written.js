// What is written anew into the page's window from the moment the driver
// first runs this: the element of each text of the window's caption and
// controls put in, taken out or changed (the status region, which only
// assistive technology perceives, aside). A text written anew is painted
// anew, a contentful paint later than the page's own, however alike its
// pixels; the browsers' largest contentful paint does not count one of the
// same size as the text before.
function windowWritten() {
  if (!globalThis.fibreWritten) {
    const panel = document.querySelector("main > section[aria-labelledby]");
    const written = (globalThis.fibreWritten = []);
    new MutationObserver(records => {
      for (const r of records) {
        const el = r.target.nodeType === Node.ELEMENT_NODE ? r.target : r.target.parentElement;
        if (!el.closest("[role=status]")) written.push(el.dataset.name || el.className || el.localName);
      }
    }).observe(panel, {childList: true, characterData: true, subtree: true});
  }
  return JSON.stringify(globalThis.fibreWritten);
}
