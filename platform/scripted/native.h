// The scripted backend, for tests: no display. It defines the common
// classes' Do… members:
//   Application.cpp  no event loop; standard error kept as lines, and
//                    whether the loop was ended
//   Control.cpp      bounds, the keyboard focus and the accessible name
//                    kept as plain values
//   Form.cpp, Button.cpp, ListBox.cpp  captions, visibility, lines and
//                    announcements
//   Dialogs.cpp      question boxes answered from a queue a test fills
//   Resources.cpp    the linked resources, which a test may replace
// Controls keep a plain record of what a native window would show.
//
// Implemented features: everything the common part asks for, as plain
// values a test reads; the screen's resolution is what a test sets.
// Missing features: there is no event loop (Run returns at once), no
// keyboard, no selection and nothing drawn; a test calls what a native
// event would.
#pragma once

#include "platform/Control.h"
#include "platform/Dialogs.h"
#include "platform/Private.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TButton;
class TControl;

struct TNativeControl {
  std::string Text;                    // caption or title
  std::vector<std::string> Lines;      // what a list shows
  std::string AccessibleName;          // as assistive technology calls it
  std::vector<std::string> Announced;  // what a form told assistive technology
  // In pixels of the screen: the description's scaled to its resolution.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int ItemHeight = 0;  // a list's own line height; 0 for the font's
  int Rescaled = 0;    // how often it was shown at a new scale (DoChangeScale)
  bool Visible = false;
};

namespace scripted {

// Stand-ins for a user's answer that depend on the box: pressing Enter
// (its default button) or dismissing it (Escape or its close button).
inline constexpr TModalResult kPressEnter = -1;
inline constexpr TModalResult kDismiss = -2;

// Queues the answer for the next question box. A box with nothing queued
// throws std::logic_error: a test must say every answer it expects.
void QueueAnswer(TModalResult answer);
// Answers still queued; a test that ends with some left asked too few.
std::size_t PendingAnswers();
// Every box shown since the last Reset, in order.
const std::vector<TMessageBox>& Asked();

// Makes FindResourceData return these bytes for name, in place of what is
// linked into the program.
void SetResource(const std::string& name, std::vector<std::uint8_t> data);

// The resolution of the screen that windows opened from now on are shown
// at; 96 until a test sets another (Reset goes back to it).
void SetScreenPixelsPerInch(int ppi);
// The desktop's interface font that windows opened from now on find; the
// layout's own until a test sets another (Reset goes back to it).
void SetInterfaceFont(TFontScale font);

// The control that has the keyboard focus, or null.
TControl* Focused();
// What the application wrote on standard error since the last Reset.
const std::vector<std::string>& Reported();
// Whether the application ended its event loop since the last Reset.
bool Terminated();

// Presses the button as the native one does: its handler runs in the guard
// of native callbacks.
void Press(TButton& button);

// Forgets everything above: queued answers, shown boxes, test resources,
// the screen's resolution and interface font, the focus, what was written on standard error
// and the end of the event loop.
void Reset();

// All the backend keeps between calls, for its own files: Reset starts it
// afresh in one step, so that nothing is forgotten there.
struct TState {
  std::deque<TModalResult> Answers;
  std::vector<TMessageBox> Asked;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> Resources;
  TControl* Focused = nullptr;
  std::vector<std::string> Reported;
  bool Terminated = false;
  TScreenMetrics Screen;
};
TState& State();

}  // namespace scripted
