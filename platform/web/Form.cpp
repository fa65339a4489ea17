#include "platform/Form.h"

#include "platform/Resources.h"
#include "platform/web/native.h"

void TForm::DoCreateHandle() {
  const int element = web_form_create(Name().c_str());
  FNative = new TNativeControl{element, web_form_client(element)};
  const std::span<const std::uint8_t> png = FindResourceData("MAINICON_PNG");
  if (!png.empty()) web_form_icon(png.data(), static_cast<int>(png.size()));
}

void TForm::DoSetCaption() { web_form_caption(FNative->Element, FCaption.c_str()); }

// The form takes the page's window over as it shows, with the focus given
// there before the program ran (library.js's fibreTakeOver).
bool TForm::DoShow() {
  for (TControl* c : TabList())
    if (c->HandleAllocated()) web_form_add_tab(FNative->Element, c->Native()->Inner);
  return web_form_show(FNative->Element) != 0;
}

void TForm::DoHide() { web_form_hide(FNative->Element); }

void TForm::DoAnnounce(const std::string& text) { web_form_announce(FNative->Element, text.c_str()); }
