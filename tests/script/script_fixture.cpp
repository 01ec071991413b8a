/*
 * Gives each test a private temporary directory as its working directory, a fresh heap and a fresh
 * script engine, and collects what the fatal exit handler receives. SetUp installs the handler and
 * calls Restart; a test then loads script text, runs it with StartUp or Step, and reads the
 * messages back through Exceptions. Reports pile up until the test clears them.
 */
#include "script_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "script/command.h"
#include "script/script.h"

namespace {

std::vector<std::string>* activeReports = nullptr;

void RecordReport(const char* message) {
  // The handler is a plain function without a context argument, so this pointer leads it to the
  // running fixture's list.
  if (activeReports) activeReports->emplace_back(message ? message : "");
}

}  // namespace

std::vector<std::string>& CommandLog() {
  static std::vector<std::string> log;
  return log;
}

void LogCommand(const CommandArguments& args) {
  std::string entry = scriptState.command.name;
  entry += "(";
  for (int32_t i = 0; i < args.count; ++i) entry += (i ? "," : "") + std::string(args.text[i]);
  CommandLog().push_back(entry + ")");
}

void ScriptTest::SetUp() {
  char templ[] = "/tmp/velmora_script_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  directory_ = templ;
  previousDirectory_ = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  FileLayerReset();
  activeReports = &reports;
  previousHandler_ = SetFatalExitHandler(RecordReport);
  ScriptHooksReset();
  CommandLog().clear();
  Restart();
}

void ScriptTest::Restart() {
  StackHeapReset();
  testing::internal::CaptureStdout();
  StackHeapInit(STACK_HEAP_SIZE);
  testing::internal::GetCapturedStdout();
  SetScriptFrameSize(WIDTH, HEIGHT);
  // These two frames and the global universe's depth buffer are the three blocks a fresh engine
  // holds.
  auto* frame1 = static_cast<uint32_t*>(pmalloc(WIDTH * HEIGHT * 4));
  auto* frame2 = static_cast<uint32_t*>(pmalloc(WIDTH * HEIGHT * 4));
  ASSERT_EQ(ScriptEngineInit(frame1, frame2), 1);
}

void ScriptTest::TearDown() {
  SetFatalExitHandler(previousHandler_);
  activeReports = nullptr;
  FileLayerReset();
  ScriptHooksReset();
  ScriptStateReset();
  chdir(previousDirectory_.c_str());
  std::filesystem::remove_all(directory_);
}

void ScriptTest::WriteFile(const std::string& name, const std::string& contents) {
  std::ofstream out(name, std::ios::binary);
  out << contents;
}

int ScriptTest::Load(const std::string& text) {
  WriteFile("test.scr", text);
  return LoadScript("test.scr");
}

void ScriptTest::Step() {
  StepUniverses();
  // The factor below is 1/1048576, so 20971 units are about 0.02 s and fifty steps come to about
  // one second.
  stepPosition += 20971;
  while (RunTo() != 1) {
  }
  SetScriptTime(static_cast<float>(baseTime + stepPosition * 9.5367431640625e-07));
}

void ScriptTest::RunUntil(float seconds) {
  while (ScriptTime() < seconds) Step();
}

void ScriptTest::StartUp() {
  while (RunTo() != 1) {
  }
  // Later steps count from here, so the clock continues from where the start-up run left it.
  baseTime = ScriptTime();
  stepPosition = 0;
}

std::vector<std::string> ScriptTest::Exceptions() const {
  std::vector<std::string> out;
  const std::string head = "** SCRIPT EXCEPTION **\nException: [";
  for (const std::string& r : reports) {
    if (r.rfind(head, 0) != 0) continue;
    // Searched from the end, so the same words inside a message would not cut it short.
    size_t end = r.rfind("] at relative time=");
    out.push_back(r.substr(head.size(), end - head.size()));
  }
  return out;
}
