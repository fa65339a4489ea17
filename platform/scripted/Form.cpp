#include "platform/Form.h"

#include "platform/scripted/native.h"

void TForm::DoCreateHandle() { FNative = new TNativeControl(); }

void TForm::DoSetCaption() { FNative->Text = FCaption; }

bool TForm::DoShow() {
  FNative->Visible = true;
  return false;
}

void TForm::DoHide() { FNative->Visible = false; }

void TForm::DoAnnounce(const std::string& text) { FNative->Announced.push_back(text); }
