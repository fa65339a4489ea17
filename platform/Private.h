// What the common part shares with its backends only; program code never
// includes this. It holds the message box as a backend shows it, the scope
// of a modal box, the guard that native callbacks run event handlers in,
// captions with their access key taken apart, and the screen's resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TForm;
// As Dialogs.h declares them; this header stays below it.
enum TMsgDlgType : int;
using TModalResult = std::int32_t;

// The sign a box shows beside its text, chosen from its type.
enum class TBoxIcon { Warning, Error, Information, Question };

struct TMessageBoxButton {
  std::string Caption;  // with '&' before the access key, as in "&Yes"
  TModalResult Result;
};

// What a backend shows: everything already decided by the common part.
struct TMessageBox {
  std::string Title;
  std::string Message;
  TMsgDlgType Type;
  TBoxIcon Icon;
  std::vector<TMessageBoxButton> Buttons;  // in the order shown
  std::size_t DefaultButton;               // index into Buttons
  TModalResult CancelResult;               // Escape or the close button
  TForm* Owner;                            // the window it is modal to, or null
};

// Backend: shows the box modally and returns the chosen result.
TModalResult DoMessageDlg(const TMessageBox& box);

// Backend: the resolution of the screen a new top-level window opens on, in
// dots per inch.
int ScreenPixelsPerInch();

// A modal box is open for the life of this object: the application counts
// it (no form closes meanwhile), also when the backend throws.
class TModalScope {
 public:
  TModalScope();
  ~TModalScope();
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
  // The window the box is modal to: the main form, or null before there is one.
  TForm* Owner() const;
};

// Runs an event handler from a native callback. Whatever it throws is
// reported through Application->HandleException and goes no further: it
// must not unwind through the toolkit's C frames or the system's message
// dispatch.
void RunEventHandler(const std::function<void()>& handler) noexcept;

// A caption with its '&' marks taken out: "&&" stands for '&', the first
// single '&' marks the character after it as the access key, and a
// trailing '&' is kept as it is.
struct TCaption {
  std::string Text;
  std::size_t AccessKey = std::string::npos;  // byte offset into Text, or npos
};
TCaption ParseCaption(std::string_view caption);
