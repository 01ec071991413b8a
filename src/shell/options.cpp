/*
 * Turns the command line into a ShellOptions by way of one table. ParseOptions looks each word up
 * in that table, takes the next word as a value if the row names one, and lets the row's handler
 * store it or refuse it by returning false. Rules that span several options wait until the whole
 * line has been read, since the options can come in different orders. The caller's ShellOptions is
 * written only after every check has passed. The same table also feeds the help text and the
 * spelling suggestions.
 */
#include "shell/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/suggest.h"

namespace {

struct Size {
  const char* text;
  int32_t width, height;
};

constexpr Size sizes[] = {{"640x480", 640, 480}, {"400x300", 400, 300}, {"320x240", 320, 240}};

using OptionHandler = bool (*)(ShellOptions& o, const char* value);

// SHOW_MODE_NORMAL stands for "no mode chosen yet". The first mode option sets the mode, repeating
// it is accepted, and a different one is refused: in "--check --bench" the second handler returns
// false and the parse ends there.
bool SetMode(ShellOptions& o, int32_t mode) {
  if (o.mode != SHOW_MODE_NORMAL && o.mode != mode) return false;
  o.mode = mode;
  return true;
}

// --window and --fullscreen are modes too: each clashes with the other.
bool SetDisplay(ShellOptions& o, const char* name, int32_t windowed) {
  if (o.display && std::strcmp(o.display, name) != 0) return false;
  // The name is kept, not just a flag, because ParseOptions prints it when the display option
  // clashes with another mode.
  o.display = name;
  o.settings.windowed = windowed;
  o.showDialog = 0;
  return true;
}
bool Window(ShellOptions& o, const char*) { return SetDisplay(o, "--window", 1); }
bool FullScreen(ShellOptions& o, const char*) { return SetDisplay(o, "--fullscreen", 0); }

bool SizeOption(ShellOptions& o, const char* value) {
  // The text has to match a row exactly, so "640X480" and "800x600" are both refused and leave the
  // settings as they were.
  for (const Size& s : sizes) {
    if (std::strcmp(value, s.text) == 0) {
      o.settings.screenWidth = s.width;
      o.settings.screenHeight = s.height;
      o.showDialog = 0;
      return true;
    }
  }
  return false;
}

bool Bpp(ShellOptions& o, const char* value) {
  if (std::strcmp(value, "16") != 0 && std::strcmp(value, "32") != 0) return false;
  // Only the exact texts "16" and "32" get this far, so atoi has no bad input to deal with.
  o.settings.screenBpp = std::atoi(value);
  o.showDialog = 0;
  return true;
}

bool Directory(ShellOptions& o, const char* value) { return o.directory = value, true; }
bool Headless(ShellOptions& o, const char*) { return SetMode(o, SHOW_MODE_HEADLESS); }
// An empty DIR would put the frames into the root folder ("/frame_000001.png").
bool Capture(ShellOptions& o, const char* value) {
  // The comma stores the value first and the && alone is the result. An empty value fails before
  // SetMode is called; the stored value does no harm, as ParseOptions drops its whole ShellOptions
  // on a refusal.
  return o.captureDir = value, *value != 0 && SetMode(o, SHOW_MODE_CAPTURE);
}
bool Video(ShellOptions& o, const char* value) {
  return o.videoFile = value, *value != 0 && SetMode(o, SHOW_MODE_VIDEO);
}
bool Audio(ShellOptions& o, const char*) { return o.audio = 1, true; }
bool Check(ShellOptions& o, const char*) { return SetMode(o, SHOW_MODE_CHECK); }
bool Bench(ShellOptions& o, const char*) { return SetMode(o, SHOW_MODE_BENCH); }
bool Json(ShellOptions& o, const char*) { return o.json = 1, true; }
bool Timeline(ShellOptions& o, const char*) { return SetMode(o, SHOW_MODE_TIMELINE); }
bool MusicTime(ShellOptions& o, const char*) { return o.musicTime = 1, true; }
bool Overwrite(ShellOptions& o, const char*) { return o.overwrite = 1, true; }
bool NoVideo(ShellOptions& o, const char*) { return o.noVideo = 1, true; }
bool Watch(ShellOptions& o, const char*) { return o.watch = 1, true; }
bool Sheet(ShellOptions& o, const char* value) {
  return o.sheet = value, *value != 0 && SetMode(o, SHOW_MODE_SHEET);
}
bool Every(ShellOptions& o, const char* value) {
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  // Refuses a value without a number, and one with something after it such as "4s". The negated
  // comparison also catches "nan", which strtod accepts and which fails every comparison; the
  // upper bound of one day catches "inf".
  if (end == value || *end || !(seconds >= 0.02) || seconds > 86400.0) return false;
  o.every = seconds;
  // Remembers that the option was typed, so that ParseOptions can refuse it without --sheet even
  // when the value equals the default.
  o.everyGiven = 1;
  return true;
}
bool Plot(ShellOptions& o, const char* value) { return o.plot = value, *value != 0; }
bool Scale(ShellOptions& o, const char* value) {
  // "1" is accepted as well and asks for no enlargement; ParseOptions ties only a scale above 1 to
  // certain modes.
  if (std::strcmp(value, "1") != 0 && std::strcmp(value, "2") != 0 && std::strcmp(value, "3") != 0)
    return false;
  o.scale = std::atoi(value);
  return true;
}
bool Vsync(ShellOptions& o, const char* value) {
  if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) return false;
  o.vsync = std::strcmp(value, "on") == 0;
  return true;
}
bool SoakLog(ShellOptions& o, const char* value) { return o.soakLog = value, *value != 0; }
bool ViewMap(ShellOptions& o, const char* value) { return o.viewMap = value, *value != 0; }
bool QuakeLight(ShellOptions& o, const char*) { return o.quakeLight = 1, true; }
bool NewShow(ShellOptions& o, const char* value) {
  return o.newShow = value, *value && SetMode(o, SHOW_MODE_NEW);
}
// Sets the mode directly instead of through SetMode, so "--check --help" shows the help rather
// than reporting a clash. A mode option that comes after it still goes through SetMode and is
// refused.
bool Help(ShellOptions& o, const char*) { return o.mode = SHOW_MODE_HELP, true; }
bool Version(ShellOptions& o, const char*) { return o.mode = SHOW_MODE_VERSION, true; }

