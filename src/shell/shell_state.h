#pragma once
// The shell's process-wide state: the display settings chosen in the launcher
// dialog (or on the command line), the output window and its presentation
// surface, and the messages posted to the main loop.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/dialog.h"
#include "platform/file_watch.h"
#include "platform/offline/ffmpeg_pipe.h"
#include "platform/video.h"
#include "shell/capture_folder.h"
#include "shell/sheet_mode.h"

struct DisplaySettings {
  int32_t screenWidth = 320;
  int32_t screenHeight = 240;
  int32_t screenBpp = 32;  // 16 or 32 asked for; 15, 16 or 32 once the display is set up
  int32_t windowed = 1;
};

// The output window and its surfaces.
struct DisplayState {
  const VideoBackend* backend = nullptr;
  int32_t windowOpen = 0;
  int32_t deviceOpen = 0;  // drawing device and surfaces exist
  VideoRect clientRect{0, 0, 0, 0};
  const uint32_t* lastPresented = nullptr;
  int32_t activated = 0;  // set by the first activation, never cleared
  int32_t vsync = 1;      // present on the display's vertical sync (--vsync off: at once)
  // Conversion parameters of ConvertPixels.
  int32_t convertWidth = 0, convertHeight = 0, convertBpp = 32;
};

constexpr int32_t ICON_SIZE = 32;
constexpr int32_t LAUNCHER_BITMAP_MAX_WIDTH = 256, LAUNCHER_BITMAP_MAX_HEIGHT = 128;
constexpr int32_t LAUNCHER_CANVAS_PIXELS = 640 * 400;

// The launcher dialog and the pictures it and the output window show.
struct LauncherState {
  Dialog dialog;
  int32_t result = 0;  // 0 while the dialog is open, 1 START, 2 Cancel
  uint32_t bitmap[LAUNCHER_BITMAP_MAX_WIDTH * LAUNCHER_BITMAP_MAX_HEIGHT]{};
  uint32_t icon[ICON_SIZE * ICON_SIZE]{};
  uint32_t canvas[LAUNCHER_CANVAS_PIXELS]{};
};

// Where the show stops on its own, and what capture has mixed so far.
struct RunLimits {
  int64_t stopAfterSteps = -1;     // --seconds × 50; negative: until the show ends
  int64_t audioFramesWanted = -1;  // capture: --seconds × 44100
  int64_t audioFramesMixed = 0;
  int64_t firstStep = 0;  // --start: the steps run before the first frame of the run
  int32_t showProgress = 0;
  int32_t reached = 0;  // the run ended at its limit (not by the show's own end)
  int32_t frameFailureReported = 0;
  int32_t output = 0;   // RunOutput
  int64_t startNs = 0;  // steady clock at the start, for the frame rate shown
};

// A label of the script the bench's show passed, for the plot.
struct BenchLabelMark {
  int64_t frame;  // frames drawn before it was passed
  char name[64];
};

// --bench: the time each frame took, and where its report goes.
struct BenchRecord {
  int32_t json = 0;
  int savedStdout = -1;             // the report's stream while the show's own lines go to standard error
  int64_t startNs = 0, lastNs = 0;  // steady clock
  std::vector<int64_t> frameNs;     // one per frame, which is one per step of show time
  const char* plot = nullptr;       // --plot FILE: the figures also as a picture
  std::vector<int64_t> heapBytes;   // with --plot: StackHeap bytes in use at the end of each second of show
  int64_t heapLastBytes = 0;        // with --plot: at the last frame
  std::vector<BenchLabelMark> labels;  // with --plot: the labels in the order passed
};

// --soak-log: figures written each time the timeline jumps back.
struct SoakRecord {
  std::FILE* file = nullptr;
  int64_t startNs = 0;
  int64_t loops = 0;
  int32_t lastJumpsBack = 0;         // the script's count of loops at the last line
  int32_t lastClock = 0;             // timerTicks at the last frame, to follow it past its wrap
  int64_t clockTicks = 0;            // timerTicks unwrapped
  int64_t minLead = 0, maxLead = 0;  // clock minus picture position since the last line, in ticks
  int64_t framesSinceLine = 0;
  int64_t steps = 0;  // steps run at the last frame
};

constexpr int32_t ABANDON_PATH_MAX = 4200;  // a capture folder's name and a file name in it

