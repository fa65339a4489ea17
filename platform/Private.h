// The edge between the common part and its backends; program code never
// includes this. Each block says which file defines what it declares: the
// first two blocks are what every backend must define, the rest is what
// the common part gives its backends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TForm;
// As Control.h declares it.
struct TScreenMetrics;
// As Dialogs.h declares it; this header stays below it.
using TModalResult = std::int32_t;

// ---------------------------------------------------------------------------
// The message box as a backend shows it. Built by Dialogs.cpp (MessageDlg),
// with everything already decided; shown by <backend>/Dialogs.cpp.

// The sign a box shows beside its text, chosen from its type.
enum class TBoxIcon { Warning, Error, Information, Question };

struct TMessageBoxButton {
  std::string Caption;  // with '&' before the access key, as in "&Yes"
  TModalResult Result;
};

struct TMessageBox {
  std::string Title;
  std::string Message;
  TBoxIcon Icon;
  std::vector<TMessageBoxButton> Buttons;  // in the order shown
  std::size_t DefaultButton;               // index into Buttons
  TModalResult CancelResult;               // Escape or the close button
  TForm* Owner;                            // the window it is modal to, or null
};

// Defined in <backend>/Dialogs.cpp: shows the box modally and returns the
// chosen result.
TModalResult DoMessageDlg(const TMessageBox& box);

// ---------------------------------------------------------------------------
// Defined in <backend>/Control.cpp.

// The resolution of the screen a new top-level window opens on and the
// desktop's interface font: asked once, as the window's native handle is
// made (TControl::HandleNeeded); later changes come from the backend
// through TForm::ScreenMetricsChanged.
TScreenMetrics ScreenMetrics();

// ---------------------------------------------------------------------------
// Defined in Application.cpp, for the backends' native callbacks and boxes.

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

// ---------------------------------------------------------------------------
// Defined in Caption.cpp: captions and their access keys. Every backend
// takes its captions from here.

// A caption with its '&' marks taken out: "&&" stands for '&', the first
// single '&' marks the character after it as the access key, and a
// trailing '&' is kept as it is.
struct TCaption {
  std::string Text;
  std::size_t AccessKey = std::string::npos;  // byte offset into Text, or npos

  // The access key's character, all of its bytes; empty when there is none.
  std::string_view Key() const;
  // The text as a toolkit with another mark takes it: `mark` before the
  // access key, and each `mark` of the text doubled (GTK's '_').
  std::string Marked(char mark) const;
  // Whether a key press chooses the access key. `typed` is the character
  // the key types (0 when the backend does not know it yet); `place` is the
  // Latin letter or digit that the key stands for, 'A'..'Z' or '0'..'9',
  // and 0 for any other key. The key's own character chooses it in either
  // case; so does the place of a Latin letter or digit, unless the key types
  // another Latin letter: under a Cyrillic layout the key where Y is types
  // "н" and still chooses "&Yes", but on a keyboard whose Latin letters sit
  // elsewhere only the letter itself does.
  bool ChosenBy(char32_t typed, char place) const;
};
TCaption ParseCaption(std::string_view caption);
