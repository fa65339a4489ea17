// MessageDlg: the modal message box with a type (its title and icon) and a
// set of buttons, returning the modal result of the button chosen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

enum TMsgDlgType : int { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

class TMsgDlgButtons {
 public:
  TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) FBits |= Bit(b);
  }
  bool Contains(TMsgDlgBtn b) const { return (FBits & Bit(b)) != 0; }
  bool Empty() const { return FBits == 0; }

 private:
  static unsigned Bit(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }
  unsigned FBits = 0;
};

using TModalResult = std::int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// Shows Msg (UTF-8) in a modal box over the main form and waits for the
// answer. Escape or the box's close button give No when the box has No but
// no Cancel button, and Cancel otherwise. Throws std::invalid_argument for
// an empty button set, text that is not UTF-8 or a negative help context.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
