// Fixtures of the unit tests, on the scripted backend. ScriptedTest starts
// and ends each test with the backend's state forgotten and the program's
// global Form1 as it was; MainWindowTest adds a fresh main window read from
// the program's own description, shown on a screen of 96 dots per inch
// unless the test says otherwise.
#pragma once

#include "platform/scripted/native.h"
#include "shell/unit1.h"

#include <gtest/gtest.h>

class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::Reset();
    FSavedForm1 = Form1;
  }
  void TearDown() override {
    EXPECT_EQ(scripted::PendingAnswers(), 0u) << "answers queued but never asked for";
    Form1 = FSavedForm1;
    scripted::Reset();
  }

 private:
  TForm1* FSavedForm1 = nullptr;
};

class MainWindowTest : public ScriptedTest {
 protected:
  virtual int ScreenPpi() const { return kDescriptionPixelsPerInch; }

  void SetUp() override {
    ScriptedTest::SetUp();
    scripted::SetScreenPixelsPerInch(ScreenPpi());
    Form1 = new TForm1(nullptr);
    Form1->LoadFromResource(TForm1::Published);
    Form1->Show();
  }
  void TearDown() override {
    delete Form1;
    ScriptedTest::TearDown();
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
