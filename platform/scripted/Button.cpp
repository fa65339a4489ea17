#include "platform/Button.h"

#include "platform/scripted/native.h"

namespace scripted {
void Press(TButton& button) {
  RunEventHandler([&button] { button.Click(); });
}
}  // namespace scripted

void TButton::DoCreateHandle() {
  FNative = new TNativeControl();
  FNative->Visible = true;
}

void TButton::DoSetCaption() { FNative->Text = FCaption; }
