#pragma once
// The command line. With no arguments the show starts with the launcher
// dialog; the display options skip it.

#include <cstdint>

#include "shell/shell_state.h"

enum ShowMode : int32_t {
  SHOW_MODE_NORMAL = 0,  // an SDL window, with the dialog unless a display option was given
  SHOW_MODE_HEADLESS,    // real time, no window
  SHOW_MODE_CAPTURE,     // music time, frames and sound to files
  SHOW_MODE_CHECK,       // check the script and exit
  SHOW_MODE_VIDEO,       // music time, frames and sound into ffmpeg
  SHOW_MODE_BENCH,       // music time as fast as it draws, nothing written; a report of the frame rates
  SHOW_MODE_NEW,         // write a show to start from and exit
  SHOW_MODE_SHEET,       // music time as fast as it draws; a contact sheet of the show as one PNG
  SHOW_MODE_HELP,
  SHOW_MODE_VERSION,
  SHOW_MODE_TIMELINE,  // music time without pictures: a table of when the script passes what
};

// --start: where in the show a run begins (from the beginning when neither is given).
struct StartPoint {
  double seconds = -1.0;  // music time; negative: none
  char label[64] = {};    // a label of the script, without its brackets; empty: none
  bool Given() const { return seconds >= 0.0 || label[0] != 0; }
};

struct ShellOptions {
  int32_t mode = SHOW_MODE_NORMAL;
  int32_t showDialog = 1;
  DisplaySettings settings;
  const char* directory = nullptr;   // -C
  const char* captureDir = nullptr;  // --capture
  const char* videoFile = nullptr;   // --video
  double seconds = -1.0;             // --seconds; negative: until the show ends
  int32_t audio = 0;                 // --audio: a real sound device also when headless
  int32_t json = 0;                  // --json: the bench or timeline report as one JSON object
  int32_t vsync = 1;                 // --vsync on|off
  const char* display = nullptr;     // "--window" or "--fullscreen" when one was given
  const char* soakLog = nullptr;     // --soak-log: a line of figures each time the show loops
  const char* viewMap = nullptr;     // --view-map: the map viewer instead of the show
  int32_t quakeLight = 0;            // --quake-light: the map viewer lights on Quake's scale
  int32_t musicTime = 0;             // --music-time: the window drawn once a step, the sound dropped
  int32_t overwrite = 0;             // --overwrite: a capture replaces an earlier one's files
  int32_t noVideo = 0;               // --no-video: a capture without video.mp4
  int32_t watch = 0;                 // --watch: the show built again when one of its files is saved
  const char* newShow = nullptr;     // --new: the folder a show to start from goes to
  StartPoint start;                  // --start
  int32_t scale = 1;                 // --scale: frames written 2 or 3 times the drawn size
  const char* plot = nullptr;        // --plot: the bench's figures as a PNG picture
  const char* sheet = nullptr;       // --sheet: the contact sheet's file
  double every = 4.0;                // --every: seconds of music between the sheet's pictures
  int32_t everyGiven = 0;
};

constexpr int32_t EXIT_USAGE = 2;  // a command line the program cannot follow

// 1 on success; 0 with a message in error.
int ParseOptions(int argc, char** argv, ShellOptions* options, char* error, int errorSize);

void PrintUsage();
