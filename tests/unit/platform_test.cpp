#include "fixture.h"

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Dialogs.h"
#include "platform/KeyState.h"
#include "platform/ListBox.h"
#include "platform/Private.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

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

TEST(Utf8, MakeValidReplacesEachMalformedByteAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"Хлопок", "Хлопок"},
      {"a\xff!", "a\uFFFD!"},
      {"\xd0", "\uFFFD"},                      // cut short at the end
      {"\xc0\xaf!", "\uFFFD\uFFFD!"},          // overlong
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xf0\x9f\xa7\xb5\x80", "\xf0\x9f\xa7\xb5\uFFFD"},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(MakeValidUtf8(text), valid) << text;
    EXPECT_TRUE(IsValidUtf8(MakeValidUtf8(text))) << text;
  }
}

TEST(Identifiers, LettersDigitsAndUnderscoreNotLeadingDigit) {
  for (const char* good : {"Form1", "_", "Button1Click", "a_B9"}) EXPECT_TRUE(IsValidIdent(good)) << good;
  for (const char* bad : {"", "1Form", "Form 1", "Кнопка", "a-b", "a.b"}) EXPECT_FALSE(IsValidIdent(bad)) << bad;
  // Component names follow the same rule.
  TComponent component(nullptr);
  EXPECT_THROW(component.SetName("1Form"), std::invalid_argument);
  EXPECT_THROW(component.SetName(""), std::invalid_argument);
  component.SetName("_Form1");
  EXPECT_EQ(component.Name(), "_Form1");
}

TEST(Captions, OneParserForEveryBackend) {
  struct Case {
    const char* caption;
    const char* before;
    const char* key;
    const char* after;
    const char* gtk;
  };
  const Case cases[] = {
#include "captions.inc"
  };
  for (const Case& c : cases) {
    const TCaption parsed = ParseCaption(c.caption);
    EXPECT_EQ(parsed.Text, std::string(c.before) + c.key + c.after) << c.caption;
    EXPECT_EQ(parsed.Key(), c.key) << c.caption;
    EXPECT_EQ(parsed.AccessKey, *c.key != '\0' ? std::string_view(c.before).size() : std::string::npos) << c.caption;
    EXPECT_EQ(parsed.Marked('_'), c.gtk) << c.caption;
  }
}

