#include "platform/Control.h"

#include "platform/Private.h"
#include "platform/Reader.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {
// value * numerator / denominator, rounded with halves away from zero; a
// product beyond 64 bits, or a result beyond int, saturates.
int MulDivRound64(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  if (denominator <= 0) throw std::invalid_argument("a scale's denominator must be positive");
  std::int64_t product = 0;
  if (__builtin_mul_overflow(value, numerator, &product))
    return (value < 0) != (numerator < 0) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded = (product >= 0 ? product + half : product - half) / denominator;
  return static_cast<int>(
      std::clamp<std::int64_t>(rounded, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

int MulDivRound(int value, int numerator, int denominator) { return MulDivRound64(value, numerator, denominator); }

int ScaleToScreen(int value, int ppi, TFontScale font) {
  if (font.Size <= 0 || font.LayoutSize <= 0) throw std::invalid_argument("a font size must be positive");
  const std::int64_t size = std::max(font.Size, font.LayoutSize);
  return MulDivRound64(value, static_cast<std::int64_t>(ppi) * size,
                       static_cast<std::int64_t>(kDescriptionPixelsPerInch) * font.LayoutSize);
}

namespace {
// Every control below root, parents before their children.
void ForEachDescendant(const TControl& root, const std::function<void(TControl&)>& visit) {
  for (TControl* child : root.Controls()) {
    visit(*child);
    ForEachDescendant(*child, visit);
  }
}
}  // namespace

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

void TControl::SetAccessibleName(std::string value) {
  if (!IsValidUtf8(value)) throw std::invalid_argument("an accessible name must be valid UTF-8");
  FAccessibleName = std::move(value);
  if (HandleAllocated()) DoSetAccessibleName();
}

void TControl::Announce(const std::string& text) {
  if (!IsValidUtf8(text)) throw std::invalid_argument("an announcement must be valid UTF-8");
  PassAnnouncement(text);
}

void TControl::PassAnnouncement(const std::string& text) {
  if (FParent != nullptr) FParent->PassAnnouncement(text);
}

void TControl::HandleNeeded() {
  if (HandleAllocated()) return;
  if (FParent != nullptr && !FParent->HandleAllocated()) {
    FParent->HandleNeeded();
    return;  // the parent has created this control's window with its own
  }
  if (FParent == nullptr) ChangeScale(ScreenMetrics(), false);
  DoCreateHandle();
  ApplyStoredState();
  for (TControl* child : FControls) child->HandleNeeded();
}

void TControl::ApplyStoredState() {
  DoSetBounds();
  if (!FAccessibleName.empty()) DoSetAccessibleName();
}

void TControl::ChangeScale(TScreenMetrics metrics, bool windowPlaced) {
  if (metrics.PixelsPerInch <= 0) throw std::invalid_argument("a screen resolution must be positive");
  if (metrics.Font.Size <= 0 || metrics.Font.LayoutSize <= 0)
    throw std::invalid_argument("a font size must be positive");
  if (FParent != nullptr) throw std::logic_error("only a top-level window has a resolution of its own");
  const bool sameFont = metrics.Font == FFontScale;
  if (sameFont && metrics.PixelsPerInch == FPixelsPerInch) return;
  FPixelsPerInch = metrics.PixelsPerInch;
  FFontScale = metrics.Font;
  Rescale(windowPlaced && sameFont);
}

void TControl::Rescale(bool windowPlaced) {
  if (!HandleAllocated()) return;
  if (!windowPlaced) DoChangeScale();
  ForEachDescendant(*this, [](TControl& c) {
    if (c.HandleAllocated()) c.DoChangeScale();
  });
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
  else if (name == "AccessibleName")
    SetAccessibleName(reader.String(value));
  else
    TComponent::ReadProperty(name, value, reader);
}
