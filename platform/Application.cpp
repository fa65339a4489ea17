#include "platform/Application.h"

#include <cstdio>
#include <cstdlib>

namespace {
TApplication TheApplication;
}

TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() { DoInitialize(); }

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

void TApplication::HandleException(const std::exception& e) { DoShowException(e.what()); }

void TApplication::FormCreated(TForm* form) {
  if (FMainForm == nullptr) FMainForm = form;
}

void TApplication::Fatal(const std::exception& e) {
  DoShowException(e.what());
  std::exit(EXIT_FAILURE);
}
