// Fixtures of the unit tests, on the scripted backend. ScriptedTest starts
// each test with the backend's state forgotten and an application object of
// its own (not initialised, no forms, no main form), and ends it with both
// as they were, so that no test sees what another left behind.
// ScreenTest adds a screen of 96 dots per inch with the layout's own
// interface font unless the test says otherwise, and MainWindowTest the
// main window on it, made as the program makes it (CreateForm) from the
// program's own description and shown; Shipped() is where the tests expect
// that window's controls.
#pragma once

#include "platform/Application.h"
#include "platform/scripted/native.h"
#include "shell/unit1.h"
#include "tests/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string_view>

// Left, top, width, height.
using Bounds = std::array<int, 4>;

inline void PrintTo(const TFontScale& f, std::ostream* os) { *os << "font " << f.Size << "/" << f.LayoutSize; }

// A control's bounds as it keeps them (in the description's units), and as
// its native control shows them.
inline Bounds Stored(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
inline Bounds Shown(const TControl& c) {
  const TNativeControl& n = *c.Native();
  return {n.Left, n.Top, n.Width, n.Height};
}
// The rectangle the shipped window's layout (tests/layout.inc) gives the
// control of that name: for the window, its place and its client size.
inline Bounds Shipped(std::string_view name) {
  const TShippedPlace& p = ShippedPlace(name);
  return {p.Left, p.Top, p.Width, p.Height};
}

// What a backend reports when only the screen's resolution, or only the
// interface font, has changed: the other as the window has it.
inline void ResolutionChanged(TForm& form, int ppi, bool windowPlaced) {
  form.ScreenMetricsChanged({ppi, form.FontScale()}, windowPlaced);
}
inline void FontChanged(TForm& form, TFontScale font) {
  form.ScreenMetricsChanged({form.PixelsPerInch(), font}, false);
}

class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::Reset();
    FSavedForm1 = Form1;
    FSavedApplication = Application;
    FApplication = std::make_unique<TApplication>();
    Application = FApplication.get();
  }
  void TearDown() override {
    EXPECT_EQ(scripted::PendingAnswers(), 0u) << "answers queued but never asked for";
    Application = FSavedApplication;
    FApplication.reset();  // with the forms it owns
    Form1 = FSavedForm1;
    scripted::Reset();
  }

 private:
  TForm1* FSavedForm1 = nullptr;
  TApplication* FSavedApplication = nullptr;
  std::unique_ptr<TApplication> FApplication;
};

// A screen of ScreenPpi() dots per inch with the interface font
// InterfaceFont(): by default 96 and the layout's own.
class ScreenTest : public ScriptedTest {
 protected:
  virtual int ScreenPpi() const { return kDescriptionPixelsPerInch; }
  virtual TFontScale InterfaceFont() const { return {}; }

  void SetUp() override {
    ScriptedTest::SetUp();
    scripted::SetScreenPixelsPerInch(ScreenPpi());
    scripted::SetInterfaceFont(InterfaceFont());
  }
};

class MainWindowTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Application->CreateForm(Form1);
    Form1->Show();
  }

  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < Form1->ListBox1->Items->Count(); ++i) lines.push_back((*Form1->ListBox1->Items)[i]);
    return lines;
  }
  static std::vector<std::string> Questions() {
    std::vector<std::string> asked;
    for (const TMessageBox& box : scripted::Asked()) asked.push_back(box.Message);
    return asked;
  }
  static void Answer(std::initializer_list<TModalResult> answers) {
    for (TModalResult a : answers) scripted::QueueAnswer(a);
  }
};
