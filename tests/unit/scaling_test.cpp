#include "fixture.h"

#include <array>
#include <climits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(MulDivRound, RoundsHalvesAwayFromZeroAndSaturates) {
  const std::tuple<int, int, int, int> cases[] = {
      {177, 120, 96, 221},  // 221.25
      {10, 120, 96, 13},    // 12.5: a half goes up
      {-10, 120, 96, -13},  // and down, away from zero
      {157, 144, 96, 236},  // 235.5
      {131, 144, 96, 197},  // 196.5
      {279, 120, 96, 349},  // 348.75
      {1, 1, 3, 0},         // 0.33
      {2, 1, 3, 1},         // 0.67
      {-2, 1, 3, -1},       // -0.67
      {0, 192, 96, 0},      //
      {320, 96, 96, 320},   // the description's own resolution changes nothing
      {INT_MAX, 192, 96, INT_MAX},
      {INT_MIN, 192, 96, INT_MIN},
      {INT_MAX, 96, 192, INT_MAX / 2 + 1},  // no overflow on the way
  };
  for (const auto& [value, numerator, denominator, expected] : cases)
    EXPECT_EQ(MulDivRound(value, numerator, denominator), expected)
        << value << " * " << numerator << " / " << denominator;
  EXPECT_THROW(MulDivRound(1, 1, 0), std::invalid_argument);
  EXPECT_THROW(MulDivRound(1, 1, -96), std::invalid_argument);
}

// A small window of these tests' own, with a list and a button, not the
// window the program ships: its bounds shown at one resolution, and what the
// button's SetBounds(-10, 1, 2, 3) and the window's SetClientWidth(100)
// become there; worked out by hand, halves away from zero.
struct Resolution {
  int Ppi;
  Bounds Window, List, Button;
  Bounds LaterButton;
  int LaterClientWidth;
};

void PrintTo(const Resolution& r, std::ostream* os) { *os << r.Ppi << " dpi"; }

const Resolution kResolutions[] = {
    {96, {30, 21, 250, 190}, {7, 5, 101, 83}, {13, 150, 75, 25}, {-10, 1, 2, 3}, 100},
    {120, {38, 26, 313, 238}, {9, 6, 126, 104}, {16, 188, 94, 31}, {-13, 1, 3, 4}, 125},
    {144, {45, 32, 375, 285}, {11, 8, 152, 125}, {20, 225, 113, 38}, {-15, 2, 3, 5}, 150},
    {192, {60, 42, 500, 380}, {14, 10, 202, 166}, {26, 300, 150, 50}, {-20, 2, 4, 6}, 200},
};
const Bounds kStored[] = {kResolutions[0].Window, kResolutions[0].List, kResolutions[0].Button};

std::array<Bounds, 3> Expected(const Resolution& r) { return {r.Window, r.List, r.Button}; }

// The window of kStored, opened on the test's screen.
class SmallWindowTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    FWindow = std::make_unique<TForm>(nullptr);
    Window = FWindow.get();
    List = new TListBox(Window);
    Button = new TButton(Window);
    const auto place = [](TControl& c, const Bounds& b) { c.SetBounds(b[0], b[1], b[2], b[3]); };
    place(*Window, kStored[0]);
    place(*List, kStored[1]);
    place(*Button, kStored[2]);
    List->SetParent(Window);
    Button->SetParent(Window);
    Window->Show();
  }
  void TearDown() override {
    FWindow.reset();
    ScriptedTest::TearDown();
  }

  std::array<Bounds, 3> ShownWindow() const { return {Shown(*Window), Shown(*List), Shown(*Button)}; }
  std::array<Bounds, 3> StoredWindow() const { return {Stored(*Window), Stored(*List), Stored(*Button)}; }
  std::array<int, 3> Rescaled() const {
    return {Window->Native()->Rescaled, List->Native()->Rescaled, Button->Native()->Rescaled};
  }

  TForm* Window = nullptr;
  TListBox* List = nullptr;
  TButton* Button = nullptr;

 private:
  std::unique_ptr<TForm> FWindow;
};

class ScaledWindow : public SmallWindowTest, public ::testing::WithParamInterface<Resolution> {
 protected:
  int ScreenPpi() const override { return GetParam().Ppi; }
};

