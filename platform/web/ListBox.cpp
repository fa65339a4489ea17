#include "platform/ListBox.h"

#include "platform/web/native.h"

void TListBox::DoCreateHandle() {
  const int element = web_list_create(FItemHeight, Name().c_str());
  FNative = new TNativeControl{element, element};
}

void TListBox::DoAddItem(int Index) { web_list_insert(FNative->Element, Index, (*Items)[Index].c_str()); }

// Never called: the page's resolution and font do not change (see ScreenMetrics).
void TListBox::DoChangeScale() { TControl::DoChangeScale(); }