bool Seconds(ShellOptions& o, const char* value) {
  char* end = nullptr;
  double seconds = std::strtod(value, &end);
  // As in Every, the negated test refuses "nan"; here 0 is refused too, because the length has to
  // be above it.
  if (end == value || *end || !(seconds > 0.0) || seconds > 86400.0) return false;
  o.seconds = seconds;
  return true;
}

// A number is music time (never negative); anything else names a label, with or without its brackets.
bool Start(ShellOptions& o, const char* value) {
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  // The value counts as a time only when strtod uses all of it: "12" is 12 seconds, "12a" is a
  // label. Brackets tell the two apart for a label that reads as a number: "[12]" is the label 12.
  if (end != value && *end == 0) {
    if (!(seconds >= 0.0) || seconds > 86400.0) return false;
    // Starting from a fresh StartPoint lets a later --start replace an earlier one completely,
    // whether that was a time or a label.
    o.start = StartPoint{};
    o.start.seconds = seconds;
    return true;
  }
  size_t length = std::strlen(value);
  // Drops the brackets by moving the start on by one and shortening the length by two: "[intro]"
  // goes from 7 characters to 5. A value of "[]" becomes empty and is refused below.
  if (length >= 2 && value[0] == '[' && value[length - 1] == ']') value++, length -= 2;
  // The label has to be shorter than its array, which leaves room for the closing zero. memcpy
  // does not copy one; it comes from the fresh StartPoint.
  if (length == 0 || length >= sizeof o.start.label) return false;
  o.start = StartPoint{};
  std::memcpy(o.start.label, value, length);
  return true;
}

// One row per option. A new option needs a handler and a row here; lookup, help text and
// suggestions then pick it up from the table.
struct Option {
  const char* name;
  const char* value;  // name of the value, or null when the option takes none
  // Returning false means either a bad value or a clash of modes; ParseOptions works out which one
  // to report.
  OptionHandler handle;
  const char* help;
  const char* takes = nullptr;  // the values a refusal names, where the help line does not
};

