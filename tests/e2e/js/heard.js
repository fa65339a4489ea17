// Keeps what the panel's status region says, as assistive technology is
// told of it, from the moment the driver puts it in: ["said", text] each
// time the region's text changes, and ["back", text] with what it holds
// each time the focus comes into the panel from outside it (from a box).
// What is heard of a change depends on when it comes, which no later look
// at the region shows.
function keepHeard() {
  if (globalThis.fibreHeard) return;
  const heard = (globalThis.fibreHeard = []);
  const panel = [...document.querySelectorAll("section[aria-labelledby]")].find(p => !p.hidden);
  const region = panel.querySelector("[role=status]");
  let last = region.textContent;
  new MutationObserver(() => {
    if (region.textContent !== last) heard.push(["said", (last = region.textContent)]);
  }).observe(region, {childList: true, characterData: true, subtree: true});
  panel.addEventListener("focusin", e => {
    if (!panel.contains(e.relatedTarget)) heard.push(["back", region.textContent]);
  });
}