TEST_P(ScaledWindow, ShowsItsBoundsScaledAndKeepsTheirUnits) {
  EXPECT_EQ(Window->PixelsPerInch(), GetParam().Ppi);
  EXPECT_EQ(Button->PixelsPerInch(), GetParam().Ppi);
  EXPECT_EQ(ShownWindow(), Expected(GetParam()));
  EXPECT_EQ(StoredWindow(), std::to_array(kStored));
  EXPECT_EQ(Window->ClientWidth(), kStored[0][2]);
  EXPECT_EQ(Window->ClientHeight(), kStored[0][3]);
}

TEST_P(ScaledWindow, BoundsSetLaterAreInTheSameUnits) {
  Button->SetBounds(-10, 1, 2, 3);
  EXPECT_EQ(Stored(*Button), (Bounds{-10, 1, 2, 3}));
  EXPECT_EQ(Shown(*Button), GetParam().LaterButton);
  Window->SetClientWidth(100);
  EXPECT_EQ(Window->Native()->Width, GetParam().LaterClientWidth);
  EXPECT_EQ(Window->Width(), 100);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledWindow, ::testing::ValuesIn(kResolutions),
                         [](const auto& screen) { return std::to_string(screen.param.Ppi) + "dpi"; });

// A window opened at one resolution whose screen changes to another: every
// pair, so that every build scales up and down, with the window placed by
// the system and without. The pair holds copies of the table's rows.
struct Change {
  Resolution From, To;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.From.Ppi << " -> " << c.To.Ppi << " dpi"; }

std::vector<Change> EveryChange() {
  std::vector<Change> changes;
  for (const Resolution& from : kResolutions)
    for (const Resolution& to : kResolutions)
      if (from.Ppi != to.Ppi) changes.push_back({from, to});
  return changes;
}

class ChangedResolution : public SmallWindowTest, public ::testing::WithParamInterface<Change> {
 protected:
  int ScreenPpi() const override { return GetParam().From.Ppi; }
};

TEST_P(ChangedResolution, ScalesTheWindowAndItsControlsFromTheirBounds) {
  const auto& [from, to] = GetParam();
  ResolutionChanged(*Window, to.Ppi, false);
  EXPECT_EQ(Window->PixelsPerInch(), to.Ppi);
  EXPECT_EQ(List->PixelsPerInch(), to.Ppi);
  EXPECT_EQ(ShownWindow(), Expected(to));
  EXPECT_EQ(StoredWindow(), std::to_array(kStored));
  // And back: nothing is lost to rounding on the way.
  ResolutionChanged(*Window, from.Ppi, false);
  EXPECT_EQ(ShownWindow(), Expected(from));
  EXPECT_TRUE(scripted::Reported().empty());
}

TEST_P(ChangedResolution, AWindowTheSystemHasPlacedKeepsItsRectangle) {
  const auto& [from, to] = GetParam();
  ResolutionChanged(*Window, to.Ppi, true);
  EXPECT_EQ(Window->PixelsPerInch(), to.Ppi);
  EXPECT_EQ(ShownWindow(), (std::array{from.Window, to.List, to.Button}));
  EXPECT_EQ(StoredWindow(), std::to_array(kStored));
  // A later change that the system did not place sizes the window again.
  ResolutionChanged(*Window, from.Ppi, false);
  EXPECT_EQ(ShownWindow(), Expected(from));
}

INSTANTIATE_TEST_SUITE_P(Screens, ChangedResolution, ::testing::ValuesIn(EveryChange()), [](const auto& change) {
  return std::to_string(change.param.From.Ppi) + "to" + std::to_string(change.param.To.Ppi) + "dpi";
});