TEST(Captions, AccessKeyChosenByItsCharacterOrItsPlace) {
  // A key press as a backend reads it: the character typed (0: not known)
  // and the Latin letter or digit of its place (0: none).
  const struct {
    const char* caption;
    char32_t typed;
    char place;
    bool chosen;
    const char* why;
  } cases[] = {
      {"&Yes", U'y', 'Y', true, "US layout"},
      {"&Yes", U'Y', 'Y', true, "with Shift"},
      {"&Yes", 0, 'Y', true, "a key-down before its character (Win32's virtual key)"},
      {"&Yes", U'н', 'Y', true, "Russian layout, the key where Y is"},
      {"&No", U'т', 'N', true, "Russian layout, the key where N is"},
      {"&Yes", U'y', 0, true, "a character message alone"},
      {"&Yes", U'n', 'N', false, "another letter"},
      {"&Yes", U'т', 'N', false, "Russian layout, another key"},
      {"&Yes", U'z', 'Y', false, "QWERTZ: Z sits where US has Y"},
      {"&Yes", U'y', 'Z', true, "QWERTZ: Y itself"},
      {"&Yes", 0, 0, false, "a key that is no letter"},
      {"&Да", U'д', 'L', true, "a Cyrillic key by its character"},
      {"&Да", U'Д', 0, true, "in upper case"},
      {"&Да", 0, 'L', false, "a Cyrillic key has no Latin place"},
      {"Save &2", U'@', '2', true, "a digit's place, shifted"},
      {"End&", U'&', 0, false, "no access key"},
      {"&&Save", U's', 'S', false, "an escaped mark is no access key"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseCaption(c.caption).ChosenBy(c.typed, c.place), c.chosen) << c.caption << ": " << c.why;
}

TEST(KeyState, AHeldKeyIsOnePressUntilItComesUp) {
  // P: a press that counts, p: a press that is a repeat, R: a release,
  // F: the focus comes back and only the keys after it are still down.
  const struct {
    const char* Name;
    const char* Steps;
  } cases[] = {
      {"taps", "P1 R1 P1 R1"},
      {"held until released", "P1 p1 p1 R1 P1"},
      {"Alt held while N is tapped twice and held", "P1 P2 R2 P2 p2 p2 R2 R1 P2"},
      {"Alt let go before the held N", "P1 P2 p2 R1 p2 p2 R2 P2"},
      {"down again after another key went down", "P1 P2 P1 p1 R1 R2 P1"},
      {"a release of a key pressed before we were told", "R1 P1 p1"},
      {"released while another program had the focus", "P1 p1 F P1 p1"},
      {"still held when the focus comes back", "P1 P2 F2 P1 p1 P2 p2"},
      {"the last key forgotten, the one before still down", "P1 P2 F1 P2 p2"},
  };
  for (const auto& c : cases) {
    TKeyState keys;
    std::istringstream steps(c.Steps);
    for (std::string step; steps >> step;) {
      const std::uint32_t key = step.size() > 1 ? static_cast<std::uint32_t>(step[1] - '0') : 0;
      if (step[0] == 'P' || step[0] == 'p') {
        EXPECT_EQ(keys.Press(key), step[0] == 'P') << c.Name << ": " << step;
      } else if (step[0] == 'R') {
        keys.Release(key);
      } else {
        const std::string down = step.substr(1);
        keys.ForgetReleased(
            [&](std::uint32_t k) { return down.find(static_cast<char>('0' + k)) != std::string::npos; });
      }
    }
  }
}

using MessageDlgArguments = ScriptedTest;

TEST_F(MessageDlgArguments, RejectsBadArgumentsWithoutShowingABox) {
  EXPECT_THROW(MessageDlg("?", mtConfirmation, {}, 0), std::invalid_argument);
  EXPECT_THROW(MessageDlg("\xff", mtConfirmation, {mbYes, mbNo}, 0), std::invalid_argument);
  EXPECT_THROW(MessageDlg("?", mtConfirmation, {mbYes, mbNo}, -1), std::invalid_argument);
  EXPECT_TRUE(scripted::Asked().empty());
}

TEST_F(MessageDlgArguments, DismissingGivesCancelWhenTheBoxHasIt) {
  scripted::QueueAnswer(scripted::kDismiss);
  EXPECT_EQ(MessageDlg("?", mtWarning, {mbYes, mbNo, mbCancel}, 0), mrCancel);
  EXPECT_EQ((std::pair{scripted::Asked().at(0).Title, scripted::Asked().at(0).Icon}),
            (std::pair{std::string("Warning"), TBoxIcon::Warning}));
}

using MessageBoxes = ScriptedTest;

// The boxes the program shows pin their own looks (a question's, an error's,
// a dismissed warning's); here no two types may look alike, the titles are
// the platform's standard English ones, and a type outside the four shows
// nothing.
TEST_F(MessageBoxes, NoTwoTypesLookAlikeAndAnUnknownTypeShowsNothing) {
  std::set<std::string> titles;
  std::set<TBoxIcon> icons;
  for (TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation}) {
    scripted::QueueAnswer(mrOk);
    MessageDlg("?", type, {mbOK}, 0);
    titles.insert(scripted::Asked().back().Title);
    icons.insert(scripted::Asked().back().Icon);
  }
  EXPECT_EQ(titles, (std::set<std::string>{"Confirmation", "Error", "Information", "Warning"}));
  EXPECT_EQ(icons.size(), 4u);

  const std::size_t shown = scripted::Asked().size();
  EXPECT_THROW(MessageDlg("?", static_cast<TMsgDlgType>(mtConfirmation + 1), {mbOK}, 0), std::invalid_argument);
  EXPECT_EQ(scripted::Asked().size(), shown);
  EXPECT_EQ(Application->ModalLevel(), 0);
}

// What a handler throws when a native button is pressed goes on standard
// error and into an error box; the program goes on.
using HandlerExceptions = ScriptedTest;

