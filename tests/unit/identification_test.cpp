#include "fixture.h"

#include "platform/Application.h"

#include <cstdint>

namespace {

// A is read here during static initialisation, before any test has run.
const std::int32_t kAnswerCodeAtStart = A;

const std::string kBurnsQuickly = "Горит быстро?";
const std::string kThreadsFromMelt = "Из расплава можно вытянуть нити?";
const std::string kSmellWhenBurning = "При горении ощущается запах?";
const std::string kDissolvesInAcetone = "Расстворяется в ацетоне?";

const std::string kCotton = "1. Хлопок";
const std::string kWool = "2. Шерсть";
const std::string kAcetate = "3. Ацетатное волокно";
const std::string kKapron = "4. Капрон";
const std::string kLavsan = "5. Лавсан";

struct Path {
  const char* name;
  std::vector<TModalResult> answers;
  std::vector<std::string> questions;
  std::string line;
};

const Path kPaths[] = {
    {"YesYes_Acetate", {mrYes, mrYes}, {kBurnsQuickly, kDissolvesInAcetone}, kAcetate},
    {"YesNo_Cotton", {mrYes, mrNo}, {kBurnsQuickly, kDissolvesInAcetone}, kCotton},
    {"NoNo_Wool", {mrNo, mrNo}, {kBurnsQuickly, kThreadsFromMelt}, kWool},
    {"NoYesYes_Kapron", {mrNo, mrYes, mrYes}, {kBurnsQuickly, kThreadsFromMelt, kSmellWhenBurning}, kKapron},
    {"NoYesNo_Lavsan", {mrNo, mrYes, mrNo}, {kBurnsQuickly, kThreadsFromMelt, kSmellWhenBurning}, kLavsan},
    // Only 6 means Yes: whatever else a box returns counts as No.
    {"OtherCodes_Wool", {mrCancel, 0}, {kBurnsQuickly, kThreadsFromMelt}, kWool},
    {"EnterEverywhere_Acetate",
     {scripted::kPressEnter, scripted::kPressEnter},
     {kBurnsQuickly, kDissolvesInAcetone},
     kAcetate},
    {"DismissEverything_Wool", {scripted::kDismiss, scripted::kDismiss}, {kBurnsQuickly, kThreadsFromMelt}, kWool},
    {"DismissThird_Lavsan",
     {mrNo, mrYes, scripted::kDismiss},
     {kBurnsQuickly, kThreadsFromMelt, kSmellWhenBurning},
     kLavsan},
};

void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class DecisionPaths : public MainWindowTest, public ::testing::WithParamInterface<Path> {};

TEST_P(DecisionPaths, AsksTheQuestionsInOrderAndAppendsOneLine) {
  const Path& path = GetParam();
  for (TModalResult a : path.answers) scripted::QueueAnswer(a);

  Form1->Button1->Click();

  EXPECT_EQ(Questions(), path.questions);
  EXPECT_EQ(Lines(), std::vector<std::string>{path.line});
  // The native list shows the same line (selection and focus are left to the
  // end-to-end tests: this backend has no selection).
  EXPECT_EQ(Form1->ListBox1->Native()->Lines, std::vector<std::string>{path.line});
}

INSTANTIATE_TEST_SUITE_P(Identification, DecisionPaths, ::testing::ValuesIn(kPaths),
                         [](const auto& p) { return std::string(p.param.name); });

using Dialogue = MainWindowTest;

TEST_F(Dialogue, EveryQuestionIsAYesNoConfirmationWithYesAsDefault) {
  Answer({mrNo, mrYes, mrYes});
  Form1->Button1->Click();

  ASSERT_EQ(scripted::Asked().size(), 3u);
  for (const TMessageBox& box : scripted::Asked()) {
    EXPECT_EQ(box.Title, "Confirmation");
    EXPECT_EQ(box.Icon, TBoxIcon::Question);
    ASSERT_EQ(box.Buttons.size(), 2u);
    EXPECT_EQ(box.Buttons[0].Caption, "&Yes");
    EXPECT_EQ(box.Buttons[0].Result, mrYes);
    EXPECT_EQ(box.Buttons[1].Caption, "&No");
    EXPECT_EQ(box.Buttons[1].Result, mrNo);
    EXPECT_EQ(box.DefaultButton, 0u);
    EXPECT_EQ(box.CancelResult, mrNo);
  }
}

TEST_F(Dialogue, AnswerCodeStartsAtZeroAndKeepsTheLastAnswer) {
  EXPECT_EQ(kAnswerCodeAtStart, 0);

  Answer({mrNo, mrYes, mrNo});
  Form1->Button1->Click();
  EXPECT_EQ(A, mrNo);

  Answer({mrYes, mrYes});
  Form1->Button1->Click();
  EXPECT_EQ(A, mrYes);

  // A dismissed box stores the code it returned, not a guess.
  Answer({mrNo, scripted::kDismiss});
  Form1->Button1->Click();
  EXPECT_EQ(A, mrNo);
}

TEST_F(Dialogue, RepeatedRunsAppendInOrderAndKeepDuplicates) {
  Answer({mrNo, mrNo, mrYes, mrYes, mrNo, mrNo, mrNo, mrYes, mrYes});
  for (int run = 0; run < 4; ++run) Form1->Button1->Click();

  const std::vector<std::string> expected = {kWool, kAcetate, kWool, kKapron};
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(Form1->ListBox1->Native()->Lines, expected);
  // Each run's line is told to assistive technology once, as it comes.
  EXPECT_EQ(Form1->Native()->Announced, expected);
}

TEST_F(Dialogue, AQuestionWithNoAnswerFailsLoudlyAndAppendsNothing) {
  Answer({mrNo});
  EXPECT_THROW(Form1->Button1->Click(), std::logic_error);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Application->ModalLevel(), 0) << "a failed box must not leave the window modal";
}

}  // namespace
