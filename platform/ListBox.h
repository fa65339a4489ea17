// TListBox: an unsorted, single-selection list of text lines with a vertical
// scroll bar that shows only when the lines do not fit. Adding a line
// neither selects it nor scrolls it into view.
#pragma once

#include "platform/Control.h"
#include "platform/Strings.h"

class TListBox : public TControl {
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;

  // The lines; Items->Add appends one and shows it in the native list.
  TStrings* const Items;

  // 0 means the default height for the list's font; another height is in
  // description pixels, like the bounds.
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);

  void ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) override;

 protected:
  void DoCreateHandle() override;
  void ApplyStoredState() override;
  void DoChangeScale() override;

 private:
  class TListBoxStrings;
  // Backend: the line at Index has been appended to Items.
  void DoAddItem(int Index);

  int FItemHeight = 0;
};
