#include "fixture.h"

#include <array>
#include <climits>
#include <ostream>
#include <stdexcept>
#include <tuple>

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

// Left, top, width, height.
using Bounds = std::array<int, 4>;

struct Resolution {
  int Ppi;
  Bounds Window, List, Button;
};

void PrintTo(const Resolution& r, std::ostream* os) { *os << r.Ppi << " dpi"; }

const Resolution kResolutions[] = {
    {96, {234, 157, 320, 279}, {68, 10, 177, 169}, {90, 213, 131, 44}},
    {120, {293, 196, 400, 349}, {85, 13, 221, 211}, {113, 266, 164, 55}},
    {144, {351, 236, 480, 419}, {102, 15, 266, 254}, {135, 320, 197, 66}},
    {192, {468, 314, 640, 558}, {136, 20, 354, 338}, {180, 426, 262, 88}},
};
const Bounds kDescription[] = {kResolutions[0].Window, kResolutions[0].List, kResolutions[0].Button};

Bounds Shown(const TControl& c) {
  const TNativeControl& n = *c.Native();
  return {n.Left, n.Top, n.Width, n.Height};
}
Bounds Stored(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

std::array<Bounds, 3> ShownWindow() { return {Shown(*Form1), Shown(*Form1->ListBox1), Shown(*Form1->Button1)}; }
std::array<Bounds, 3> StoredWindow() { return {Stored(*Form1), Stored(*Form1->ListBox1), Stored(*Form1->Button1)}; }
std::array<Bounds, 3> Expected(const Resolution& r) { return {r.Window, r.List, r.Button}; }

class ScaledWindow : public MainWindowTest, public ::testing::WithParamInterface<Resolution> {
 protected:
  int ScreenPpi() const override { return GetParam().Ppi; }
};

TEST_P(ScaledWindow, ShowsTheDescriptionScaledAndKeepsItsUnits) {
  EXPECT_EQ(Form1->PixelsPerInch(), GetParam().Ppi);
  EXPECT_EQ(Form1->Button1->PixelsPerInch(), GetParam().Ppi);
  EXPECT_EQ(ShownWindow(), Expected(GetParam()));
  EXPECT_EQ(StoredWindow(), std::to_array(kDescription));
  EXPECT_EQ(Form1->ClientWidth(), 320);
  EXPECT_EQ(Form1->ClientHeight(), 279);
}

TEST_P(ScaledWindow, BoundsSetLaterAreInDescriptionUnitsToo) {
  Form1->Button1->SetBounds(-10, 1, 2, 3);
  EXPECT_EQ(Stored(*Form1->Button1), (Bounds{-10, 1, 2, 3}));
  const int ppi = GetParam().Ppi;
  EXPECT_EQ(Shown(*Form1->Button1), (Bounds{MulDivRound(-10, ppi, 96), MulDivRound(1, ppi, 96), MulDivRound(2, ppi, 96),
                                            MulDivRound(3, ppi, 96)}));
  Form1->SetClientWidth(100);
  EXPECT_EQ(Form1->Native()->Width, MulDivRound(100, ppi, 96));
  EXPECT_EQ(Form1->Width(), 100);
}

TEST_P(ScaledWindow, FollowsEveryChangeOfResolution) {
  for (const Resolution& next : kResolutions) {
    Form1->ScreenResolutionChanged(next.Ppi, false);
    EXPECT_EQ(Form1->PixelsPerInch(), next.Ppi);
    EXPECT_EQ(ShownWindow(), Expected(next)) << GetParam().Ppi << " -> " << next.Ppi;
    EXPECT_EQ(StoredWindow(), std::to_array(kDescription));
  }
}

TEST_P(ScaledWindow, AWindowTheSystemHasPlacedKeepsItsRectangle) {
  const Resolution& next = kResolutions[(&GetParam() - kResolutions + 1) % std::size(kResolutions)];
  const Bounds before = Shown(*Form1);
  Form1->ScreenResolutionChanged(next.Ppi, true);
  EXPECT_EQ(Shown(*Form1), before);
  EXPECT_EQ(Shown(*Form1->ListBox1), next.List);
  EXPECT_EQ(Shown(*Form1->Button1), next.Button);
  EXPECT_THROW(Form1->ScreenResolutionChanged(0, true), std::invalid_argument);
  EXPECT_EQ(Form1->PixelsPerInch(), next.Ppi);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledWindow, ::testing::ValuesIn(kResolutions),
                         [](const auto& screen) { return std::to_string(screen.param.Ppi) + "dpi"; });

TEST(ScaledList, ItsOwnLineHeightScalesWithTheBounds) {
  scripted::Reset();
  scripted::SetScreenPixelsPerInch(144);
  TForm form(nullptr);
  auto* list = new TListBox(&form);
  list->SetItemHeight(15);
  list->SetParent(&form);
  form.Show();
  EXPECT_EQ(list->Native()->ItemHeight, 23);  // 22.5
  form.ScreenResolutionChanged(192, true);
  EXPECT_EQ(list->Native()->ItemHeight, 30);
  EXPECT_EQ(list->ItemHeight(), 15);
  scripted::Reset();
}

}  // namespace
