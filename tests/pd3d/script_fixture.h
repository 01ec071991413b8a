#pragma once
// The engine with the script engine on top, as the show runs them: frames of
// a given size, the P3D commands installed, fatal reports recorded instead of
// shown.

#include <fstream>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "pd3d_fixture.h"
#include "script/p3d_commands.h"
#include "script/script.h"
#include "script/script_state.h"

class ScriptFixture : public Pd3dFixture {
 protected:
  static inline std::vector<std::string>* reports = nullptr;
  static void RecordReport(const char* message) { reports->emplace_back(message ? message : ""); }

  std::vector<std::string> seen;  // the fatal reports, in order
  FatalExitHandler previous = nullptr;
  uint32_t* frame = nullptr;  // frame buffer 1, where "global" is drawn
  int width = 0, height = 0;
  bool started = false;

  void StartScript(int w, int h) {
    width = w;
    height = h;
    StartEngine(w, h);
    reports = &seen;
    previous = SetFatalExitHandler(RecordReport);
    started = true;
    ScriptHooksReset();
    P3dRegistryReset();
    RegisterP3dCommands();
    SetScriptFrameSize(w, h);
    frame = static_cast<uint32_t*>(pmalloc(w * h * 4));
    uint32_t* spare = static_cast<uint32_t*>(pmalloc(w * h * 4));
    ASSERT_EQ(ScriptEngineInit(frame, spare), 1);
  }

  void TearDown() override {
    if (started) {
      SetFatalExitHandler(previous);
      ScriptHooksReset();
      ScriptStateReset();
      reports = nullptr;
    }
    Pd3dFixture::TearDown();
  }

  // Runs the commands as the start-up run does (everything before the first time stamp).
  void Run(const std::string& commands) {
    std::ofstream("test.scr") << commands << "\n";
    ASSERT_EQ(LoadScript("test.scr"), 1);
    for (int i = 0; i < 100 && !RunTo() && !ScriptTerminated(); ++i) {
    }
  }

  bool Reported(const std::string& text) const {
    for (const std::string& r : seen)
      if (r.find("[" + text + "]") != std::string::npos) return true;
    return false;
  }

  // Frame buffer 1 filled with background, then "global" drawn into it.
  void DrawOver(uint32_t background) {
    for (int i = 0; i < width * height; ++i) frame[i] = background;
    DrawFrame();
  }
};