TEST(ScaleToScreen, ScalesByTheResolutionAndALargerFontRoundingOnce) {
  const std::tuple<int, int, TFontScale, int> cases[] = {
      {320, 96, {11, 10}, 352},
      {279, 96, {11, 10}, 307},                   // 306.9
      {279, 96, {11 * 1024, 10 * 1024}, 307},     // in Pango's units
      {279, 144, {16, 10}, 670},                  // 669.6
      {-10, 96, {13, 10}, -13},                   // a negative length too
      {1, 144, {13, 10}, 2},                      // 1.95: rounded once, not 1.5 -> 2 -> 2.6 -> 3
      {320, 96, {10, 10}, 320},                   // the layout's own font
      {320, 96, {9, 10}, 320},                    // a smaller one changes nothing,
      {279, 144, {8, 10}, 419},                   // whatever the resolution does
      {INT_MAX, 192, {16, 10}, INT_MAX},          // saturates
      {INT_MIN, INT_MAX, {INT_MAX, 1}, INT_MIN},  // beyond 64 bits on the way too
  };
  for (const auto& [value, ppi, font, expected] : cases)
    EXPECT_EQ(ScaleToScreen(value, ppi, font), expected)
        << value << " at " << ppi << " dpi, font " << font.Size << "/" << font.LayoutSize;
  for (const TFontScale bad : {TFontScale{0, 10}, TFontScale{10, 0}, TFontScale{-11, 10}})
    EXPECT_THROW(ScaleToScreen(1, 96, bad), std::invalid_argument);
}

// The window opened, or shown later, with an interface font other
// than the layout's: what it shows then, and at the same resolution with
// the layout's font. Worked out by hand, halves away from zero.
struct Font {
  int Ppi;
  TFontScale Scale;
  std::array<Bounds, 3> Shown;
  std::array<Bounds, 3> AtLayoutFont;
};

void PrintTo(const Font& f, std::ostream* os) {
  *os << f.Ppi << " dpi, font " << f.Scale.Size << "/" << f.Scale.LayoutSize;
}

const Font kFonts[] = {
    {96, {11, 10}, {{{33, 23, 275, 209}, {8, 6, 111, 91}, {14, 165, 83, 28}}}, Expected(kResolutions[0])},
    {96, {9, 10}, Expected(kResolutions[0]), Expected(kResolutions[0])},
    {144, {16, 10}, {{{72, 50, 600, 456}, {17, 12, 242, 199}, {31, 360, 180, 60}}}, Expected(kResolutions[2])},
};

class FontAtStart : public SmallWindowTest, public ::testing::WithParamInterface<Font> {
 protected:
  int ScreenPpi() const override { return GetParam().Ppi; }
  TFontScale InterfaceFont() const override { return GetParam().Scale; }
};

TEST_P(FontAtStart, ShowsItsBoundsScaledForTheFontAndKeepsTheirUnits) {
  EXPECT_EQ(Button->FontScale(), GetParam().Scale);
  EXPECT_EQ(ShownWindow(), GetParam().Shown);
  EXPECT_EQ(StoredWindow(), std::to_array(kStored));
  // Back to the layout's font while the program runs, and again.
  FontChanged(*Window, {});
  EXPECT_EQ(ShownWindow(), GetParam().AtLayoutFont);
  FontChanged(*Window, GetParam().Scale);
  EXPECT_EQ(ShownWindow(), GetParam().Shown);
  EXPECT_TRUE(scripted::Reported().empty());
}

class FontWhileRunning : public SmallWindowTest, public ::testing::WithParamInterface<Font> {
 protected:
  int ScreenPpi() const override { return GetParam().Ppi; }
};

TEST_P(FontWhileRunning, ScalesTheWindowAndItsControlsFromTheirBounds) {
  EXPECT_EQ(ShownWindow(), GetParam().AtLayoutFont);
  FontChanged(*Window, GetParam().Scale);
  EXPECT_EQ(ShownWindow(), GetParam().Shown);
  EXPECT_EQ(StoredWindow(), std::to_array(kStored));
  // A later resolution change keeps the font's share.
  ResolutionChanged(*Window, GetParam().Ppi * 2, false);
  EXPECT_EQ(Window->Native()->Width, 2 * GetParam().Shown[0][2]);
  EXPECT_TRUE(scripted::Reported().empty());
}

const auto FontName = [](const auto& f) {
  return std::to_string(f.param.Ppi) + "dpi" + std::to_string(f.param.Scale.Size) + "of" +
         std::to_string(f.param.Scale.LayoutSize);
};
INSTANTIATE_TEST_SUITE_P(Fonts, FontAtStart, ::testing::ValuesIn(kFonts), FontName);
INSTANTIATE_TEST_SUITE_P(Fonts, FontWhileRunning, ::testing::ValuesIn(kFonts), FontName);

