#include "platform/Dialogs.h"

#include "platform/Private.h"
#include "platform/scripted/native.h"

#include <stdexcept>

namespace scripted {
void QueueAnswer(TModalResult answer) { State().Answers.push_back(answer); }
std::size_t PendingAnswers() { return State().Answers.size(); }
const std::vector<TMessageBox>& Asked() { return State().Asked; }
}  // namespace scripted

TModalResult DoMessageDlg(const TMessageBox& box) {
  scripted::TState& state = scripted::State();
  state.Asked.push_back(box);
  if (state.Answers.empty()) throw std::logic_error("no answer queued for the question \"" + box.Message + "\"");
  const TModalResult answer = state.Answers.front();
  state.Answers.pop_front();
  if (answer == scripted::kPressEnter) return box.Buttons.at(box.DefaultButton).Result;
  if (answer == scripted::kDismiss) return box.CancelResult;
  return answer;
}
