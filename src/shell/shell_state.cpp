#include "shell/shell_state.h"

ShellState shellState;

// Field by field: the launcher's pictures are large and are redrawn before use.
void ShellStateReset() {
  ShellState& s = shellState;
  s.settings = DisplaySettings{};
  s.display = DisplayState{};
  s.launcher.dialog = Dialog{};
  s.launcher.result = 0;
  s.limits = RunLimits{};
  s.bench = BenchRecord{};
  s.soak = SoakRecord{};
  s.closePosted = 0;
  s.quitPosted = 0;
  s.quitCode = 0;
  s.fatalError = 0;
  s.interrupted = 0;
  s.signalsTaken = 0;
  s.captureFolder = CaptureFolderState{};
  s.watch = WatchRecord{};
  for (auto& path : s.abandonOnSignal) path[0] = 0;
}
