#include "platform/Dialogs.h"

#include "platform/Private.h"
#include "platform/web/native.h"

#include <emscripten.h>

#include <vector>

namespace {

struct TIcon {
  const char* Glyph;
  const char* Colour;
  const char* Name;
};

TIcon IconOf(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::Warning: return {"!", "#c98a00", "Warning"};
    case TBoxIcon::Error: return {"\u00d7", "#c62828", "Error"};
    case TBoxIcon::Information: return {"i", "#1565c0", "Information"};
    case TBoxIcon::Question: return {"?", "#1565c0", "Question"};
  }
  return {"i", "#1565c0", "Information"};
}

// A modal box: a window drawn over a backdrop that covers the page, whose
// content is inert meanwhile (no pointer, no focus, out of the
// accessibility tree), but for its status regions. It resolves with the
// index of the button chosen, or -1 when it was dismissed (Escape or its
// close button). The box ignores a held key's repeats (by the program's
// record of keys down, Module.fibre.repeated), so that a held key answers
// one box and not the next one as well. Access keys work with Alt or alone
// (the box has nothing to type into), by the common rule (web_chosen_by):
// by letter or by the key's place (`code` KeyY), so that Y and N answer
// whatever the keyboard layout.
//
// What a screen reader says of it, as of a desktop's box: its title, its
// question once, and the focused button. So:
// - The box is a plain element with an inner dialog named by the title
//   and described by the question; the caption bar is outside the dialog,
//   and its close button and the icon are hidden from assistive technology
//   (pointer users still have both). As the button takes the focus, Orca
//   43 says the dialog it enters, with its name and description, and
//   nothing else of the box. The name is the title as a string
//   (aria-label), not a relation to the caption's text: where Orca puts
//   its reading point as the page goes inert is up to the engine, and when
//   it is that text, Orca says a dialog labelled by it without its name.
//   No <dialog>: Chromium announces a modal <dialog> as a dialog of its
//   own whatever its role, and Firefox puts the reading point inside it.
// - An answered box stays in the document, unseen and untouchable, until
//   the next box of the run is answered or the run has ended. Orca 43 says
//   nothing of a focus change when the object it read last has gone (its
//   web script moves there silently): a box that opens in the task that
//   answered the one before must find that one's button still there. The
//   order of answers decides, not a delay. After the run's last answer
//   the answered boxes go and the page comes back, in a task of its own,
//   so that a box the program opens next in the same task is seen first.
// clang-format off
EM_ASYNC_JS(int, web_message_box,
            (const char* title, const char* message, const char* glyph, const char* colour, const char* iconName,
             const char** captions, int count, int defaultButton), {
  const f = Module.fibre;
  const id = "box" + (f.boxes = (f.boxes || 0) + 1);
  const layer = document.createElement("div");
  layer.className = "layer";
  const box = document.createElement("div");
  box.className = "box";
  box.id = id;
  const caption = document.createElement("div");
  caption.className = "caption";
  const titleText = document.createElement("span");
  titleText.textContent = UTF8ToString(title);
  const close = document.createElement("button");
  close.type = "button";
  close.className = "close";
  // The caption's close button, as a window's: it dismisses the box, and
  // neither Tab nor a screen reader stops at it (Escape does what it does).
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
  body.className = "body";
  const icon = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  icon.setAttribute("class", "icon");
  icon.setAttribute("viewBox", "0 0 32 32");
  icon.setAttribute("aria-hidden", "true");
  icon.dataset.icon = UTF8ToString(iconName);
  const svg = (name, attributes) => {
    const el = document.createElementNS("http://www.w3.org/2000/svg", name);
    for (const k in attributes) el.setAttribute(k, attributes[k]);
    return el;
  };
  const sign = svg("text", {x : 16, y : 23, "text-anchor" : "middle", "font-size" : 22,
                            "font-weight" : "bold", "font-family" : "sans-serif", fill : "#fff"});
  sign.textContent = UTF8ToString(glyph);
  icon.append(svg("circle", {cx : 16, cy : 16, r : 15, fill : UTF8ToString(colour)}), sign);
  const text = document.createElement("p");
  text.id = id + "-text";
  text.textContent = UTF8ToString(message);
  body.append(icon, text);
  const row = document.createElement("div");
  row.className = "buttons";
  const buttons = [];
  const keys = [];
  for (let i = 0; i < count; ++i) {
    const b = document.createElement("button");
    b.type = "button";
    const part = j => UTF8ToString(HEAP32[(captions >> 2) + 4 * i + j]);
    keys.push(f.caption(b, part(0), part(1), part(2)));
    if (keys[i]) b.setAttribute("aria-keyshortcuts", "Alt+" + keys[i].toUpperCase());
    buttons.push(b);
    row.append(b);
  }
  inner.append(body, row);
  box.append(caption, inner);
  layer.append(box);
  // What of the page the run made inert, and where the focus goes back to
  // after its last box.
  if (!document.querySelector(".layer")) {
    f.back = document.activeElement;
    // Everything but the page's status regions, which hold no control:
    // they stay in the accessibility tree, so that what they are given
    // while a box is up (a run's line comes in the task of its last
    // answer) is heard. Firefox puts a region that was out of the tree
    // back with its text already in it and tells assistive technology
    // nothing of that text.
    f.behind = [];
    const around = el => {
      for (const c of el.children) {
        if (c.matches("[role=status]") || c.inert) continue;
        if (c.querySelector("[role=status]")) around(c);
        else f.behind.push(c);
      }
    };
    around(document.body);
    // Emptied, so that a run whose line is the same as the last run's
    // still changes what they say, and is heard.
    for (const status of document.querySelectorAll("[role=status]")) status.textContent = "";
  }

  const choice = await new Promise(resolve => {
    let done = false;
    const finish = i => {
      if (done) return;
      done = true;
      // The box answered before this one goes; this one stays, unseen.
      for (const old of document.querySelectorAll(".layer.answered")) old.remove();
      layer.classList.add("answered");
      setTimeout(() => {
        if (document.querySelector(".layer:not(.answered)")) return;
        for (const old of document.querySelectorAll(".layer")) old.remove();
        for (const el of f.behind) el.inert = false;
        if (f.back) f.back.focus();
      });
      resolve(i);
    };
    buttons.forEach((b, i) => b.addEventListener("click", () => finish(i)));
    close.addEventListener("click", () => finish(-1));
    // A click on the backdrop, or on the box outside its buttons, leaves
    // the focus where it is, as in a window.
    layer.addEventListener("mousedown", e => {
      if (!e.target.closest("button")) e.preventDefault();
    });
    layer.addEventListener("keydown", e => {
      if (f.repeated(e)) {
        e.preventDefault();
        e.stopPropagation();
        return;
      }
      if (e.key === "Escape") {
        e.preventDefault();
        finish(-1);
      } else if (e.key === "Tab" && !e.altKey && !e.ctrlKey && !e.metaKey) {
        e.preventDefault();
        const at = buttons.indexOf(document.activeElement);
        buttons[(at + (e.shiftKey ? count - 1 : 1) + count) % count].focus();
      } else if (!e.ctrlKey && !e.metaKey) {
        const typed = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
        const c = e.code;
        const place = (c.length === 4 && c.startsWith("Key")) || (c.length === 6 && c.startsWith("Digit"))
                      ? c.charCodeAt(c.length - 1) : 0;
        const i = keys.findIndex((k, j) => k && _web_chosen_by(HEAP32[(captions >> 2) + 4 * j + 3], typed, place));
        if (i >= 0) {
          e.preventDefault();
          finish(i);
        }
      }
    }, true);
    for (const el of f.behind) el.inert = true;
    document.body.append(layer);
    if (defaultButton >= 0 && defaultButton < count) buttons[defaultButton].focus();
  });
  return choice;
});
// clang-format on

}  // namespace

