// Fixtures of the unit tests, on the scripted backend. ScriptedTest starts
// each test with the backend's state forgotten and an application object of
// its own (not initialised, no forms, no main form), and ends it with both
// as they were, so that no test sees what another left behind.
// MainWindowTest adds the main window made as the program makes it
// (CreateForm) from the program's own description, shown on a screen of 96
// dots per inch with the layout's own interface font unless the test says
// otherwise.
#pragma once

#include "platform/Application.h"
#include "platform/scripted/native.h"
#include "shell/unit1.h"

#include <gtest/gtest.h>

#include <memory>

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

class MainWindowTest : public ScriptedTest {
 protected:
  virtual int ScreenPpi() const { return kDescriptionPixelsPerInch; }
  virtual TFontScale InterfaceFont() const { return {}; }

  void SetUp() override {
    ScriptedTest::SetUp();
    scripted::SetScreenPixelsPerInch(ScreenPpi());
    scripted::SetInterfaceFont(InterfaceFont());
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
