// A fresh main window read from the program's own description, on the
// scripted backend, for each test.
#pragma once

#include "platform/scripted/native.h"
#include "shell/unit1.h"

#include <gtest/gtest.h>

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::Reset();
    Form1 = new TForm1(nullptr);
    Form1->LoadFromResource(TForm1::Published);
    Form1->Show();
  }
  void TearDown() override {
    EXPECT_EQ(scripted::PendingAnswers(), 0u) << "answers queued but never asked for";
    delete Form1;
    Form1 = nullptr;
    scripted::Reset();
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
