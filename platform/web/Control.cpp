#include "platform/Control.h"

#include "platform/Private.h"
#include "platform/web/native.h"

namespace web {

TCaptionParts SplitCaption(std::string_view caption) {
  const TCaption parsed = ParseCaption(caption);
  const std::string_view key = parsed.Key();
  if (key.empty()) return {parsed.Text, "", ""};
  return {parsed.Text.substr(0, parsed.AccessKey), std::string(key), parsed.Text.substr(parsed.AccessKey + key.size())};
}

}  // namespace web

// A CSS pixel is a 96th of an inch whatever the screen: the browser itself
// maps it to the device's pixels (its zoom, devicePixelRatio), and text grows
// with it. The page is always at the description's resolution, and in the
// layout's own font: its style sheet's, for which the layout was drawn.
TScreenMetrics ScreenMetrics() { return {}; }

void TControl::DoSetBounds() {
  // A form's size is that of its client area, below the caption.
  const int element = FParent == nullptr ? FNative->Inner : FNative->Element;
  web_set_bounds(element, FParent != nullptr, ScaleToScreen(FLeft), ScaleToScreen(FTop), ScaleToScreen(FWidth),
                 ScaleToScreen(FHeight));
}

void TControl::DoChangeScale() { DoSetBounds(); }

void TControl::DoSetFocus() { web_focus(FNative->Inner); }

void TControl::DoSetAccessibleName() {
  web_set_label(FParent == nullptr ? FNative->Element : FNative->Inner, FAccessibleName.c_str());
}

void TControl::DoDestroyHandle() {
  web_remove(FNative->Element);
  delete FNative;
  FNative = nullptr;
}
