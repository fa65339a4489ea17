#include "platform/Dialogs.h"

#include "platform/scripted/native.h"

#include <deque>
#include <stdexcept>

namespace {
std::deque<TModalResult>& Answers() {
  static std::deque<TModalResult> answers;
  return answers;
}
std::vector<TMessageBox>& Shown() {
  static std::vector<TMessageBox> shown;
  return shown;
}
}  // namespace

namespace scripted {
void ClearResources();

void QueueAnswer(TModalResult answer) { Answers().push_back(answer); }
std::size_t PendingAnswers() { return Answers().size(); }
const std::vector<TMessageBox>& Asked() { return Shown(); }
void Reset() {
  Answers().clear();
  Shown().clear();
  ClearResources();
}
}  // namespace scripted

TModalResult DoMessageDlg(const TMessageBox& box) {
  Shown().push_back(box);
  if (Answers().empty()) throw std::logic_error("no answer queued for the question \"" + box.Message + "\"");
  const TModalResult answer = Answers().front();
  Answers().pop_front();
  if (answer == scripted::kPressEnter) return box.Buttons.at(box.DefaultButton).Result;
  if (answer == scripted::kDismiss) return box.CancelResult;
  return answer;
}
