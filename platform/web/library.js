// The web backend's side in the page: the functions the C++ side
// (platform/web/*.cpp) declares and calls, and the helpers they share
// ($-names, which the build puts into the loader only where a function's
// __deps names them). Built into the loader by the linker (--js-library),
// where each function becomes a JavaScript function the module imports,
// so that the C++ side calls a short list of named functions and every
// value crosses by name, a string, a number or an element's index.
//
// A helper takes what it is given by name (box.buttons), never as
// `const {buttons} = box`: the optimiser of Debian's Emscripten (3.1.6)
// drops a destructuring declaration whose value is a plain name, and the
// helper then fails on a name that is not defined.
//
// The page keeps its elements in one table (fibre.elements), so that C++
// holds them as indexes, and a queue of the listeners that events fired,
// known by the number C++ gave each. The class names the page's sheet
// styles come from classes.json (CLASSES), as the tests' reader has them.
mergeInto(LibraryManager.library, {
  $fibre: {
    elements: [null],
    queue: [],
    wake: null,
    // The keydown events that are a held key's repeat (web_initialize).
    repeats: null,
    // How many boxes have opened, for their elements' ids.
    boxes: 0,
    // The box web_box_create made, which web_box_button fills and
    // web_box_run opens.
    box: null,
    // While a run of boxes is up, what it made inert and where the focus
    // goes at its end (fibreRunBegin).
    run: null,
    // The panel of the form made last (web_form_create), whose controls
    // claim their elements.
    window: null
  },

  // The element of the form's window of that name, which is of that tag:
  // web_form_create has made sure of that.
  $fibreClaim__deps: ["$fibre"],
  $fibreClaim: function (tag, name) {
    const el = [...fibre.window.client.children].find(e => e.dataset.name === name);
    if (!el || el.localName !== tag)
      throw new Error("The window " + fibre.window.dataset.name + " has no <" + tag + "> " + name);
    return el;
  },

  // The one hand-over: as the form shows, it takes the page's window over,
  // and what was done to that window before the program ran is handed to
  // the program here, once. The page now leaves every press to the program
  // (the body says that the program runs); each button the page marked
  // pressed is pressed again now that the program listens, its click queued
  // as if it came now, so that the box it opens comes in this task, before
  // the page paints the button unpressed. The focus stays where the page
  // has it: the answer is whether a control of the form has it, in which
  // case the form gives no first focus of its own.
  $fibreTakeOver__deps: ["$CLASSES"],
  $fibreTakeOver: function (panel) {
    if (document.body.dataset.program !== "running") {
      document.body.dataset.program = "running";
      for (const button of panel.querySelectorAll("." + CLASSES.button + "[data-pressed]")) {
        delete button.dataset.pressed;
        button.click();
      }
    }
    return panel.client.contains(document.activeElement) ? 1 : 0;
  },

  // A queued event: the listener's number, which web_next_event gives.
  $fibrePost__deps: ["$fibre"],
  $fibrePost: function (listener) {
    fibre.queue.push(listener);
    if (fibre.wake) {
      const wake = fibre.wake;
      fibre.wake = null;
      wake();
    }
  },

  // Whether a keydown is a held key's repeat, by the program's own record
  // of the keys down (TKeyState), which sees every key event of the page
  // before any element does (web_initialize).
  $fibreRepeated__deps: ["$fibre"],
  $fibreRepeated: function (e) {
    return fibre.repeats.has(e);
  },

  // Shows a caption with its access key underlined and returns the key in
  // lower case, or "", leaving an element that shows it already (the
  // page's window) as it is: rewritten, its text would be painted anew, a
  // later largest paint than the page's own.
  $fibreCaption: function (el, before, key, after) {
    const marked = el.querySelector("u");
    const shown = key
      ? marked &&
        marked.textContent === key &&
        el.childNodes.length === (after ? 3 : 2) &&
        el.firstChild.textContent === before
      : !el.firstElementChild;
    if (shown && el.textContent === before + key + after) return key.toLowerCase();
    el.textContent = "";
    if (!key) {
      el.append(before);
      return "";
    }
    const u = document.createElement("u");
    u.textContent = key;
    el.append(before, u, after);
    return key.toLowerCase();
  },

  // Asyncify wraps each of the module's exports in a function that keeps a
  // stack of the page's calls into the program, whose bottom entry is the
  // one it starts again when the program has waited. That stack matters only
  // where the page enters the program: main, which waits for events, and the
  // handlers of the page's events. The loader's own helpers call a few
  // exports from inside the program, where an entry below them already
  // keeps it: stackSave and a dynCall_* for every call in a try block,
  // stackRestore and setThrew for a throw, some 700 calls as the program
  // starts. Through one wrapper, they make it hot enough for V8's
  // optimising compiler, and what that compiler keeps is some 3 MB of the
  // page's memory; those few call the module's own functions instead. The
  // build keeps the exports' names for this (-lexports.js); where they were
  // shortened, nothing matches and every export stays wrapped.
  $fibreInnerExports__deps: ["$Asyncify"],
  $fibreInnerExports__postset: `{
    const wrap = Asyncify.instrumentWasmExports;
    Asyncify.instrumentWasmExports = exports => {
      const wrapped = wrap(exports);
      for (const name in exports)
        if (/^(dynCall_[a-z]+|stackSave|stackRestore|setThrew)$/.test(name)) wrapped[name] = exports[name];
      return wrapped;
    };
  }`,
  $fibreInnerExports: {},

  // The browser's own `repeat` is not enough to tell a held key's repeat:
  // WebKitGTK clears it for a key still held once another key comes up
  // (Alt let go before N), and sets it for a new press of a key whose
  // release went to another window. A key is known by its place on the
  // keyboard (`code`); the window's blur, when the browser gives one, means
  // that what comes up meanwhile goes elsewhere.
  web_initialize__deps: ["$fibre", "$fibreInnerExports"],
  web_initialize: function () {
    const places = new Map();
    const place = e => {
      const name = e.code || "key:" + e.key;
      if (!places.has(name)) places.set(name, places.size + 1);
      return places.get(name);
    };
    const repeats = new WeakSet();
    addEventListener(
      "keydown",
      e => {
        if (!_web_key_pressed(place(e))) repeats.add(e);
      },
      true
    );
    addEventListener("keyup", e => _web_key_released(place(e)), true);
    addEventListener("blur", () => _web_keys_elsewhere());
    fibre.repeats = repeats;
  },

  // Waits, without polling, for the next event and gives the number of
  // the listener it fired.
  web_next_event__deps: ["$fibre", "$Asyncify"],
  web_next_event: function () {
    return Asyncify.handleAsync(async () => {
      while (!fibre.queue.length)
        await new Promise(resolve => {
          fibre.wake = resolve;
        });
      return fibre.queue.shift();
    });
  },

  // Makes each `type` event of the element queue the listener.
  web_listen__deps: ["$fibre", "$fibrePost"],
  web_listen: function (element, type, listener) {
    fibre.elements[element].addEventListener(UTF8ToString(type), () => fibrePost(listener));
  },

  // A child sits at its place in the client area and has exactly its
  // stored size, border included. A form's own place on the screen means
  // nothing in a page, which lays the panel out itself: only its client
  // size counts.
  web_set_bounds__deps: ["$fibre"],
  web_set_bounds: function (element, child, left, top, width, height) {
    const s = fibre.elements[element].style;
    if (child) {
      s.left = left + "px";
      s.top = top + "px";
    }
    s.width = width + "px";
    s.height = height + "px";
  },

  web_set_label__deps: ["$fibre"],
  web_set_label: function (element, text) {
    fibre.elements[element].setAttribute("aria-label", UTF8ToString(text));
  },

  web_focus__deps: ["$fibre", "$fibreFocus"],
  web_focus: function (element) {
    fibreFocus(fibre.elements[element]);
  },

  // The element goes from the page, and its index (and those of the
  // elements inside it) from the table.
  web_remove__deps: ["$fibre"],
  web_remove: function (element) {
    const el = fibre.elements[element];
    el.remove();
    fibre.elements.forEach((e, i) => {
      if (e && el.contains(e)) fibre.elements[i] = null;
    });
  },

  // Never a form's default: it is in no <form>, so Enter elsewhere does not
  // press it. While it has the focus the browser presses it on Enter and
  // Space, as a button does, but a held key presses it once: its repeats
  // are dropped (Enter would press it again with each).
  web_button_create__deps: ["$fibre", "$fibreRepeated", "$fibreClaim"],
  web_button_create: function (name) {
    const button = fibreClaim("button", UTF8ToString(name));
    button.addEventListener("keydown", e => {
      if (fibreRepeated(e)) e.preventDefault();
    });
    return fibre.elements.push(button) - 1;
  },

  web_button_caption__deps: ["$fibre", "$fibreCaption"],
  web_button_caption: function (element, before, key, after) {
    const button = fibre.elements[element];
    const access = fibreCaption(button, UTF8ToString(before), UTF8ToString(key), UTF8ToString(after));
    if (access) button.accessKey = access;
    else button.removeAttribute("accesskey");
  },

  // A <select> of more than one row is the browser's own list box: single
  // selection, a scroll bar only when its lines overflow, options as lines
  // to assistive technology. Enter in it starts nothing, as it is in no
  // form. Orca 43 says nothing at all of a focused list box that has no
  // child (its web speech generator takes the first child to count the
  // items, and stops on an IndexError): until its first line the list holds
  // an empty option group, which draws nothing, selects nothing and is no
  // line, so that the list is spoken by its name, a list box of no items.
  web_list_create__deps: ["$fibre", "$fibreClaim"],
  web_list_create: function (itemHeight, name) {
    const list = fibreClaim("select", UTF8ToString(name));
    if (itemHeight > 0) list.style.setProperty("--item-height", itemHeight + "px");
    return fibre.elements.push(list) - 1;
  },

  // Neither selects nor scrolls: the new line may sit below the visible
  // part.
  web_list_insert__deps: ["$fibre", "$CLASSES"],
  web_list_insert: function (element, index, text) {
    const list = fibre.elements[element];
    const none = list.querySelector("optgroup." + CLASSES.noLines);
    if (none) none.remove();
    list.add(new Option(UTF8ToString(text)), index);
  },

  // A panel with a caption bar above its client area (web_form_client) and
  // a status region that only assistive technology perceives (the page's
  // style sheet hides it from sight without hiding it from them); the
  // page's title and icon are those of the first form, as a page has one
  // main window. On a screen narrower than the panel the page scales it
  // down as a whole, never laid out anew (index.html).
  //
  // The window's elements are made once, by the build (resources/window.py),
  // from the same description: the page carries them, painted before the
  // program came, and the loader carries the same markup ($fibreWindows).
  // The form takes the page's panel of its name, and its controls their
  // elements by their components' names (fibreClaim), when the page's
  // controls are those of the loader's copy, name for name and tag for tag.
  // A panel of the page that is not (a page of another release than the
  // module) goes, saying why on the console, and the loader's copy takes
  // its place.
  web_form_create__deps: ["$fibre", "$fibreWindows", "$CLASSES"],
  web_form_create: function (name) {
    const form = UTF8ToString(name);
    if (!(form in fibreWindows)) throw new Error("The loader carries no window " + form);
    const template = document.createElement("template");
    template.innerHTML = fibreWindows[form];
    const own = template.content.firstElementChild;
    const controls = p => [...p.querySelectorAll(":scope > ." + CLASSES.client + " > *")];
    const names = p => controls(p).map(c => c.dataset.name);
    const tags = p => controls(p).map(c => c.localName);
    const main = document.querySelector("main") || document.body;
    let panel = null;
    for (const page of main.querySelectorAll(":scope > section." + CLASSES.panel)) {
      const sameNames = names(page).join() === names(own).join();
      if (!panel && page.dataset.name === form && sameNames && tags(page).join() === tags(own).join()) {
        panel = page;
        continue;
      }
      const describe = p =>
        controls(p)
          .map(c => c.dataset.name + (sameNames ? " <" + c.localName + ">" : ""))
          .join(", ");
      console.warn(
        "The page's window " +
          page.dataset.name +
          " (" +
          describe(page) +
          ") is not the program's " +
          form +
          " (" +
          describe(own) +
          "): the program puts its own in its place."
      );
      if (panel) page.remove();
      else page.replaceWith((panel = own));
    }
    if (!panel) main.append((panel = own));
    panel.client = panel.querySelector(":scope > ." + CLASSES.client);
    panel.status = panel.querySelector(":scope > [role=status]");
    panel.nextTabOrder = [];
    fibre.window = panel;
    return fibre.elements.push(panel) - 1;
  },

  // The form's client area, where its controls go.
  web_form_client__deps: ["$fibre"],
  web_form_client: function (element) {
    return fibre.elements.push(fibre.elements[element].client) - 1;
  },

  web_form_caption__deps: ["$fibre", "$CLASSES"],
  web_form_caption: function (element, text) {
    const panel = fibre.elements[element];
    const caption = UTF8ToString(text);
    if (panel.firstChild.textContent !== caption) panel.firstChild.textContent = caption;
    if (panel === document.querySelector("section." + CLASSES.panel)) document.title = caption;
  },

  // Once the page is idle: the panel's first paint need not wait for it.
  web_form_icon: function (png, size) {
    (self.requestIdleCallback || setTimeout)(() => {
      // A slice at a time: a loop of one byte at a time would be hot
      // enough for V8's optimising compiler (see $fibreInnerExports).
      let binary = "";
      for (let i = 0; i < size; i += 8192)
        binary += String.fromCharCode.apply(null, HEAPU8.subarray(png + i, png + Math.min(size, i + 8192)));
      let link = document.querySelector("link[rel~=icon]");
      if (!link) {
        link = document.createElement("link");
        link.rel = "icon";
        document.head.append(link);
      }
      link.href = "data:image/png;base64," + btoa(binary);
    });
  },

  // The next tab stop of the form's tab order, which web_form_show puts in
  // force: the panel keeps the names in order for the page's Tab rule
  // (index.html).
  web_form_add_tab__deps: ["$fibre"],
  web_form_add_tab: function (element, control) {
    fibre.elements[element].nextTabOrder.push(fibre.elements[control].dataset.name);
  },

  // Whether a control of the form has the focus once it shows
  // (fibreTakeOver).
  web_form_show__deps: ["$fibre", "$fibreTakeOver"],
  web_form_show: function (element) {
    const panel = fibre.elements[element];
    const order = panel.nextTabOrder.join(" ");
    if (panel.dataset.tabOrder !== order) panel.dataset.tabOrder = order;
    panel.nextTabOrder = [];
    panel.hidden = false;
    return fibreTakeOver(panel);
  },

  // A status region speaks what its text becomes, once, without taking the
  // focus; a screen reader says it when it is done with what it is saying
  // (the focus coming back to the page after a run's last box, say). It
  // stays in the accessibility tree while a box is up (fibreRunBegin):
  // the last box of a run is answered in the task that announces its line.
  web_form_announce__deps: ["$fibre"],
  web_form_announce: function (element, text) {
    fibre.elements[element].status.textContent = UTF8ToString(text);
  },

  web_form_hide__deps: ["$fibre"],
  web_form_hide: function (element) {
    fibre.elements[element].hidden = true;
  },

  // A modal box: a window drawn over a backdrop that covers the page, whose
  // content is inert meanwhile (no pointer, no focus, out of the
  // accessibility tree), but for its status regions. web_box_create draws
  // it, web_box_button adds each button, and web_box_run opens it and
  // resolves with the index of the button chosen, or -1 when it was
  // dismissed (Escape or its close button).
  //
  // What a screen reader says of it, as of a desktop's box: its title, its
  // question once, and the focused button. So:
  // - The box is a plain element with an inner dialog named by the title
  //   and described by the question; the caption bar is in the dialog, as
  //   all that shows of it is, but its title, close button and icon are
  //   hidden from assistive technology (pointer users still have them):
  //   the title is the dialog's name already. As the button takes the
  //   focus, Orca 43 says the dialog it enters, with its name and
  //   description, and nothing else of the box. The name is the title as a
  //   string (aria-label), not a relation to the caption's text: where Orca
  //   puts its reading point as the page goes inert is up to the engine,
  //   and when it is that text, Orca says a dialog labelled by it without
  //   its name. No <dialog>: Chromium announces a modal <dialog> as a
  //   dialog of its own whatever its role, and Firefox puts the reading
  //   point inside it.
  // - An answered box stays in the document, unseen and untouchable, until
  //   the next box of the run is answered or the run has ended. Orca 43
  //   says nothing of a focus change when the object it read last has gone
  //   (its web script moves there silently): a box that opens in the task
  //   that answered the one before must find that one's button still
  //   there. The order of answers decides, not a delay. After the run's
  //   last answer the answered boxes go and the page comes back, in a task
  //   of its own, so that a box the program opens next in the same task is
  //   seen first.
  web_box_create__deps: ["$fibre", "$CLASSES"],
  web_box_create: function (title, message, glyph, colour, iconName) {
    const id = "box" + ++fibre.boxes;
    const layer = document.createElement("div");
    layer.className = CLASSES.layer;
    const box = document.createElement("div");
    box.className = CLASSES.box;
    box.id = id;
    const caption = document.createElement("div");
    caption.className = CLASSES.caption;
    const titleText = document.createElement("span");
    titleText.textContent = UTF8ToString(title);
    titleText.setAttribute("aria-hidden", "true");
    const close = document.createElement("button");
    close.type = "button";
    close.className = CLASSES.close;
    // The caption's close button, as a window's: it dismisses the box, and
    // neither Tab nor a screen reader stops at it (Escape does what it
    // does).
    close.tabIndex = -1;
    close.setAttribute("aria-hidden", "true");
    close.title = "Close";
    close.textContent = "\u00d7";
    caption.append(titleText, close);
    const inner = document.createElement("div");
    inner.setAttribute("role", "dialog");
    inner.setAttribute("aria-label", UTF8ToString(title));
    inner.setAttribute("aria-describedby", id + "-text");
    const body = document.createElement("div");
    body.className = CLASSES.body;
    const icon = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    icon.setAttribute("class", CLASSES.icon);
    icon.setAttribute("viewBox", "0 0 32 32");
    icon.setAttribute("aria-hidden", "true");
    icon.dataset.icon = UTF8ToString(iconName);
    const svg = (name, attributes) => {
      const el = document.createElementNS("http://www.w3.org/2000/svg", name);
      for (const k in attributes) el.setAttribute(k, attributes[k]);
      return el;
    };
    const sign = svg("text", {
      x: 16,
      y: 23,
      "text-anchor": "middle",
      "font-size": 22,
      "font-weight": "bold",
      "font-family": "sans-serif",
      fill: "#fff"
    });
    sign.textContent = UTF8ToString(glyph);
    icon.append(svg("circle", {cx: 16, cy: 16, r: 15, fill: UTF8ToString(colour)}), sign);
    const text = document.createElement("p");
    text.id = id + "-text";
    text.textContent = UTF8ToString(message);
    body.append(icon, text);
    const row = document.createElement("div");
    row.className = CLASSES.buttons;
    inner.append(caption, body, row);
    box.append(inner);
    layer.append(box);
    fibre.box = {layer, close, row, buttons: [], keys: [], captions: []};
  },

  // A button of the box, its caption as the text before its access key,
  // the key and the rest, and as it is (the C++ string, which lives while
  // the box is up), for the common rule on which keys choose it.
  web_box_button__deps: ["$fibre", "$fibreCaption"],
  web_box_button: function (before, key, after, caption) {
    const {row, buttons, keys, captions} = fibre.box;
    const b = document.createElement("button");
    b.type = "button";
    const access = fibreCaption(b, UTF8ToString(before), UTF8ToString(key), UTF8ToString(after));
    if (access) b.setAttribute("aria-keyshortcuts", "Alt+" + access.toUpperCase());
    keys.push(access);
    captions.push(caption);
    buttons.push(b);
    row.append(b);
  },

  // A run of boxes: those one handler asks, one after another, from the
  // first box's opening until the page comes back after the last answer.
  // fibre.run holds, while it lasts, what of the page it made inert and
  // where the focus goes at its end; null between runs.
  //
  // The page behind the run's first box goes inert, but for its status
  // regions, which hold no control: they stay in the accessibility tree, so
  // that what they are given while a box is up (a run's line comes in the
  // task of its last answer) is heard. Firefox puts a region that was out
  // of the tree back with its text already in it and tells assistive
  // technology nothing of that text. They are emptied, so that a run whose
  // line is the same as the last run's still changes what they say, and is
  // heard. Where the focus was is where it goes at the run's end, unless
  // the program gives one meanwhile (fibreFocus).
  $fibreRunBegin__deps: ["$fibre"],
  $fibreRunBegin: function () {
    const behind = [];
    const around = el => {
      for (const c of el.children) {
        if (c.matches("[role=status]") || c.inert) continue;
        if (c.querySelector("[role=status]")) around(c);
        else behind.push(c);
      }
    };
    around(document.body);
    for (const status of document.querySelectorAll("[role=status]")) status.textContent = "";
    fibre.run = {behind, focus: document.activeElement};
  },

  // The run's end, once no box of it is open (a box the program opened
  // since its last answer goes on with it): its boxes go, the page comes
  // back and the focus with it. Each answer asks for it, and a box may be
  // answered before the end its predecessor asked for has come (Chromium
  // runs input before timers): the first that finds no box open ends the
  // run, the others find it ended.
  $fibreRunEnd__deps: ["$fibre", "$CLASSES"],
  $fibreRunEnd: function () {
    if (!fibre.run || document.querySelector("." + CLASSES.layer + ":not(." + CLASSES.answered + ")")) return;
    for (const old of document.querySelectorAll("." + CLASSES.layer)) old.remove();
    const run = fibre.run;
    fibre.run = null;
    for (const el of run.behind) el.inert = false;
    if (run.focus) run.focus.focus();
  },

  // The focus the program gives: at once, or while a run of boxes is up at
  // the run's end, when the page behind the boxes is no longer inert (an
  // inert element takes no focus). So the program's focus stands, as on a
  // desktop, where the window keeps the focus its program gave it while a
  // box was up: one given between two boxes of a run, or after its last box
  // in the task of that answer, is where the focus is once the boxes have
  // gone; without one, the focus goes back to where it was as the run's
  // first box opened (fibreRunBegin, fibreRunEnd).
  $fibreFocus__deps: ["$fibre"],
  $fibreFocus: function (el) {
    if (fibre.run) fibre.run.focus = el;
    else el.focus();
  },

  // An answered box stays, unseen, and the one answered before it goes
  // (web_box_create says why); the run ends in a task of its own, so that a
  // box the program opens next in this one is seen first.
  $fibreBoxAnswered__deps: ["$fibreRunEnd", "$CLASSES"],
  $fibreBoxAnswered: function (layer) {
    for (const old of document.querySelectorAll("." + CLASSES.layer + "." + CLASSES.answered)) old.remove();
    layer.classList.add(CLASSES.answered);
    setTimeout(fibreRunEnd);
  },

  // The box's buttons answer it with their index, its close button with
  // -1. A click on the backdrop, or on the box outside its buttons, leaves
  // the focus where it is, as in a window.
  $fibreBoxPointer: function (box, answer) {
    box.buttons.forEach((b, i) => b.addEventListener("click", () => answer(i)));
    box.close.addEventListener("click", () => answer(-1));
    box.layer.addEventListener("mousedown", e => {
      if (!e.target.closest("button")) e.preventDefault();
    });
  },

  // The box ignores a held key's repeats (fibreRepeated), so that a held
  // key answers one box and not the next one as well. Escape answers -1,
  // an access key its button (fibreBoxAccessKey), and Tab and Shift+Tab go
  // round the buttons.
  $fibreBoxKeys__deps: ["$fibreRepeated", "$fibreBoxAccessKey"],
  $fibreBoxKeys: function (box, answer) {
    const buttons = box.buttons;
    const count = buttons.length;
    box.layer.addEventListener(
      "keydown",
      e => {
        if (fibreRepeated(e)) {
          e.preventDefault();
          e.stopPropagation();
        } else if (e.key === "Escape") {
          e.preventDefault();
          answer(-1);
        } else if ((e.key === "Tab" || e.code === "Tab") && !e.altKey && !e.ctrlKey && !e.metaKey) {
          // Known by its place too: WebKitGTK names Shift+Tab's key
          // "Unidentified" (X gives it as ISO_Left_Tab).
          e.preventDefault();
          const at = buttons.indexOf(document.activeElement);
          buttons[(at + (e.shiftKey ? count - 1 : 1) + count) % count].focus();
        } else {
          const i = fibreBoxAccessKey(box, e);
          if (i >= 0) {
            e.preventDefault();
            answer(i);
          }
        }
      },
      true
    );
  },

  // The button whose access key a key down chooses, or -1. They work with
  // Alt or alone (the box has nothing to type into), never with Ctrl or
  // Meta, by the common rule (web_chosen_by): by letter or by the key's
  // place (`code` KeyY), so that Y and N answer whatever the keyboard
  // layout.
  $fibreBoxAccessKey: function (box, e) {
    if (e.ctrlKey || e.metaKey) return -1;
    const typed = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    const c = e.code;
    const place =
      (c.length === 4 && c.startsWith("Key")) || (c.length === 6 && c.startsWith("Digit"))
        ? c.charCodeAt(c.length - 1)
        : 0;
    return box.keys.findIndex((k, j) => k && _web_chosen_by(box.captions[j], typed, place));
  },

  // The box over the page, which is inert behind it, its default button
  // focused.
  $fibreBoxShow__deps: ["$fibre"],
  $fibreBoxShow: function (box, defaultButton) {
    for (const el of fibre.run.behind) el.inert = true;
    document.body.append(box.layer);
    if (defaultButton >= 0 && defaultButton < box.buttons.length) box.buttons[defaultButton].focus();
  },

  // Opens the box web_box_create made, a run's first or its next, and
  // resolves with the first answer it is given.
  web_box_run__deps: [
    "$fibre",
    "$fibreRunBegin",
    "$fibreBoxAnswered",
    "$fibreBoxPointer",
    "$fibreBoxKeys",
    "$fibreBoxShow",
    "$Asyncify"
  ],
  web_box_run: function (defaultButton) {
    return Asyncify.handleAsync(
      () =>
        new Promise(resolve => {
          const box = fibre.box;
          fibre.box = null;
          if (!fibre.run) fibreRunBegin();
          let answered = false;
          const answer = i => {
            if (answered) return;
            answered = true;
            fibreBoxAnswered(box.layer);
            resolve(i);
          };
          fibreBoxPointer(box, answer);
          fibreBoxKeys(box, answer);
          fibreBoxShow(box, defaultButton);
        })
    );
  }
});
