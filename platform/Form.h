// TForm: a top-level window. Its Left and Top are the outer position on the
// screen; Width and Height, like ClientWidth and ClientHeight, are the size
// of the client area, which is what a window description stores. All four
// keep the description's units; on a screen of another resolution than 96
// dots per inch, or with a larger interface font than the layout's, the
// native window shows them scaled.
#pragma once

#include "platform/Control.h"

#include <string>

struct TClassInfo;

class TForm : public TControl {
 public:
  explicit TForm(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string value);
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientWidth(int value) { SetWidth(value); }
  void SetClientHeight(int value) { SetHeight(value); }
  // The class-library version the description was made with; informative.
  const std::string& PlatformVersion() const { return FPlatformVersion; }

  bool Visible() const { return FVisible; }
  void Show();

  // False while a modal box is open: the window must stay, and so must the
  // run of the dialogue that opened the box.
  bool CloseQuery() const;
  // What the close button, the system menu or Alt+F4 do. Closing the main
  // form ends the application's event loop.
  void Close();

  // Reads the window description stored under the class name in capitals
  // (TForm1 -> TFORM1) into this form. Throws EReadError.
  void LoadFromResource(const TClassInfo& info);

  void ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader) override;

  // Backend, from a native callback: the window's screen resolution or the
  // desktop's interface font may have changed (the desktop's font
  // resolution or text size, or the window moved to a monitor of another
  // resolution); `metrics` gives both as they are now. The controls are
  // placed, sized and given their fonts again, once, and so is the window,
  // unless the system has already given it its new rectangle (windowPlaced)
  // and the font is the same. It runs in the guard of event handlers: what
  // it throws (a resolution or a font size that is not positive) is
  // reported and the window stays as it was.
  void ScreenMetricsChanged(TScreenMetrics metrics, bool windowPlaced) noexcept;

 protected:
  void DoCreateHandle() override;
  void ApplyStoredState() override;
  // Tells assistive technology the text once, as a status message that a
  // screen reader speaks; nothing on the screen changes. Only while the
  // window shows: before, nobody is there to hear it.
  void PassAnnouncement(const std::string& text) override;

 private:
  void DoSetCaption();
  // True when one of the window's controls has the focus once it shows.
  bool DoShow();
  void DoHide();
  void DoAnnounce(const std::string& text);

  std::string FCaption;
  std::string FPlatformVersion;
  bool FVisible = false;
};
