#include "platform/Button.h"

#include "platform/web/native.h"

namespace {

void OnClicked(void* data) { static_cast<TButton*>(data)->Click(); }

}  // namespace

void TButton::DoCreateHandle() {
  const int element = web_button_create(Name().c_str());
  FNative = new TNativeControl{element, element};
  web::Listen(element, "click", OnClicked, this);
}

void TButton::DoSetCaption() {
  const web::TCaptionParts caption = web::SplitCaption(FCaption);
  web_button_caption(FNative->Element, caption.Before.c_str(), caption.Key.c_str(), caption.After.c_str());
}
