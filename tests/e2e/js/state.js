// The page's state, read in one go (PageDriver._state): the panel (the
// element of role region that holds a list and a button), its list and
// button, every open dialog and how many dialogs are drawn, the focus and
// the status message. Found by roles and ARIA relations, as assistive
// technology finds them, not by the page's class names, but for the open
// box (openBox, a selector), its icon (icon) and the page's notices
// (notice). Rectangles are border boxes in CSS pixels of the viewport,
// transforms applied; inner is an element's client area
// (clientLeft/Top/Width/Height). Given back as JSON.
function pageState(openBox, icon, notice) {
  const rect = el => {
    const r = el.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].map(Math.round);
  };
  const inner = el => [el.clientLeft, el.clientTop, el.clientWidth, el.clientHeight];
  const byId = (el, attribute) => {
    const id = el.getAttribute(attribute);
    return id ? document.getElementById(id) : null;
  };
  const label = el => el.getAttribute("aria-label") || el.title || el.textContent;
  // An element's accessible name as ARIA gives it, or "".
  const name = el => (byId(el, "aria-labelledby") || {}).textContent || el.getAttribute("aria-label") || "";
  const active = document.activeElement;
  // The panel that shows: without scripts the page's own is there but not laid out.
  const panel = [...document.querySelectorAll("section[aria-labelledby]")].find(p => p.checkVisibility()) || null;
  // Scroll bars that take no room (overlay ones, as WebKitGTK's and a
  // phone's) show while what they scroll overflows.
  const probe = document.createElement("div");
  probe.style.cssText = "position: absolute; top: -100px; width: 50px; height: 50px; overflow: scroll";
  document.body.append(probe);
  const overlay = probe.offsetWidth === probe.clientWidth;
  probe.remove();
  // The dialogs drawn, whatever the page keeps of them unseen: a box shows
  // when neither it nor what holds it is hidden, transparent or not laid out.
  const drawn = [...document.querySelectorAll("[role=dialog]")].filter(d =>
    d.checkVisibility({
      opacityProperty: true,
      visibilityProperty: true,
      checkOpacity: true,
      checkVisibilityCSS: true
    })
  ).length;
  // Whether the program runs (it says so on the page's body), and the
  // page's notices that show, such as the one in place of a window that
  // cannot run.
  const state = {
    title: document.title,
    panel: null,
    boxes: [],
    drawn: drawn,
    focused: "other",
    status: null,
    running: document.body.dataset.program === "running",
    notices: [...document.querySelectorAll(notice)]
      .filter(n => n.getClientRects().length)
      .map(n => n.textContent.replace(/\s+/g, " ").trim())
  };
  if (panel) {
    const status = panel.querySelector("[role=status]");
    if (status) state.status = status.textContent;
    const list = panel.querySelector("select");
    const button = panel.querySelector("button");
    const client = list ? list.parentElement : panel;
    // Where the first line of the list shows: the lines above it are
    // scrolled out of view. A line that has no box of its own (an engine
    // that draws the list itself) sits at its height times its index.
    const lines = list ? [...list.options] : [];
    const height = lines.length ? list.scrollHeight / lines.length : 0;
    state.panel = {
      caption: (byId(panel, "aria-labelledby") || {}).textContent,
      outer: rect(panel),
      client: rect(client),
      clientInner: inner(client),
      list: list && {
        rect: rect(list),
        inner: inner(list),
        scrollTop: list.scrollTop,
        overlay: overlay,
        name: name(list),
        inert: !!list.closest("[inert]"),
        overflows: [list.scrollWidth > list.clientWidth, list.scrollHeight > list.clientHeight],
        lines: lines.map((o, i) => {
          const r = rect(o);
          const box = r[3]
            ? r
            : [
                r[0] || rect(list)[0] + list.clientLeft,
                rect(list)[1] + list.clientTop + Math.round(i * height - list.scrollTop),
                list.clientWidth,
                Math.round(height)
              ];
          return {text: o.text, selected: o.selected, rect: box};
        })
      },
      button: button && {rect: rect(button), caption: label(button)}
    };
    if (active === list) state.focused = "list";
    else if (active === button) state.focused = "button";
  }
  // The page behind a modal box takes no pointer input: what is hit at the
  // middle of the panel's button is the box's backdrop.
  let behind = null;
  if (panel && panel.querySelector("button")) {
    const [x, y, w, h] = rect(panel.querySelector("button"));
    behind = document.elementFromPoint(x + w / 2, y + h / 2);
  }
  for (const d of document.querySelectorAll(openBox)) {
    // Its message: the paragraph it shows; the dialog inside it is what
    // assistive technology is given.
    const inner = d.querySelector("[role=dialog]") || d;
    const text = d.querySelector("p");
    const top = text ? rect(text)[1] : 0;
    const buttons = [...d.querySelectorAll("button")].map(b => ({
      caption: label(b),
      key: b.getAttribute("aria-keyshortcuts") || "",
      rect: rect(b),
      focused: b === active,
      // The caption bar's buttons are those above the message.
      frame: rect(b)[1] < top
    }));
    state.boxes.push({
      id: d.id,
      role: inner.getAttribute("role"),
      title: name(inner),
      text: text ? text.textContent : "",
      description: (byId(inner, "aria-describedby") || {}).textContent || "",
      rect: rect(d),
      buttons: buttons,
      icons: [...d.querySelectorAll(icon)].map(i => i.dataset.icon),
      modal: !!panel && [...panel.querySelectorAll("select, button")].every(c => c.closest("[inert]")),
      blocksPage: !!behind && !(panel && panel.contains(behind))
    });
    if (d.contains(active)) state.focused = "box:" + label(active);
  }
  return JSON.stringify(state);
}
