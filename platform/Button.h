// TButton: a push button. Its caption may mark an access key with '&'.
// It is never a window's default or cancel button, so Enter and Escape
// elsewhere in the window do not press it.
#pragma once

#include "platform/Control.h"

#include <string>

class TButton : public TControl {
 public:
  explicit TButton(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string value);
  TNotifyEvent OnClick;

  // What pressing the button does: runs OnClick with the button as sender.
  // A backend calls it when the native button is pressed.
  void Click();

  void ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) override;

 protected:
  void DoCreateHandle() override;
  void ApplyStoredState() override;

 private:
  void DoSetCaption();

  std::string FCaption;
};
