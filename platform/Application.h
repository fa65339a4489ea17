// TApplication and the global Application: the platform's window system,
// the forms it owns, the main form and the event loop.
#pragma once

#include "platform/Component.h"
#include "platform/Form.h"

#include <exception>
#include <string>

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Prepares the window system. Without one (no display) the program cannot
  // go on: it says so on standard error and exits with a non-zero code.
  void Initialize();

  // Creates a form of class T from its stored description, owned by the
  // application, and stores it in Reference; the first form created becomes
  // the main form. A description that cannot be read is reported and ends
  // the program with a non-zero code.
  template <class T>
  void CreateForm(T*& Reference) {
    try {
      T* form = new T(this);
      Reference = form;
      form->LoadFromResource(T::Published);
      FormCreated(form);
    } catch (const std::exception& e) {
      Fatal(e);
    }
  }

  // Shows the main form and processes events until it is closed.
  void Run();
  // Ends the event loop (closing the main form does this).
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }

  // Greater than zero while a modal box is open.
  int ModalLevel() const { return FModalLevel; }
  void BeginModal() { ++FModalLevel; }
  void EndModal() { --FModalLevel; }

  // Reports an exception that escaped an event handler, then goes on.
  void HandleException(const std::exception& e);

 private:
  void FormCreated(TForm* form);
  [[noreturn]] void Fatal(const std::exception& e);

  // Backend hooks.
  void DoInitialize();
  void DoRun();
  void DoTerminate();
  void DoShowException(const std::string& message);

  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  int FModalLevel = 0;
};

extern TApplication* Application;
