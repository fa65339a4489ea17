#include "platform/ListBox.h"

#include "platform/Reader.h"

#include <stdexcept>

class TListBox::TListBoxStrings : public TStrings {
 public:
  explicit TListBoxStrings(TListBox& owner) : FOwner(owner) {}

 protected:
  void Inserted(int Index) override {
    if (!FOwner.HandleAllocated()) return;
    FOwner.DoAddItem(Index);
    // A line appended by the dialogue is announced: it is neither selected
    // nor scrolled into view, and the focus is elsewhere, so a screen
    // reader would not come to it by itself. Add has checked it as UTF-8.
    FOwner.PassAnnouncement((*this)[Index]);
  }

 private:
  TListBox& FOwner;
};

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner), Items(new TListBoxStrings(*this)) {}

TListBox::~TListBox() {
  // The native list goes first, so that it never outlives the lines.
  if (HandleAllocated()) DoDestroyHandle();
  delete Items;
}

void TListBox::ApplyStoredState() {
  TControl::ApplyStoredState();
  for (int i = 0; i < Items->Count(); ++i) DoAddItem(i);
}

void TListBox::SetItemHeight(int value) {
  if (value < 0) throw std::invalid_argument("an item height must not be negative");
  if (HandleAllocated()) throw std::logic_error("the item height is fixed once the list exists");
  FItemHeight = value;
}

void TListBox::ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) {
  if (name == "ItemHeight")
    SetItemHeight(reader.Integer(value));
  else
    TControl::ReadProperty(name, value, reader);
}
