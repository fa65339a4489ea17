// TControl: a component with a native window of its own, a place and size
// inside its parent, a tab order and child controls. The common part keeps
// every value; a backend only mirrors them into native calls once the
// handle exists (the Do… members, defined in <backend>/Control.cpp and in
// each control's backend file).
//
// Lengths are kept as a window description gives them, in pixels at 96
// dots per inch; the native windows show them scaled to the resolution of
// the screen their top-level window is on, and to the desktop's interface
// font where it is larger than the one the layout was drawn for.
#pragma once

#include "platform/Component.h"

#include <vector>

// What a backend keeps for one control; each backend defines it in its own
// native.h. The common part only holds the pointer.
struct TNativeControl;

// The resolution a window description's pixels are meant for.
inline constexpr int kDescriptionPixelsPerInch = 96;

// value * numerator / denominator without overflow in between, rounded to
// the nearest integer with halves away from zero, as Windows rounds lengths
// it scales by resolution; a result beyond int saturates. The denominator
// must be positive (std::invalid_argument).
int MulDivRound(int value, int numerator, int denominator);

// The desktop's interface font against the one a window description's
// layout was drawn for: two sizes in a unit of the backend's choosing (GTK
// takes Pango's points). Where a backend does not know the font, the two are
// equal.
struct TFontScale {
  int Size = 1;
  int LayoutSize = 1;
  bool operator==(const TFontScale&) const = default;
};

// What a screen makes of a window's lengths: its resolution, in dots per
// inch, and the desktop's interface font.
struct TScreenMetrics {
  int PixelsPerInch = kDescriptionPixelsPerInch;
  TFontScale Font;
  bool operator==(const TScreenMetrics&) const = default;
};

// A length in description pixels as pixels of a screen of ppi dots per inch
// whose interface font is `font`: scaled by the resolution and, when the
// font is larger than the layout's, by the one size over the other as well,
// so that texts that grew still fit. A smaller font counts as the layout's:
// the window is never smaller than the description. One rounding at the end,
// as MulDivRound rounds. The sizes must be positive (std::invalid_argument).
int ScaleToScreen(int value, int ppi, TFontScale font = {});

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  // Destroys the child controls, then the native window.
  ~TControl() override;

  TControl* Parent() const { return FParent; }
  void SetParent(TControl* AParent);
  // Children in the order they were parented.
  const std::vector<TControl*>& Controls() const { return FControls; }
  // Children that take the focus, in tab order (ties keep parenting order).
  std::vector<TControl*> TabList() const;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  // Width and height must not be negative (std::invalid_argument).
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  // The resolution of the screen the control is shown on: its top-level
  // window's; 96 until that window has one.
  int PixelsPerInch() const { return FParent != nullptr ? FParent->PixelsPerInch() : FPixelsPerInch; }
  // The desktop's interface font as its top-level window last heard of it.
  TFontScale FontScale() const { return FParent != nullptr ? FParent->FontScale() : FFontScale; }
  // A length in description pixels as pixels of that screen, at that font.
  int ScaleToScreen(int value) const { return ::ScaleToScreen(value, PixelsPerInch(), FontScale()); }

  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int value);
  virtual bool CanFocus() const { return true; }

  // What assistive technology calls the control, in the user's language
  // (valid UTF-8); empty leaves the toolkit's own (a button's caption). The
  // component's Name is the program's and is never given to it.
  const std::string& AccessibleName() const { return FAccessibleName; }
  void SetAccessibleName(std::string value);

  // Tells assistive technology the text (valid UTF-8, checked here,
  // std::invalid_argument otherwise) once, as a status message of the
  // window the control is in (PassAnnouncement).
  void Announce(const std::string& text);

  bool HandleAllocated() const { return FNative != nullptr; }
  TNativeControl* Native() const { return FNative; }
  // Creates the native window of this control, then of its children.
  void HandleNeeded();
  void SetFocus();

  void ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) override;

 protected:
  // Backend: creates FNative inside the parent's native window (which exists)
  // with what the native window must be given when it is made; the stored
  // values follow in ApplyStoredState.
  virtual void DoCreateHandle() = 0;
  // Right after DoCreateHandle: gives the new native window every value the
  // common part keeps (bounds, accessible name, and each class's own after
  // its base's), so that no backend has to remember one.
  virtual void ApplyStoredState();
  // An announcement's text, already checked as UTF-8 where it came in (by
  // Announce, or by the list that holds the line), on its way to the window
  // that says it: a control passes it to its parent, and the top-level
  // window says it (TForm) or, being no window that speaks, says nothing.
  virtual void PassAnnouncement(const std::string& text);
  // Backend, shared by all controls.
  void DoSetBounds();
  void DoSetFocus();
  void DoDestroyHandle();
  void DoSetAccessibleName();
  // Backend: the resolution has changed while the native window exists;
  // the control's bounds, font and other pixel lengths follow.
  virtual void DoChangeScale();

  // A top-level window's new resolution and interface font: once the
  // native windows exist, the children are rescaled, once, and so is the
  // window itself unless the system has already given it its new rectangle
  // and the font is the same (no system places a window for its font).
  // Throws std::invalid_argument, changing nothing, for a resolution or a
  // font size that is not positive.
  void ChangeScale(TScreenMetrics metrics, bool windowPlaced);

  TNativeControl* FNative = nullptr;

 private:
  // Shows the window and its controls at the scale it has now.
  void Rescale(bool windowPlaced);

  TControl* FParent = nullptr;
  std::vector<TControl*> FControls;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  int FTabOrder = -1;
  std::string FAccessibleName;
  int FPixelsPerInch = kDescriptionPixelsPerInch;
  TFontScale FFontScale;
};
