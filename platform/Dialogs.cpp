#include "platform/Dialogs.h"

#include "platform/Private.h"
#include "platform/Strings.h"

#include <stdexcept>

namespace {

const char* TitleOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
  }
  throw std::invalid_argument("MessageDlg: unknown dialog type");
}

// The icon follows the type alone; a backend only finds its own picture.
TBoxIcon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return TBoxIcon::Warning;
    case mtError: return TBoxIcon::Error;
    case mtInformation: return TBoxIcon::Information;
    case mtConfirmation: return TBoxIcon::Question;
  }
  throw std::invalid_argument("MessageDlg: unknown dialog type");
}

}  // namespace

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  if (Buttons.Empty()) throw std::invalid_argument("MessageDlg: no buttons");
  if (!IsValidUtf8(Msg)) throw std::invalid_argument("MessageDlg: message is not valid UTF-8");
  if (HelpCtx < 0) throw std::invalid_argument("MessageDlg: negative help context");

  TMessageBox box{TitleOf(DlgType), Msg, IconOf(DlgType), {}, 0, mrNone, nullptr};
  if (Buttons.Contains(mbYes)) box.Buttons.push_back({"&Yes", mrYes});
  if (Buttons.Contains(mbNo)) box.Buttons.push_back({"&No", mrNo});
  if (Buttons.Contains(mbOK)) box.Buttons.push_back({"OK", mrOk});
  if (Buttons.Contains(mbCancel)) box.Buttons.push_back({"Cancel", mrCancel});
  box.CancelResult = Buttons.Contains(mbCancel) ? mrCancel : Buttons.Contains(mbNo) ? mrNo : mrCancel;

  TModalScope modal;
  box.Owner = modal.Owner();
  return DoMessageDlg(box);
}
