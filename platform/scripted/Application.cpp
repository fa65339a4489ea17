#include "platform/Application.h"

#include "platform/scripted/native.h"

namespace scripted {
std::vector<std::string>& ReportedMessages() {
  static std::vector<std::string> messages;
  return messages;
}
const std::vector<std::string>& Reported() { return ReportedMessages(); }
}  // namespace scripted

void TApplication::DoInitialize() {}

// There are no events to wait for: a test drives the controls itself.
void TApplication::DoRun() {}

void TApplication::DoTerminate() {}

void TApplication::DoShowException(const std::string& message) { scripted::ReportedMessages().push_back(message); }