TEST_F(HandlerExceptions, AreReportedOnStandardErrorAndInAnErrorBox) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string line;     // on standard error
    std::string message;  // in the box
  };
  const Case cases[] = {
      {"Standard", [] { throw std::runtime_error("boom"); }, "fibreid: boom\n", "boom"},
      {"NotStandard", [] { throw 42; }, "fibreid: unknown exception\n", "unknown exception"},
      {"NotUtf8", [] { throw std::logic_error("bad \xff"); }, "fibreid: bad \xff\n", "bad \uFFFD"},
  };
  Application->Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted::Reset();
    TButton button(nullptr);
    int presses = 0;
    button.OnClick = [&](TObject*) {
      if (++presses == 1) c.fault();
    };
    scripted::QueueAnswer(mrOk);
    scripted::Press(button);
    EXPECT_EQ(scripted::Reported(), std::vector<std::string>{c.line});
    ASSERT_EQ(scripted::Asked().size(), 1u);
    const TMessageBox& box = scripted::Asked()[0];
    EXPECT_EQ(box.Message, c.message);
    EXPECT_EQ((std::pair{box.Title, box.Icon}), (std::pair{std::string("Error"), TBoxIcon::Error}));
    ASSERT_EQ(box.Buttons.size(), 1u);
    EXPECT_EQ(box.Buttons[0].Result, mrOk);
    EXPECT_EQ(Application->ModalLevel(), 0);
    scripted::Press(button);  // the handler still runs afterwards
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(scripted::Reported().size(), 1u);
  }
}

TEST_F(HandlerExceptions, StillGoToStandardErrorWhenTheBoxFails) {
  Application->Initialize();
  TButton button(nullptr);
  button.OnClick = [](TObject*) { throw std::runtime_error("boom"); };
  scripted::Press(button);  // no answer queued: the box throws
  EXPECT_EQ(scripted::Reported(), std::vector<std::string>{"fibreid: boom\n"});
  EXPECT_EQ(scripted::Asked().size(), 1u);
  EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST_F(HandlerExceptions, GoOnlyToStandardErrorBeforeTheWindowSystemIsThere) {
  TButton button(nullptr);
  button.OnClick = [](TObject*) { throw std::runtime_error("boom"); };
  scripted::Press(button);
  EXPECT_EQ(scripted::Reported(), std::vector<std::string>{"fibreid: boom\n"});
  EXPECT_TRUE(scripted::Asked().empty());
}

// The resolution change comes from a native callback as a click does, and
// runs in the same guard: a change that throws is reported, the window
// keeps the resolution it had, and the program goes on.
using NativeCallbacks = MainWindowTest;

TEST_F(NativeCallbacks, AResolutionChangeThatThrowsIsReportedAndTheProgramGoesOn) {
  Application->Initialize();
  ResolutionChanged(*Form1, 144, false);
  for (const int bad : {0, -96}) {
    scripted::QueueAnswer(mrOk);
    ResolutionChanged(*Form1, bad, true);
  }
  const std::string line = "fibreid: a screen resolution must be positive\n";
  EXPECT_EQ(scripted::Reported(), (std::vector<std::string>{line, line}));
  ASSERT_EQ(scripted::Asked().size(), 2u);
  EXPECT_EQ(scripted::Asked()[0].Message, "a screen resolution must be positive");
  EXPECT_EQ(scripted::Asked()[0].Icon, TBoxIcon::Error);
  EXPECT_EQ(Form1->PixelsPerInch(), 144);
  EXPECT_EQ(Application->ModalLevel(), 0);

  ResolutionChanged(*Form1, 192, false);
  EXPECT_EQ(Form1->Button1->Native()->Width, 262);
  Answer({mrYes, mrNo});
  scripted::Press(*Form1->Button1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"1. Хлопок"});
  EXPECT_EQ(scripted::Reported().size(), 2u);
}

// A window built by hand, as a program may misuse it: a list and two
// buttons, not shown until a case needs the native windows.
class Misuse : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    Form = new TForm(Application);
    Form->SetName("Form");
    List = new TListBox(Form);
    List->SetName("List");
    List->SetParent(Form);
    Button1 = new TButton(Form);
    Button1->SetName("Button1");
    Button1->SetParent(Form);
    Button2 = new TButton(Form);
    Button2->SetName("Button2");
    Button2->SetParent(Form);
  }

  // What a refused call must leave as it was.
  using Snapshot = std::vector<std::tuple<std::string, TControl*, int, int, int, std::string>>;
  Snapshot Take() const {
    Snapshot s;
    s.emplace_back(Form->Name(), Form->Parent(), Form->TabOrder(), Form->Width(), 0, Form->Caption());
    for (TControl* c : Form->Controls()) s.emplace_back(c->Name(), c->Parent(), c->TabOrder(), c->Width(), 0, "");
    std::get<4>(s[1]) = List->ItemHeight();
    std::get<5>(s[2]) = Button1->Caption();
    return s;
  }

 public:  // for the cases' lambdas
  TForm* Form = nullptr;
  TListBox* List = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
};

