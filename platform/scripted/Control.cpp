#include "platform/Control.h"

#include "platform/scripted/native.h"

namespace scripted {
TControl* Focused() { return State().Focused; }
}  // namespace scripted

void TControl::DoSetBounds() {
  FNative->Left = FLeft;
  FNative->Top = FTop;
  FNative->Width = FWidth;
  FNative->Height = FHeight;
}

void TControl::DoSetFocus() { scripted::State().Focused = this; }

void TControl::DoDestroyHandle() {
  if (scripted::State().Focused == this) scripted::State().Focused = nullptr;
  delete FNative;
  FNative = nullptr;
}
