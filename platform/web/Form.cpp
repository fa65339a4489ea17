#include "platform/Form.h"

#include "platform/Resources.h"
#include "platform/web/native.h"

#include <emscripten.h>

#include <vector>

namespace {

// A panel with a caption bar above its client area and a status region that
// only assistive technology perceives (the page's style sheet hides it from
// sight without hiding it from them); the page's title and
// icon are those of the first form, as a page has one main window. Tab and
// Shift+Tab go round the form's controls in tab order and stay in the form,
// as in a window, instead of leaving for the browser's own bar. On a screen
// narrower than the panel it is scaled down as a whole, never laid out anew.
// The panel goes into the page's main landmark, where the page has one.
// clang-format off
EM_JS(void, web_form_create, (int* element, int* inner), {
  const f = Module.fibre;
  const panel = document.createElement("section");
  const caption = document.createElement("div");
  const client = document.createElement("div");
  const status = document.createElement("div");
  panel.className = "form";
  caption.className = "caption";
  client.className = "client";
  status.className = "status";
  status.setAttribute("role", "status");
  caption.id = "form" + f.elements.length + "-caption";
  panel.setAttribute("aria-labelledby", caption.id);
  panel.append(caption, client, status);
  panel.status = status;
  panel.hidden = true;
  panel.tabOrder = [];
  panel.addEventListener("keydown", e => {
    const order = panel.tabOrder;
    if (e.key !== "Tab" || e.altKey || e.ctrlKey || e.metaKey || !order.length) return;
    e.preventDefault();
    const at = order.indexOf(document.activeElement);
    const step = e.shiftKey ? order.length - 1 : 1;
    order[at < 0 ? 0 : (at + step) % order.length].focus();
  });
  panel.fit = () => {
    panel.style.transform = "";
    const scale = (document.documentElement.clientWidth - 16) / panel.offsetWidth;
    if (scale < 1) panel.style.transform = "scale(" + scale + ")";
  };
  new ResizeObserver(panel.fit).observe(document.documentElement);
  (document.querySelector("main") || document.body).append(panel);
  HEAP32[element >> 2] = f.elements.push(panel) - 1;
  HEAP32[inner >> 2] = f.elements.push(client) - 1;
});

EM_JS(void, web_form_caption, (int element, const char* text), {
  const panel = Module.fibre.elements[element];
  const caption = UTF8ToString(text);
  panel.firstChild.textContent = caption;
  if (panel === document.querySelector("section.form")) document.title = caption;
});

// Once the page is idle: the panel's first paint need not wait for it.
EM_JS(void, web_form_icon, (const unsigned char* png, int size), {
  (self.requestIdleCallback || setTimeout)(() => {
    let binary = "";
    for (let i = 0; i < size; ++i) binary += String.fromCharCode(HEAPU8[png + i]);
    let link = document.querySelector("link[rel~=icon]");
    if (!link) {
      link = document.createElement("link");
      link.rel = "icon";
      document.head.append(link);
    }
    link.href = "data:image/png;base64," + btoa(binary);
  });
});

EM_JS(void, web_form_show, (int element, const int* tabs, int count), {
  const f = Module.fibre;
  const panel = f.elements[element];
  panel.tabOrder = Array.from(HEAP32.subarray(tabs >> 2, (tabs >> 2) + count), i => f.elements[i]);
  panel.hidden = false;
  panel.fit();
});

// A status region speaks what its text becomes, once, without taking the
// focus; a screen reader says it when it is done with what it is saying
// (the focus coming back to the page after a run's last box, say). It
// stays in the accessibility tree while a box is up (see Dialogs.cpp):
// the last box of a run is answered in the task that announces its line.
EM_JS(void, web_form_announce, (int element, const char* text), {
  Module.fibre.elements[element].status.textContent = UTF8ToString(text);
});

EM_JS(void, web_form_hide, (int element), { Module.fibre.elements[element].hidden = true; });
// clang-format on

}  // namespace

void TForm::DoCreateHandle() {
  FNative = new TNativeControl;
  web_form_create(&FNative->Element, &FNative->Inner);
  const std::span<const std::uint8_t> png = FindResourceData("MAINICON_PNG");
  if (!png.empty()) web_form_icon(png.data(), static_cast<int>(png.size()));
}

void TForm::DoSetCaption() { web_form_caption(FNative->Element, FCaption.c_str()); }

void TForm::DoShow() {
  std::vector<int> tabs;
  for (TControl* c : TabList())
    if (c->HandleAllocated()) tabs.push_back(c->Native()->Inner);
  web_form_show(FNative->Element, tabs.data(), static_cast<int>(tabs.size()));
}

void TForm::DoHide() { web_form_hide(FNative->Element); }

void TForm::DoAnnounce(const std::string& text) { web_form_announce(FNative->Element, text.c_str()); }
