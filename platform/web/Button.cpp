#include "platform/Button.h"

#include "platform/web/native.h"

#include <emscripten.h>

namespace {

// Never a form's default: it is in no <form>, so Enter elsewhere does not
// press it. While it has the focus the browser presses it on Enter and
// Space, as a button does.
// clang-format off
EM_JS(int, web_button_create, (), {
  const f = Module.fibre;
  const button = document.createElement("button");
  button.type = "button";
  button.className = "button";
  return f.elements.push(button) - 1;
});

EM_JS(void, web_button_caption, (int element, const char* caption), {
  const button = Module.fibre.elements[element];
  const key = Module.fibre.caption(button, UTF8ToString(caption));
  if (key)
    button.accessKey = key;
  else
    button.removeAttribute("accesskey");
});
// clang-format on

void OnClicked(void* data) { static_cast<TButton*>(data)->Click(); }

}  // namespace

void TButton::DoCreateHandle() {
  const int element = web_button_create();
  FNative = new TNativeControl{element, element};
  DoSetCaption();
  webbackend::Listen(element, "click", OnClicked, this);
  webbackend::AddToParent(*this, element);
  DoSetBounds();
}

void TButton::DoSetCaption() { web_button_caption(FNative->Element, FCaption.c_str()); }