TEST_F(Misuse, IsRefusedWithAnExceptionThatSaysWhyAndChangesNothing) {
  const struct {
    const char* name;
    bool shown;  // the native windows exist
    std::function<void(Misuse&)> misuse;
    std::string text;
  } cases[] = {
      {"a control as its own parent", false, [](Misuse& w) { w.Button1->SetParent(w.Button1); },
       "a control cannot be its own parent"},
      {"a parent below the control", false, [](Misuse& w) { w.Form->SetParent(w.Button1); },
       "a control cannot be its own parent"},
      {"a new parent once the window exists", true, [](Misuse& w) { w.Button1->SetParent(w.Button2); },
       "cannot move a control whose window exists"},
      {"the name of a component of the same owner", false, [](Misuse& w) { w.Button2->SetName("Button1"); },
       "a component named 'Button1' already exists"},
      {"a negative tab order", false, [](Misuse& w) { w.Button1->SetTabOrder(-1); },
       "a tab order must not be negative"},
      {"a negative width", false, [](Misuse& w) { w.List->SetBounds(0, 0, -1, 10); },
       "a control's width and height must not be negative"},
      {"a negative client height", true, [](Misuse& w) { w.Form->SetClientHeight(-279); },
       "a control's width and height must not be negative"},
      {"a negative item height", false, [](Misuse& w) { w.List->SetItemHeight(-1); },
       "an item height must not be negative"},
      {"an item height once the list exists", true, [](Misuse& w) { w.List->SetItemHeight(20); },
       "the item height is fixed once the list exists"},
      {"a button's caption not in UTF-8", true, [](Misuse& w) { w.Button1->SetCaption("\xff"); },
       "a caption must be valid UTF-8"},
      {"a window's caption not in UTF-8", false, [](Misuse& w) { w.Form->SetCaption("\xc0\xaf"); },
       "a caption must be valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shown) Form->Show();
    const Snapshot before = Take();
    try {
      c.misuse(*this);
      ADD_FAILURE() << "accepted";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
    EXPECT_EQ(Take(), before);
  }
}

TEST_F(Misuse, TabOrderTiesKeepTheOrderOfParenting) {
  // Enough controls that a sort which is not stable would mix them up.
  std::vector<TControl*> expected[3];
  for (int i = 0; i < 30; ++i) {
    auto* b = new TButton(Form);
    b->SetParent(Form);
    b->SetTabOrder(3 - i % 3);  // 3, 2, 1, 3, 2, 1, ...
    expected[2 - i % 3].push_back(b);
  }
  List->SetTabOrder(1);
  Button1->SetTabOrder(1);
  Button2->SetTabOrder(0);
  // At 1, List and Button1 tie with the first ten new ones, and were
  // parented before them.
  std::vector<TControl*> order{Button2, List, Button1};
  for (const auto& tied : expected) order.insert(order.end(), tied.begin(), tied.end());
  EXPECT_EQ(Form->TabList(), order);
  Form->Show();
  EXPECT_EQ(scripted::Focused(), Button2);
}

TEST_F(Misuse, LinesAddedBeforeTheListExistsAreShownInOrder) {
  List->Items->Add("1. Хлопок");
  List->Items->Add("2. Шерсть");
  EXPECT_FALSE(List->HandleAllocated());
  Form->Show();
  List->Items->Add("1. Хлопок");
  EXPECT_EQ(List->Native()->Lines, (std::vector<std::string>{"1. Хлопок", "2. Шерсть", "1. Хлопок"}));
}

// The program's CreateForm cannot go on without its window: what it could
// not read goes on standard error and the program ends with a failure.
using CreateFormDeathTest = ScriptedTest;

TEST_F(CreateFormDeathTest, ADescriptionItCannotReadIsReportedAndEndsTheProgram) {
  scripted::SetResource("TFORM1", {'T', 'P', 'F', '1'});
  EXPECT_EXIT(
      {
        // This backend keeps standard error as lines: the ending program
        // writes them out for the check.
        std::atexit([] {
          for (const std::string& line : scripted::Reported()) std::fputs(line.c_str(), stderr);
        });
        Application->CreateForm(Form1);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "fibreid: TFORM1: not a window description");
}

using MainWindow = MainWindowTest;

TEST_F(MainWindow, ShowsEverythingAndFocusesTheListFirst) {
  EXPECT_TRUE(Form1->Visible());
  EXPECT_EQ(Form1->Native()->Text, "Form1");
  EXPECT_EQ(Form1->Button1->Native()->Text, "Распознать");
  EXPECT_EQ(Shown(*Form1->ListBox1), Shipped("ListBox1"));
  EXPECT_EQ(Shown(*Form1->Button1), Shipped("Button1"));
  EXPECT_EQ(scripted::Focused(), Form1->ListBox1);
  EXPECT_EQ(Form1->TabList(), (std::vector<TControl*>{Form1->ListBox1, Form1->Button1}));
}

// What a screen reader is told: the list's name from the description, and a
// line appended only once there is a window on the screen to append it to.
TEST_F(ScriptedTest, TheListIsNamedForItsUserAndAnnouncesLinesOnceTheWindowShows) {
  TForm1 form(nullptr);
  form.LoadFromResource(TForm1::Published);
  form.HandleNeeded();
  EXPECT_EQ(form.ListBox1->Native()->AccessibleName, "Распознанные волокна");
  EXPECT_EQ(form.ListBox1->Name(), "ListBox1");
  form.ListBox1->Items->Add("1. Хлопок");
  EXPECT_TRUE(form.Native()->Announced.empty());
  form.Show();
  form.ListBox1->Items->Add("2. Шерсть");
  EXPECT_EQ(form.Native()->Announced, std::vector<std::string>{"2. Шерсть"});
  EXPECT_EQ(form.ListBox1->Native()->Lines, (std::vector<std::string>{"1. Хлопок", "2. Шерсть"}));
}

// Text for the screen reader is checked as UTF-8 where it comes in: a line
// as the list gets it, an announcement as a control or the window is given
// it. Refused there, it is neither shown nor said.
TEST_F(ScriptedTest, TextNotInUtf8IsRefusedWhereItComesInAndNeverSaid) {
  TForm1 form(nullptr);
  form.LoadFromResource(TForm1::Published);
  form.Show();
  const struct {
    const char* name;
    std::function<void()> give;
    std::string text;
  } cases[] = {
      {"a line", [&] { form.ListBox1->Items->Add("1. \xd0"); }, "TStrings::Add: text is not valid UTF-8"},
      {"a control's announcement", [&] { form.Button1->Announce("\xc0\xaf"); }, "an announcement must be valid UTF-8"},
      {"the window's announcement", [&] { form.Announce("\xed\xa0\x80"); }, "an announcement must be valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.give();
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
  EXPECT_TRUE(form.ListBox1->Native()->Lines.empty());
  EXPECT_TRUE(form.Native()->Announced.empty());
}

TEST_F(MainWindow, ResizingTheWindowLeavesTheControlsAlone) {
  const Bounds list = Shown(*Form1->ListBox1), button = Shown(*Form1->Button1);
  Form1->SetBounds(Form1->Left(), Form1->Top(), 40, 30);
  EXPECT_EQ(Form1->Native()->Width, 40);
  EXPECT_EQ(Shown(*Form1->ListBox1), list);
  EXPECT_EQ(Shown(*Form1->Button1), button);
}

TEST_F(MainWindow, CannotBeClosedWhileABoxIsOpen) {
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_TRUE(Form1->CloseQuery());
  {
    TModalScope modal;
    EXPECT_EQ(modal.Owner(), Form1);
    EXPECT_FALSE(Form1->CloseQuery());
    Form1->Close();
    EXPECT_TRUE(Form1->Visible());
    EXPECT_FALSE(scripted::Terminated());
  }
  // Closing the main window ends the program; another window only hides.
  TForm second(Application);
  second.Show();
  second.Close();
  EXPECT_FALSE(second.Visible());
  EXPECT_FALSE(scripted::Terminated());
  Form1->Close();
  EXPECT_TRUE(scripted::Terminated());
}

}  // namespace
