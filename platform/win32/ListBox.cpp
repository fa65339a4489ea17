#include "platform/ListBox.h"

#include "platform/win32/native.h"

#include <memory>
#include <stdexcept>

void TListBox::DoCreateHandle() {
  // Not LBS_SORT (lines stay where they are added) and not
  // LBS_DISABLENOSCROLL (the bar shows only when the lines do not fit);
  // without LBS_NOINTEGRALHEIGHT the list would shrink to whole lines.
  auto native = std::make_unique<TNativeControl>();
  native->Handle =
      win32::CreateChild(this, L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE);
  // WM_SETFONT has set the default height for the font; only a stored
  // height of its own replaces it.
  if (FItemHeight > 0) SendMessageW(native->Handle, LB_SETITEMHEIGHT, 0, ScaleToScreen(FItemHeight));
  FNative = native.release();
}

void TListBox::DoChangeScale() {
  // The new font has set the line height for itself; a stored height of the
  // list's own is put back at the new resolution.
  TControl::DoChangeScale();
  if (FItemHeight > 0) SendMessageW(FNative->Handle, LB_SETITEMHEIGHT, 0, ScaleToScreen(FItemHeight));
}

void TListBox::DoAddItem(int Index) {
  // On an unsorted list LB_ADDSTRING appends; it neither selects the line
  // nor scrolls to it.
  const std::wstring line = win32::Widen((*Items)[Index]);
  const LRESULT added = SendMessageW(FNative->Handle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  if (added == LB_ERR || added == LB_ERRSPACE) throw std::runtime_error("the list box has no room for another line");
}
