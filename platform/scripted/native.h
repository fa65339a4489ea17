// The scripted backend: no display. Controls keep a plain record of what a
// native window would show, and question boxes take their answers from a
// queue that a test fills. Everything here is for tests.
#pragma once

#include "platform/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

class TControl;

struct TNativeControl {
  explicit TNativeControl(TControl* control) : Control(control) {}
  TControl* Control;
  std::string Text;                // caption or title
  std::vector<std::string> Lines;  // what a list shows
  int Left = 0, Top = 0, Width = 0, Height = 0;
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
// Forgets queued answers, shown boxes and test resources.
void Reset();

// Makes FindResourceData return these bytes for name, in place of what is
// linked into the program.
void SetResource(const std::string& name, std::vector<std::uint8_t> data);

// The control that has the keyboard focus, or null.
TControl* Focused();
// Messages the application reported through HandleException.
const std::vector<std::string>& Reported();

}  // namespace scripted
