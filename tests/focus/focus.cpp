// A program of the tests' own: the shipped program's shell and window
// (shell/, the same description), with this handler in place of the
// identification dialogue. It gives the list the focus while its run of
// boxes is up or after its last box; the group modality of the end-to-end
// scenarios starts it and checks that the focus is on the list once the
// boxes have gone, as the class library promises.
#include "platform/Dialogs.h"
#include "shell/unit1.h"

// Yes: the list is given the focus between this box and a second one, while
// the run still has a box to ask; No: once this box, the run's last, has
// gone.
void TForm1::Button1Click(TObject*) {
  const bool another = MessageDlg("Another box after the focus?", mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
  ListBox1->SetFocus();
  if (another) MessageDlg("The list was given the focus.", mtConfirmation, {mbYes, mbNo}, 0);
}
