// The identification dialogue: one click asks two or three yes/no questions
// and appends the line of the fibre they point to.
//
//   burns quickly? yes -> dissolves in acetone? yes: acetate, no: cotton
//                  no  -> threads from the melt? no: wool
//                                                yes -> smell? yes: kapron
//                                                             no: lavsan
//
// Every answer code goes into A as soon as its box closes, and the branch
// after a question tests A. A dismissed box returns mrNo, so it counts as No.
#include "identification/texts.h"
#include "platform/Dialogs.h"
#include "shell/unit1.h"

void TForm1::Button1Click(TObject* /*Sender*/) {
  using namespace identification;

  auto ZAPAX = [] {
    A = MessageDlg(kSmellWhenBurning, mtConfirmation, {mbYes, mbNo}, 0);
    if (A == mrYes)
      Form1->ListBox1->Items->Add(kKapron);
    else
      Form1->ListBox1->Items->Add(kLavsan);
  };

  auto NITI = [&ZAPAX] {
    A = MessageDlg(kThreadsFromMelt, mtConfirmation, {mbYes, mbNo}, 0);
    if (A == mrYes)
      ZAPAX();
    else
      Form1->ListBox1->Items->Add(kWool);
  };

  auto RASTVOR = [] {
    A = MessageDlg(kDissolvesInAcetone, mtConfirmation, {mbYes, mbNo}, 0);
    if (A == mrYes)
      Form1->ListBox1->Items->Add(kAcetate);
    else
      Form1->ListBox1->Items->Add(kCotton);
  };

  A = MessageDlg(kBurnsQuickly, mtConfirmation, {mbYes, mbNo}, 0);
  if (A == mrYes)
    RASTVOR();
  else
    NITI();
}