// The rows are printed by --help in this order. A value name in the second column is also what
// makes the parser take the next word.
constexpr Option options[] = {
    {"--window", nullptr, Window, "run in a window (no launcher dialog)"},
    {"--fullscreen", nullptr, FullScreen, "run full screen (no launcher dialog)"},
    {"--size", "WxH", SizeOption, "640x480, 400x300 or 320x240 (no launcher dialog)",
     "640x480, 400x300 or 320x240"},
    {"--bpp", "N", Bpp, "full-screen colour depth, 16 or 32 (no launcher dialog)", "16 or 32"},
    {"--vsync", "on|off", Vsync, "present on the display's vertical sync (on, the default) or at once",
     "on or off"},
    {"-C", "DIR", Directory, "change to DIR (where test.scr is) before reading any file"},
    {"--headless", nullptr, Headless, "real time without a window; silent unless --audio"},
    {"--audio", nullptr, Audio, "with --headless: play the sound on the audio device"},
    {"--capture", "DIR", Capture, "write DIR/frame_000001.png ... (one per 1/50 s) and DIR/audio.wav"},
    {"--video", "FILE", Video,
     "frames and sound straight into FILE (e.g. show.mp4) through ffmpeg, no PNG files"},
    {"--overwrite", nullptr, Overwrite,
     "with --capture: remove an earlier capture's frames, audio.wav and video.mp4 from DIR first"},
    {"--no-video", nullptr, NoVideo, "with --capture: no DIR/video.mp4 (made when ffmpeg is installed)"},
    {"--scale", "2|3", Scale,
     "with --capture or --video: frames written 2 or 3 times the --size, each pixel a square (drawn at "
     "--size)",
     "2 or 3"},
    {"--seconds", "N", Seconds, "end after N seconds of music (fractions allowed)",
     "seconds of music above 0 (at most a day)"},
    {"--start", "T|LABEL", Start,
     "begin at T seconds of music or at a label of the script: the show runs up to it unseen (play, "
     "--capture, --video, --bench)",
     "seconds of music (0 or more) or a label of the script"},
    {"--check", nullptr, Check, "check test.scr and its files, print the problems, exit"},
    {"--watch", nullptr, Watch,
     "play (--window, --headless) and build the show again at its music time when a file of it is saved "
     "and passes --check; keys: Space pause, Left/Right 5 s, Home restart"},
    {"--bench", nullptr, Bench,
     "draw every step of music time as fast as possible, write nothing, report frames/s"},
    {"--json", nullptr, Json, "with --bench or --timeline: the report as one JSON object"},
    {"--timeline", nullptr, Timeline,
     "print when the script first passes each label, Goto, SyncMidi and time stamp, how it ends, without "
     "playing"},
    {"--sheet", "FILE.png", Sheet,
     "a contact sheet: a captioned picture every --every seconds of music, in rows, as one PNG"},
    {"--every", "S", Every,
     "with --sheet: seconds of music between its pictures (4 by default, at least 0.02)",
     "seconds of music, at least 0.02"},
    {"--plot", "FILE.png", Plot,
     "with --bench: also a picture of frame times per second, the labels passed and the StackHeap in use"},
    {"--music-time", nullptr, MusicTime,
     "with --window or --fullscreen: one frame for every 1/50 s of music as fast as it draws, the sound "
     "mixed "
     "and dropped (the frames --capture writes)"},
    {"--soak-log", "FILE", SoakLog,
     "a line of memory and clock figures to FILE each time the script jumps back"},
    {"--view-map", "FILE", ViewMap,
     "fly through a world map (palette.lmp beside it); with --capture DIR: a full turn"},
    {"--quake-light", nullptr, QuakeLight,
     "with --view-map: light the map on Quake's scale (light byte 128 shows a texture's own colours)"},
    {"--new", "DIR", NewShow, "write a small show to start from into DIR (not over a test.scr), exit"},
    {"--help", nullptr, Help, "show this text"},
    {"--version", nullptr, Version, "show the version"},
};

// Gives ClosestName the option names one at a time through its visitor. The table is fixed, so the
// first two arguments are not needed.
void EachOptionName(const void*, const char*, NameVisitor visit, void* context) {
  for (const Option& o : options) visit(context, o.name);
}

// Only a whole word matches, so "--size=640x480" is an unknown option; the value has to be a word
// of its own.
const Option* FindOption(const char* name) {
  for (const Option& o : options)
    if (std::strcmp(o.name, name) == 0) return &o;
  return nullptr;
}

}  // namespace

