#include "platform/Dialogs.h"

#include "platform/Application.h"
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

// Keeps the modal count right even when the backend throws.
class TModalScope {
 public:
  TModalScope() { Application->BeginModal(); }
  ~TModalScope() { Application->EndModal(); }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
};

}  // namespace

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  if (Buttons.Empty()) throw std::invalid_argument("MessageDlg: no buttons");
  if (!IsValidUtf8(Msg)) throw std::invalid_argument("MessageDlg: message is not valid UTF-8");
  if (HelpCtx < 0) throw std::invalid_argument("MessageDlg: negative help context");

  TMessageBox box{TitleOf(DlgType), Msg, DlgType, {}, 0, mrNone, Application->MainForm()};
  if (Buttons.Contains(mbYes)) box.Buttons.push_back({"&Yes", mrYes});
  if (Buttons.Contains(mbNo)) box.Buttons.push_back({"&No", mrNo});
  if (Buttons.Contains(mbOK)) box.Buttons.push_back({"OK", mrOk});
  if (Buttons.Contains(mbCancel)) box.Buttons.push_back({"Cancel", mrCancel});
  box.CancelResult = Buttons.Contains(mbCancel) ? mrCancel : Buttons.Contains(mbNo) ? mrNo : mrCancel;

  TModalScope modal;
  return DoMessageDlg(box);
}
