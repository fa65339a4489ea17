#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Private.h"
#include "platform/Strings.h"

#include <cstdlib>
#include <stdexcept>

namespace {
TApplication TheApplication;
}

TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  DoInitialize();
  FInitialized = true;
}

void TApplication::Run() {
  if (FMainForm == nullptr) return;
  FMainForm->Show();
  if (!FTerminated) DoRun();
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  DoTerminate();
}

void TApplication::HandleException(const std::exception& e) { ShowException(e.what()); }

void TApplication::FormCreated(TForm* form) {
  if (FMainForm == nullptr) FMainForm = form;
}

void TApplication::ShowException(const std::string& message) {
  DoWriteStandardError("fibreid: " + message + "\n");
  if (!FInitialized) return;
  // What an exception says need not be UTF-8; a box takes nothing else.
  try {
    MessageDlg(MakeValidUtf8(message), mtError, {mbOK}, 0);
  } catch (const std::exception&) {
    // The box could not be shown; the line on standard error stays.
  }
}

void TApplication::Fatal(const std::exception& e) {
  ShowException(e.what());
  std::exit(EXIT_FAILURE);
}

TModalScope::TModalScope() { ++Application->FModalLevel; }

TModalScope::~TModalScope() { --Application->FModalLevel; }

TForm* TModalScope::Owner() const { return Application->MainForm(); }

void RunEventHandler(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(std::runtime_error("unknown exception"));
  }
}
