#include "fixture.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <stdexcept>

namespace {

// Counts its own destruction, to see who destroys whom.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, int& destroyed) : TComponent(owner), FDestroyed(destroyed) {}
  ~Probe() override { ++FDestroyed; }

 private:
  int& FDestroyed;
};

TEST(Ownership, AnOwnerDestroysWhatItOwnsAndForgetsWhatGoesFirst) {
  int destroyed = 0;
  auto* owner = new Probe(nullptr, destroyed);
  auto* a = new Probe(owner, destroyed);
  new Probe(a, destroyed);
  auto* b = new Probe(owner, destroyed);
  EXPECT_EQ(owner->Components(), (std::vector<TComponent*>{a, b}));

  delete b;
  EXPECT_EQ(owner->Components(), std::vector<TComponent*>{a});
  delete owner;
  EXPECT_EQ(destroyed, 4);
}

TEST(Strings, AddAppendsAndReturnsTheIndex) {
  TStrings list;
  EXPECT_EQ(list.Add("один"), 0);
  EXPECT_EQ(list.Add("один"), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], "один");
  EXPECT_THROW(list[2], std::out_of_range);
  EXPECT_THROW(list[-1], std::out_of_range);
  EXPECT_THROW(list.Add("\xff"), std::invalid_argument);
  EXPECT_EQ(list.Count(), 2);
}

TEST(Utf8, RejectsMalformedSequences) {
  for (const char* bad : {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xd0"})
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  for (const char* good : {"", "Form1", "Распознать", "\xf0\x9f\xa7\xb5"}) EXPECT_TRUE(IsValidUtf8(good)) << good;
}

TEST(MessageDlg, RejectsBadArgumentsWithoutShowingABox) {
  scripted::Reset();
  EXPECT_THROW(MessageDlg("?", mtConfirmation, {}, 0), std::invalid_argument);
  EXPECT_THROW(MessageDlg("\xff", mtConfirmation, {mbYes, mbNo}, 0), std::invalid_argument);
  EXPECT_THROW(MessageDlg("?", mtConfirmation, {mbYes, mbNo}, -1), std::invalid_argument);
  EXPECT_TRUE(scripted::Asked().empty());
}

TEST(MessageDlg, DismissingGivesCancelWhenTheBoxHasIt) {
  scripted::Reset();
  scripted::QueueAnswer(scripted::kDismiss);
  EXPECT_EQ(MessageDlg("?", mtWarning, {mbYes, mbNo, mbCancel}, 0), mrCancel);
  EXPECT_EQ(scripted::Asked().at(0).Title, "Warning");
}

using MainWindow = MainWindowTest;

TEST_F(MainWindow, ShowsEverythingAndFocusesTheListFirst) {
  EXPECT_TRUE(Form1->Visible());
  EXPECT_EQ(Form1->Native()->Text, "Form1");
  EXPECT_EQ(Form1->Button1->Native()->Text, "Распознать");
  EXPECT_EQ(Form1->ListBox1->Native()->Width, 177);
  EXPECT_EQ(scripted::Focused(), Form1->ListBox1);
  EXPECT_EQ(Form1->TabList(), (std::vector<TControl*>{Form1->ListBox1, Form1->Button1}));
}

TEST_F(MainWindow, ResizingTheWindowLeavesTheControlsAlone) {
  Form1->SetBounds(234, 157, 40, 30);
  EXPECT_EQ(Form1->Native()->Width, 40);
  EXPECT_EQ(Form1->Button1->Native()->Left, 90);
  EXPECT_EQ(Form1->Button1->Native()->Top, 213);
  EXPECT_EQ(Form1->ListBox1->Native()->Height, 169);
}

TEST_F(MainWindow, CannotBeClosedWhileABoxIsOpen) {
  EXPECT_TRUE(Form1->CloseQuery());
  Application->BeginModal();
  EXPECT_FALSE(Form1->CloseQuery());
  Form1->Close();
  EXPECT_TRUE(Form1->Visible());
  Application->EndModal();
  Form1->Close();
  EXPECT_FALSE(Form1->Visible());
}

}  // namespace
