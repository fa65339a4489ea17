#include "platform/Control.h"

#include "platform/scripted/native.h"

namespace scripted {
TControl*& FocusedControl() {
  static TControl* focused = nullptr;
  return focused;
}
TControl* Focused() { return FocusedControl(); }
}  // namespace scripted

void TControl::DoSetBounds() {
  FNative->Left = FLeft;
  FNative->Top = FTop;
  FNative->Width = FWidth;
  FNative->Height = FHeight;
}

void TControl::DoSetFocus() { scripted::FocusedControl() = this; }

void TControl::DoDestroyHandle() {
  if (scripted::FocusedControl() == this) scripted::FocusedControl() = nullptr;
  delete FNative;
  FNative = nullptr;
}
