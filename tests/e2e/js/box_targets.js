// (caption, border box [x, y, w, h]) of each button of the open box (found
// by the selector openBox), its caption bar's too, in CSS pixels of the
// viewport. Given back as JSON.
function boxTargets(openBox) {
  return JSON.stringify(
    [...document.querySelectorAll(openBox + " button")].map(b => {
      const r = b.getBoundingClientRect();
      return [b.getAttribute("aria-label") || b.title || b.textContent, [r.x, r.y, r.width, r.height]];
    })
  );
}
