#include "platform/Button.h"

#include "platform/Reader.h"
#include "platform/Strings.h"

#include <stdexcept>

TButton::TButton(TComponent* AOwner) : TControl(AOwner) {}

void TButton::SetCaption(std::string value) {
  if (!IsValidUtf8(value)) throw std::invalid_argument("a caption must be valid UTF-8");
  FCaption = std::move(value);
  if (HandleAllocated()) DoSetCaption();
}

void TButton::ApplyStoredState() {
  TControl::ApplyStoredState();
  DoSetCaption();
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) {
  if (name == "Caption")
    SetCaption(reader.String(value));
  else if (name == "OnClick")
    OnClick = reader.Method(value);
  else
    TControl::ReadProperty(name, value, reader);
}
