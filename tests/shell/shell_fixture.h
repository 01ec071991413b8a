/*
 * Gives each test freshly reset shell and video state, and swaps the message boxes for a recorder
 * whose list the test can read afterwards.
 */
#pragma once
// A clean shell on the headless video backend, with every message box recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_video.h"
#include "platform/messagebox.h"
#include "shell/display.h"
#include "shell/shell_state.h"

struct RecordedBox {
  std::string text, caption;
};

// A static inside an inline function is one list for the whole program, even when several test
// files include this header.
inline std::vector<RecordedBox>& RecordedBoxes() {
  static std::vector<RecordedBox> boxes;
  return boxes;
}

// Answers OK whatever buttons are asked for, so no test waits for a click.
inline int RecordBox(const char* text, const char* caption, int) {
  RecordedBoxes().push_back({text, caption});
  return MESSAGE_BOX_RESULT_OK;
}

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ShellStateReset();
    HeadlessVideoReset();
    RecordedBoxes().clear();
    SetMessageBoxBackend(RecordBox);
    DisplaySelectBackend(HeadlessVideoBackend());
  }
  void TearDown() override { SetMessageBoxBackend(nullptr); }

  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const RecordedBox& b : RecordedBoxes()) texts.push_back(b.text);
    return texts;
  }
};
