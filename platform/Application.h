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

  TForm* MainForm() const { return FMainForm; }

  // Greater than zero while a modal box is open.
  int ModalLevel() const { return FModalLevel; }

  // Reports an exception that escaped an event handler, then goes on.
  void HandleException(const std::exception& e);

 private:
  friend class TModalScope;

  void FormCreated(TForm* form);
  // What an exception says goes on standard error and, once the window
  // system is there, into an error box.
  void ShowException(const std::string& message);
  [[noreturn]] void Fatal(const std::exception& e);

  // Backend hooks.
  void DoInitialize();
  void DoRun();
  void DoTerminate();
  void DoWriteStandardError(const std::string& text);

  TForm* FMainForm = nullptr;
  bool FInitialized = false;
  bool FTerminated = false;
  int FModalLevel = 0;
};

extern TApplication* Application;
