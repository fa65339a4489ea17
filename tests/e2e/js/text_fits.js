// What of the panel's and the open box's text cannot be read whole: each
// list line wider or the lines taller than the list shows, unless the list
// scrolls that way far enough to show its text's end; a button whose
// caption spills out of it, or that is cut off by the client area; the
// box's message or a button of it that spills out or leaves the box. A
// line's width is measured in the list's font and spacing, as the engines
// draw a list's lines unwrapped. The open box and its own buttons are found
// by the selectors openBox and boxButtons. Given back as JSON.
function textFits(openBox, boxButtons) {
  const problems = [];
  const scrolls = v => v === "auto" || v === "scroll";
  const r = el => el.getBoundingClientRect();
  const within = (a, b) =>
    a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;
  const spills = (el, what) => {
    if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1)
      problems.push(
        what +
          " spills out: " +
          el.scrollWidth +
          "x" +
          el.scrollHeight +
          " in " +
          el.clientWidth +
          "x" +
          el.clientHeight
      );
  };
  const panel = [...document.querySelectorAll("section[aria-labelledby]")].find(p => !p.hidden);
  const list = panel.querySelector("select"),
    button = panel.querySelector("button");
  const client = list.parentElement;
  const style = getComputedStyle(list);
  let height = 0;
  for (const o of list.options) {
    const s = getComputedStyle(o);
    // Beside the list, whose font and spacing it inherits as the lines do
    // (a size copied over would be zoomed once more).
    const probe = document.createElement("span");
    probe.style.cssText = "position: absolute; visibility: hidden; white-space: pre";
    probe.textContent = o.text;
    client.append(probe);
    const need = parseFloat(s.paddingLeft) + probe.getBoundingClientRect().width;
    probe.remove();
    height += r(o).height;
    if (need > list.clientWidth + 0.5 && !(scrolls(style.overflowX) && list.scrollWidth + 0.5 >= need))
      problems.push(
        "the line " +
          JSON.stringify(o.text) +
          " needs " +
          Math.ceil(need) +
          " px; the list shows " +
          list.clientWidth +
          " and scrolls to " +
          list.scrollWidth +
          " (overflow-x " +
          style.overflowX +
          ")"
      );
  }
  if (height > list.clientHeight + 0.5 && !(scrolls(style.overflowY) && list.scrollHeight + 0.5 >= height))
    problems.push(
      "the lines need " +
        Math.ceil(height) +
        " px; the list shows " +
        list.clientHeight +
        " and scrolls to " +
        list.scrollHeight +
        " (overflow-y " +
        style.overflowY +
        ")"
    );
  spills(button, "the button's caption");
  if (!within(r(button), r(client))) problems.push("the button leaves the client area, which cuts it off");
  for (const d of document.querySelectorAll(openBox)) {
    const text = d.querySelector("p");
    spills(text, "the box's message");
    if (!within(r(text), r(d))) problems.push("the box's message leaves the box");
    for (const b of d.querySelectorAll(boxButtons)) {
      spills(b, "the box's button " + JSON.stringify(b.textContent));
      if (!within(r(b), r(d))) problems.push("the box's button " + JSON.stringify(b.textContent) + " leaves the box");
    }
    if (!within(r(d), {left: 0, top: 0, right: innerWidth, bottom: innerHeight}))
      problems.push("the box leaves the viewport");
  }
  return JSON.stringify(problems);
}
