#include "platform/Control.h"

#include "platform/Reader.h"

#include <algorithm>
#include <stdexcept>

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  while (!FControls.empty()) delete FControls.back();
  if (HandleAllocated()) DoDestroyHandle();
  SetParent(nullptr);
}

void TControl::SetParent(TControl* AParent) {
  if (AParent == FParent) return;
  for (TControl* p = AParent; p != nullptr; p = p->FParent)
    if (p == this) throw std::invalid_argument("a control cannot be its own parent");
  if (HandleAllocated()) throw std::logic_error("cannot move a control whose window exists");
  if (FParent != nullptr) {
    auto& siblings = FParent->FControls;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  FParent = AParent;
  if (FParent != nullptr) {
    FParent->FControls.push_back(this);
    if (FTabOrder < 0) FTabOrder = static_cast<int>(FParent->FControls.size()) - 1;
    if (FParent->HandleAllocated()) HandleNeeded();
  }
}

std::vector<TControl*> TControl::TabList() const {
  std::vector<TControl*> list;
  for (TControl* c : FControls)
    if (c->CanFocus()) list.push_back(c);
  std::stable_sort(list.begin(), list.end(),
                   [](const TControl* a, const TControl* b) { return a->FTabOrder < b->FTabOrder; });
  return list;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0 || AHeight < 0) throw std::invalid_argument("a control's width and height must not be negative");
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (HandleAllocated()) DoSetBounds();
}

void TControl::SetTabOrder(int value) {
  if (value < 0) throw std::invalid_argument("a tab order must not be negative");
  FTabOrder = value;
}

void TControl::HandleNeeded() {
  if (HandleAllocated()) return;
  if (FParent != nullptr && !FParent->HandleAllocated()) {
    FParent->HandleNeeded();
    return;  // the parent has created this control's window with its own
  }
  DoCreateHandle();
  for (TControl* child : FControls) child->HandleNeeded();
}

void TControl::SetFocus() {
  HandleNeeded();
  DoSetFocus();
}

void TControl::ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) {
  if (name == "Left")
    SetLeft(reader.Integer(value));
  else if (name == "Top")
    SetTop(reader.Integer(value));
  else if (name == "Width")
    SetWidth(reader.Integer(value));
  else if (name == "Height")
    SetHeight(reader.Integer(value));
  else if (name == "TabOrder")
    SetTabOrder(reader.Integer(value));
  else
    TComponent::ReadProperty(name, value, reader);
}
