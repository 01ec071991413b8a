#pragma once
// A clean script engine in a temporary directory: heap, file layer, frame
// buffers, reports captured.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_state.h"

class ScriptTest : public ::testing::Test {
 protected:
  static constexpr int32_t WIDTH = 32;
  static constexpr int32_t HEIGHT = 24;

  void SetUp() override;
  void TearDown() override;

  // A fresh heap and script engine (the hooks stay).
  void Restart();
  // Writes a file into the test directory.
  void WriteFile(const std::string& name, const std::string& contents);
  // Writes "test.scr" and loads it; returns LoadScript's result.
  int Load(const std::string& text);
  // One fixed step of the main loop: universes, RunTo until it waits, clock.
  void Step();
  // Runs fixed steps until the script clock reaches seconds.
  void RunUntil(float seconds);
  // The start-up run: RunTo until it waits.
  void StartUp();

  // The script exception messages (the text between the brackets).
  std::vector<std::string> Exceptions() const;

  std::vector<std::string> reports;  // every FatalExit text
  int32_t stepPosition = 0;
  float baseTime = 0.0f;

 private:
  std::string directory_;
  std::string previousDirectory_;
  void (*previousHandler_)(const char*) = nullptr;
};

// Records which commands a test handler saw, by name and argument list.
std::vector<std::string>& CommandLog();
// A handler that logs "Name(arg,arg)" using the current command.
struct CommandArguments;
void LogCommand(const CommandArguments& args);
