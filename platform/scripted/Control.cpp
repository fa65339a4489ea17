#include "platform/Control.h"

#include "platform/Private.h"
#include "platform/scripted/native.h"

namespace scripted {
TControl* Focused() { return State().Focused; }
void SetScreenPixelsPerInch(int ppi) { State().Screen.PixelsPerInch = ppi; }
void SetInterfaceFont(TFontScale font) { State().Screen.Font = font; }
}  // namespace scripted

TScreenMetrics ScreenMetrics() { return scripted::State().Screen; }

void TControl::DoSetBounds() {
  FNative->Left = ScaleToScreen(FLeft);
  FNative->Top = ScaleToScreen(FTop);
  FNative->Width = ScaleToScreen(FWidth);
  FNative->Height = ScaleToScreen(FHeight);
}

void TControl::DoChangeScale() {
  ++FNative->Rescaled;
  DoSetBounds();
}

void TControl::DoSetFocus() { scripted::State().Focused = this; }

void TControl::DoSetAccessibleName() { FNative->AccessibleName = FAccessibleName; }

void TControl::DoDestroyHandle() {
  if (scripted::State().Focused == this) scripted::State().Focused = nullptr;
  delete FNative;
  FNative = nullptr;
}
