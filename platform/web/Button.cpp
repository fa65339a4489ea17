#include "platform/Button.h"

#include "platform/web/native.h"

#include <emscripten.h>

namespace {

// Never a form's default: it is in no <form>, so Enter elsewhere does not
// press it. While it has the focus the browser presses it on Enter and
// Space, as a button does, but a held key presses it once: its repeats are
// dropped (Enter would press it again with each).
// clang-format off
EM_JS(int, web_button_create, (), {
  const f = Module.fibre;
  const button = document.createElement("button");
  button.type = "button";
  button.className = "button";
  button.addEventListener("keydown", e => {
    if (f.repeated(e)) e.preventDefault();
  });
  return f.elements.push(button) - 1;
});

EM_JS(void, web_button_caption, (int element, const char* before, const char* key, const char* after), {
  const button = Module.fibre.elements[element];
  const access = Module.fibre.caption(button, UTF8ToString(before), UTF8ToString(key), UTF8ToString(after));
  if (access)
    button.accessKey = access;
  else
    button.removeAttribute("accesskey");
});
// clang-format on

void OnClicked(void* data) { static_cast<TButton*>(data)->Click(); }

}  // namespace

void TButton::DoCreateHandle() {
  const int element = web_button_create();
  FNative = new TNativeControl{element, element};
  web::Listen(element, "click", OnClicked, this);
  web::AddToParent(*this, element);
}

void TButton::DoSetCaption() {
  const web::TCaptionParts caption = web::SplitCaption(FCaption);
  web_button_caption(FNative->Element, caption.Before.c_str(), caption.Key.c_str(), caption.After.c_str());
}