// The box's keydown handler asks whether a key chooses a button's access key:
// the character the key types (0 for a key that types none) and its place,
// 'A'..'Z' or '0'..'9' from its code, or 0.
extern "C" EMSCRIPTEN_KEEPALIVE int web_chosen_by(const char* caption, int typed, int place) {
  return ParseCaption(caption).ChosenBy(static_cast<char32_t>(typed), static_cast<char>(place)) ? 1 : 0;
}

TModalResult DoMessageDlg(const TMessageBox& box) {
  // Each caption as the text before its access key, the key and the rest,
  // and as it is.
  std::vector<web::TCaptionParts> parts;
  for (const TMessageBoxButton& b : box.Buttons) parts.push_back(web::SplitCaption(b.Caption));
  std::vector<const char*> captions;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (const std::string* s : {&parts[i].Before, &parts[i].Key, &parts[i].After}) captions.push_back(s->c_str());
    captions.push_back(box.Buttons[i].Caption.c_str());
  }
  const TIcon icon = IconOf(box.Icon);
  const int choice =
      web_message_box(box.Title.c_str(), box.Message.c_str(), icon.Glyph, icon.Colour, icon.Name, captions.data(),
                      static_cast<int>(box.Buttons.size()), static_cast<int>(box.DefaultButton));
  if (choice >= 0 && static_cast<std::size_t>(choice) < box.Buttons.size())
    return box.Buttons[static_cast<std::size_t>(choice)].Result;
  return box.CancelResult;
}
