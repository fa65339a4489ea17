// The program's entry: the application object, the main window, the loop.
#include "platform/Application.h"
#include "shell/unit1.h"

int main() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
