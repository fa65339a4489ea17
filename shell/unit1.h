// The main window's module: the class TForm1, its one instance Form1, and A,
// the answer code of the last question the identification dialogue asked.
#pragma once

#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
#include "platform/Published.h"

#include <cstdint>

class TForm1 : public TForm {
 public:
  using TForm::TForm;

  TButton* Button1 = nullptr;
  TListBox* ListBox1 = nullptr;
  // Runs one identification; defined with the dialogue in identification/.
  void Button1Click(TObject* Sender);

  // The published fields and methods that the window description names.
  static const TClassInfo Published;
};

extern TForm1* Form1;
extern std::int32_t A;
