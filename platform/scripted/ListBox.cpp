#include "platform/ListBox.h"

#include "platform/scripted/native.h"

void TListBox::DoCreateHandle() {
  FNative = new TNativeControl();
  FNative->Visible = true;
  FNative->ItemHeight = ScaleToScreen(FItemHeight);
}

void TListBox::DoAddItem(int Index) { FNative->Lines.insert(FNative->Lines.begin() + Index, (*Items)[Index]); }

void TListBox::DoChangeScale() {
  TControl::DoChangeScale();
  FNative->ItemHeight = ScaleToScreen(FItemHeight);
}