// --timeline: what the run of the script without pictures saw.
struct TimelineMarker {
  int32_t marker;
  double time;
};
struct TimelineRecord {
  int32_t json = 0;
  int savedStdout = -1;  // the report's stream while the show's own lines go to standard error
  int64_t frames = 0;
  std::vector<double> entryTime;    // per entry: the music time it was first passed; negative: never
  std::vector<double> stampTarget;  // per time stamp: the next-command time its first pass set
  std::vector<int32_t> loopsTo;     // per entry: the entry its first jump back went to; -1: none
  std::vector<TimelineMarker> markers;
  int32_t lastEntry = -1;
  int32_t jumpedBack = 0;  // since the last frame
  double songStart = -1.0, songEnd = -1.0;
  int32_t end = 0;  // how the script ends (timeline_mode.cpp)
  double endTime = -1.0;
};

// --start: the run-up from the beginning of the show to where the run starts.
struct RunUpRecord {
  int32_t active = 0;
  int64_t targetSteps = -1;  // --start T: steps run before the first frame shown; -1: a label's
  int32_t label = -1;        // --start LABEL: its index in the script's label table
  int32_t reached = 0;
  int32_t presentedFirst = 0;  // the run-up ended on a frame of the run (a label's step) and showed it
  int32_t ended = 0;           // --watch: the show ended in the run-up, its window kept
  int64_t firstStep = 0;       // steps before the first frame shown
  int32_t sound = 0;           // RunUpSound
  int32_t device = 0;          // RUN_UP_SOUND_DEVICE: the device the show goes on with (0: detection)
};

// --watch: what the keys or a passed check ask of the show.
enum WatchAction : int32_t {
  WATCH_ACTION_NONE = 0,
  WATCH_ACTION_RELOAD,  // a save passed the check: build it again where it stands
  WATCH_ACTION_JUMP,    // Left, Right, Home: build it again at restartStep
};

// --watch: the saves waiting, the check of them, where the show stands.
struct WatchRecord {
  int32_t active = 0;
  int32_t action = WATCH_ACTION_NONE;
  int64_t restartStep = 0;  // the step the next show starts at
  int64_t jumpedFrom = -1;  // a jump's step before it, taken again if the jump passes the show's end
  int64_t steps = 0;        // steps run at the last frame: the show's music time
  int32_t loads = 0;        // shows built (1 after the first)
  int32_t paused = 0;
  int32_t resumeDevice = 0;               // the sound device the show goes on with after a pause
  int32_t saves = 0;                      // saves noticed since the last check began
  int64_t quietUntilNs = 0;               // the check begins once no save came for a moment
  int64_t savedNs = 0;                    // steady clock at the first save the next show is built from
  char savedFile[FILE_WATCH_PATH_MAX]{};  // the first file saved since the last check began
  ChildProcess check;                     // the check of the saved files, while it runs
  std::string checkedFile;                // the save it checks, for its verdict
  int32_t checkStale = 0;                 // a save came while it ran: its verdict is for older files
  int32_t refused = 0;                    // the files on disk are those of a refused save
  std::string refusal;                    // the problems the last refused save was told
  std::string title;                      // the window's title as last set
  void (*modeAfterFrame)(int64_t steps) = nullptr;  // the mode's own hook, called first
};

struct ShellState {
  DisplaySettings settings;
  DisplayState display;
  LauncherState launcher;
  RunLimits limits;
  BenchRecord bench;
  SoakRecord soak;
  SheetRecord sheet;     // --sheet
  FfmpegPipe videoPipe;  // --video
  CaptureFolderState captureFolder;
  // Removed by a second Ctrl+C or TERM, which ends the program at once: the
  // temporary files of the sound and the video being written.
  char abandonOnSignal[2][ABANDON_PATH_MAX]{};
  RunUpRecord runUp;
  TimelineRecord timeline;
  WatchRecord watch;
  int32_t closePosted = 0;  // the close message waits for the output window
  int32_t quitPosted = 0;   // the quit message waits for the main loop
  int32_t quitCode = 0;
  int32_t fatalError = 0;  // a fatal error was reported: the exit status is 1
  // Set by SIGINT/SIGTERM: the show ends as if the window were closed.
  volatile std::sig_atomic_t interrupted = 0;
  volatile std::sig_atomic_t signalsTaken = 0;
};

extern ShellState shellState;

void ShellStateReset();
