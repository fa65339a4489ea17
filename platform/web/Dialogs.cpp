#include "platform/Dialogs.h"

#include "platform/Private.h"
#include "platform/web/native.h"

#include <emscripten.h>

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

}  // namespace

// The box's keydown handler asks whether a key chooses a button's access key:
// the character the key types (0 for a key that types none) and its place,
// 'A'..'Z' or '0'..'9' from its code, or 0.
extern "C" EMSCRIPTEN_KEEPALIVE int web_chosen_by(const char* caption, int typed, int place) {
  return ParseCaption(caption).ChosenBy(static_cast<char32_t>(typed), static_cast<char>(place)) ? 1 : 0;
}

// The box as the page draws it (library.js): each button's caption as the
// text before its access key, the key and the rest, and as it is, for
// web_chosen_by; the box's strings live until it is answered.
TModalResult DoMessageDlg(const TMessageBox& box) {
  const TIcon icon = IconOf(box.Icon);
  web_box_create(box.Title.c_str(), box.Message.c_str(), icon.Glyph, icon.Colour, icon.Name);
  for (const TMessageBoxButton& b : box.Buttons) {
    const web::TCaptionParts parts = web::SplitCaption(b.Caption);
    web_box_button(parts.Before.c_str(), parts.Key.c_str(), parts.After.c_str(), b.Caption.c_str());
  }
  const int choice = web_box_run(static_cast<int>(box.DefaultButton));
  if (choice >= 0 && static_cast<std::size_t>(choice) < box.Buttons.size())
    return box.Buttons[static_cast<std::size_t>(choice)].Result;
  return box.CancelResult;
}
