#include "platform/Button.h"

#include "platform/scripted/native.h"

void TButton::DoCreateHandle() {
  FNative = new TNativeControl(this);
  FNative->Visible = true;
  DoSetBounds();
  DoSetCaption();
}

void TButton::DoSetCaption() { FNative->Text = FCaption; }