// Returns 1 and fills *out, or returns 0 with a message in error and *out untouched. The first
// problem found ends the parse.
int ParseOptions(int argc, char** argv, ShellOptions* out, char* error, int errorSize) {
  ShellOptions o;
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; i++) {
    const Option* option = FindOption(argv[i]);
    if (!option) {
      char close[32];
      if (ClosestName(argv[i], EachOptionName, nullptr, close, sizeof close))
        std::snprintf(error, errorSize, "unknown option '%s' (did you mean '%s'? try --help)", argv[i],
                      close);
      else
        std::snprintf(error, errorSize, "unknown option '%s' (try --help)", argv[i]);
      return 0;
    }
    const char* value = nullptr;
    if (option->value) {
      if (i + 1 >= argc) {
        std::snprintf(error, errorSize, "%s needs a value %s", option->name, option->value);
        return 0;
      }
      // The next word is taken whatever it looks like: in "--capture --audio" the folder is named
      // "--audio". Raising i keeps the loop from reading the value again as an option.
      value = argv[++i];
    }
    if (!option->handle(o, value)) {
      // --capture, --video and --new with a name fail only by clashing with another mode.
      bool badValue =
          value &&
          !((option->handle == Capture || option->handle == Video || option->handle == NewShow) && *value);
      // "--size 800x600" is a bad value, so the message names the sizes allowed. "--check
      // --capture out" has a usable folder name, so Capture can only have failed in SetMode and
      // the clash is reported; with an empty folder name it is a bad value again.
      if (badValue)
        if (option->takes)
          std::snprintf(error, errorSize, "%s: '%s' is not allowed: it takes %s", option->name, value,
                        option->takes);
        else
          std::snprintf(error, errorSize, "%s: '%s' is not allowed (%s)", option->name, value, option->help);
      else
        std::snprintf(error, errorSize, "%s cannot be combined with the other mode options", option->name);
      return 0;
    }
  }
  // A show without a window, or none at all, cannot also be in one or full screen.
  const bool asksOnly = o.mode == SHOW_MODE_HELP || o.mode == SHOW_MODE_VERSION;
  // Help and version are let through, so "--window --help" still prints the help.
  if (o.display && o.mode != SHOW_MODE_NORMAL && !asksOnly) {
    std::snprintf(error, errorSize, "%s cannot be combined with the other mode options", o.display);
    return 0;
  }
  // The display test is needed because the normal mode alone may still mean the launcher dialog:
  // --music-time without --window or --fullscreen is refused.
  if (o.musicTime && (o.mode != SHOW_MODE_NORMAL || !o.display)) {
    std::snprintf(error, errorSize, "--music-time only goes with --window or --fullscreen");
    return 0;
  }
  // Headless play is a mode of its own, so it has to be allowed here beside the normal one. Music
  // time is excluded although it too runs in the normal mode.
  if (o.watch && ((o.mode != SHOW_MODE_NORMAL && o.mode != SHOW_MODE_HEADLESS) || o.musicTime)) {
    std::snprintf(error, errorSize, "--watch only goes with play: --window, --fullscreen or --headless");
    return 0;
  }
  if (o.scale > 1 && o.mode != SHOW_MODE_CAPTURE && o.mode != SHOW_MODE_VIDEO && o.mode != SHOW_MODE_SHEET) {
    std::snprintf(error, errorSize, "--scale only goes with --capture, --video or --sheet");
    return 0;
  }
  if ((o.overwrite || o.noVideo) && o.mode != SHOW_MODE_CAPTURE) {
    // When both were given, the message names --overwrite.
    std::snprintf(error, errorSize, "%s only goes with --capture",
                  o.overwrite ? "--overwrite" : "--no-video");
    return 0;
  }
  // viewMap is tested by itself because --view-map sets no mode: the mode stays normal, or becomes
  // capture with --capture.
  if (o.start.Given() && (o.mode == SHOW_MODE_CHECK || o.mode == SHOW_MODE_TIMELINE || o.viewMap)) {
    std::snprintf(error, errorSize, "--start only goes with play, --capture, --video, --bench and --sheet");
    return 0;
  }
  if (o.everyGiven && o.mode != SHOW_MODE_SHEET) {
    std::snprintf(error, errorSize, "--every only goes with --sheet");
    return 0;
  }
  if (o.quakeLight && !o.viewMap) {
    std::snprintf(error, errorSize, "--quake-light only goes with --view-map");
    return 0;
  }
  if (o.plot && o.mode != SHOW_MODE_BENCH) {
    std::snprintf(error, errorSize, "--plot only goes with --bench");
    return 0;
  }
  if (o.json && o.mode != SHOW_MODE_BENCH && o.mode != SHOW_MODE_TIMELINE) {
    std::snprintf(error, errorSize, "--json only goes with --bench or --timeline");
    return 0;
  }
  if (o.mode == SHOW_MODE_HEADLESS || o.mode == SHOW_MODE_CAPTURE || o.mode == SHOW_MODE_VIDEO ||
      o.mode == SHOW_MODE_TIMELINE || o.mode == SHOW_MODE_BENCH || o.mode == SHOW_MODE_SHEET) {
    // Done after the checks, which look at o.display and not at the windowed setting, so this
    // forced value cannot set off a clash.
    o.showDialog = 0;
    o.settings.windowed = 1;
  }
  *out = o;
  return 1;
}

void PrintUsage() {
  std::printf(
      "usage: velmora [options]\n\n"
      "Plays the show whose script test.scr is in the current folder (or in the\n"
      "archive data.vm there). Without options the launcher dialog comes first.\n\n");
  for (const Option& o : options) {
    char left[32];
    // The widest entry, "--sheet FILE.png", has 16 characters and just fills the column below; a
    // longer one would push its help text to the right, and snprintf cuts at 31.
    std::snprintf(left, sizeof left, "%s%s%s", o.name, o.value ? " " : "", o.value ? o.value : "");
    std::printf("  %-16s %s\n", left, o.help);
  }
  std::printf(
      "\nEscape or the close box ends the show. Exit status: 0 after a normal end or\n"
      "Cancel, 1 after a start-up failure or a fatal error, 2 for a bad command line.\n");
}
