#include "platform/Button.h"

#include "platform/win32/native.h"

#include <memory>

void TButton::DoCreateHandle() {
  // A plain push button, never BS_DEFPUSHBUTTON: Enter elsewhere in the
  // window must not press it.
  auto native = std::make_unique<TNativeControl>();
  native->Handle = win32::CreateChild(this, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0);
  native->Command = [this](WORD code) {
    if (code == BN_CLICKED) Click();
  };
  FNative = native.release();
}

void TButton::DoSetCaption() { SetWindowTextW(FNative->Handle, win32::Widen(FCaption).c_str()); }
