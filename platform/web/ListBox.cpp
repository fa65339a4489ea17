#include "platform/ListBox.h"

#include "platform/web/native.h"

#include <emscripten.h>

namespace {

// A <select> of more than one row is the browser's own list box: single
// selection, a scroll bar only when its lines overflow, options as lines to
// assistive technology. Enter in it starts nothing, as it is in no form.
// Orca 43 says nothing at all of a focused list box that has no child (its
// web speech generator takes the first child to count the items, and stops
// on an IndexError): until its first line the list holds an empty option
// group, which draws nothing, selects nothing and is no line, so that the
// list is spoken by its name, a list box of no items.
// clang-format off
EM_JS(int, web_list_create, (int itemHeight), {
  const f = Module.fibre;
  const list = document.createElement("select");
  list.className = "list";
  list.size = 2;
  if (itemHeight > 0) list.style.setProperty("--item-height", itemHeight + "px");
  const none = document.createElement("optgroup");
  none.className = "none";
  list.append(none);
  return f.elements.push(list) - 1;
});

// Neither selects nor scrolls: the new line may sit below the visible part.
EM_JS(void, web_list_insert, (int element, int index, const char* text), {
  const list = Module.fibre.elements[element];
  const none = list.querySelector("optgroup.none");
  if (none) none.remove();
  list.add(new Option(UTF8ToString(text)), index);
});
// clang-format on

}  // namespace

void TListBox::DoCreateHandle() {
  const int element = web_list_create(FItemHeight);
  FNative = new TNativeControl{element, element};
  web::AddToParent(*this, element);
}

void TListBox::DoAddItem(int Index) { web_list_insert(FNative->Element, Index, (*Items)[Index].c_str()); }

// Never called: the page's resolution and font do not change (see ScreenMetrics).
void TListBox::DoChangeScale() { TControl::DoChangeScale(); }