using FontChange = SmallWindowTest;

TEST_F(FontChange, AFontChangeThatThrowsIsReportedAndTheWindowStaysAsItWas) {
  Application->Initialize();
  FontChanged(*Window, {11, 10});
  scripted::QueueAnswer(mrOk);
  FontChanged(*Window, {0, 10});
  EXPECT_EQ(scripted::Reported(), std::vector<std::string>{"fibreid: a font size must be positive\n"});
  EXPECT_EQ(Window->FontScale(), (TFontScale{11, 10}));
  EXPECT_EQ(ShownWindow(), kFonts[0].Shown);
}

// A backend reports the resolution and the font together, as they are now:
// from the window opened at 96 dpi and the layout's font, a change to these,
// placed by the system or not; what the window then shows, and how often
// the window and each control were shown at a new scale. Metrics that are
// not a screen's are refused with what the program reports: the window keeps
// its resolution, its font and its bounds.
struct MetricsChange {
  const char* Name;
  TScreenMetrics To;
  bool WindowPlaced;
  std::array<Bounds, 3> Shown;
  std::array<int, 3> Rescaled;
  const char* Refused;
};

const MetricsChange kMetricsChanges[] = {
    {"Both", {144, {16, 10}}, false, kFonts[2].Shown, {1, 1, 1}, nullptr},
    // No system places a window for its font: sized again all the same.
    {"BothPlaced", {144, {16, 10}}, true, kFonts[2].Shown, {1, 1, 1}, nullptr},
    {"ResolutionPlaced",
     {144, {}},
     true,
     {kResolutions[0].Window, kResolutions[2].List, kResolutions[2].Button},
     {0, 1, 1},
     nullptr},
    {"Font", {96, {11, 10}}, false, kFonts[0].Shown, {1, 1, 1}, nullptr},
    {"Neither", {96, {}}, false, Expected(kResolutions[0]), {0, 0, 0}, nullptr},
    {"NoLayoutFontSize",
     {144, {10, 0}},
     false,
     Expected(kResolutions[0]),
     {0, 0, 0},
     "fibreid: a font size must be positive\n"},
    {"NoResolution",
     {0, {11, 10}},
     false,
     Expected(kResolutions[0]),
     {0, 0, 0},
     "fibreid: a screen resolution must be positive\n"},
};

void PrintTo(const MetricsChange& c, std::ostream* os) { *os << c.Name; }

class ChangedMetrics : public SmallWindowTest, public ::testing::WithParamInterface<MetricsChange> {};

TEST_P(ChangedMetrics, RescaleTheWindowOnceForBothOrNotAtAll) {
  const MetricsChange& change = GetParam();
  Window->ScreenMetricsChanged(change.To, change.WindowPlaced);
  const TScreenMetrics now = change.Refused != nullptr ? TScreenMetrics{} : change.To;
  EXPECT_EQ(Window->PixelsPerInch(), now.PixelsPerInch);
  EXPECT_EQ(Button->FontScale(), now.Font);
  EXPECT_EQ(ShownWindow(), change.Shown);
  EXPECT_EQ(StoredWindow(), std::to_array(kStored));
  EXPECT_EQ(Rescaled(), change.Rescaled);
  EXPECT_EQ(scripted::Reported(),
            change.Refused != nullptr ? std::vector<std::string>{change.Refused} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Metrics, ChangedMetrics, ::testing::ValuesIn(kMetricsChanges),
                         [](const auto& change) { return std::string(change.param.Name); });

using ScaledList = ScriptedTest;

TEST_F(ScaledList, ItsOwnLineHeightScalesWithTheBounds) {
  scripted::SetScreenPixelsPerInch(144);
  TForm form(nullptr);
  auto* list = new TListBox(&form);
  list->SetItemHeight(15);
  list->SetParent(&form);
  form.Show();
  EXPECT_EQ(list->Native()->ItemHeight, 23);  // 22.5
  ResolutionChanged(form, 192, true);
  EXPECT_EQ(list->Native()->ItemHeight, 30);
  EXPECT_EQ(list->ItemHeight(), 15);
}

}  // namespace
