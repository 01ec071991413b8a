/*
 * Runs command lines through ParseOptions and checks the options it fills in, or the reason it
 * gives when it refuses. Each line goes through Parse, which starts from fresh options and an
 * empty error and hands both back with the result, so the cases don't affect each other. Tables
 * hold the accepted lines, the refused ones and the texts that refusals must contain; after them
 * come the rules on which options go together and how a start is read.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ParseResult {
  int ok;
  ShellOptions options;
  std::string error;
};

// The vector is a copy, so the program's name can go in front as in main's argv. No null follows
// the last argument, so the parser has the count alone to tell where they end.
ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "velmora");
  ParseResult r;
  // Empty from the start, so that a parse that writes no message gives an empty string and not
  // leftover bytes.
  char error[256] = "";
  r.ok = ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), &r.options, error,
                      sizeof error);
  r.error = error;
  return r;
}

TEST(Options, NoArgumentsMeanTheDialogWithTheDefaults) {
  ParseResult r = Parse({});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.options.mode, SHOW_MODE_NORMAL);
  EXPECT_TRUE(r.options.showDialog);
  EXPECT_EQ(r.options.settings.screenWidth, 320);
  EXPECT_EQ(r.options.settings.windowed, 1);
  // Below 0 means that no length was given. A command line can't ask for that, as --seconds
  // refuses 0 and less.
  EXPECT_LT(r.options.seconds, 0.0);
}

struct GoodCase {
  std::vector<const char*> args;
  int32_t mode, showDialog, width, height, bpp, windowed;
};

TEST(Options, DisplayAndModeOptions) {
  // The values after the mode are showDialog, width, height, bits per pixel and windowed. --json
  // comes before --bench here and is refused without it, so it can't be judged as soon as it is
  // met.
  const GoodCase cases[] = {
      {{"--window"}, SHOW_MODE_NORMAL, 0, 320, 240, 32, 1},
      {{"--fullscreen", "--size", "640x480", "--bpp", "16"}, SHOW_MODE_NORMAL, 0, 640, 480, 16, 0},
      {{"--size", "400x300"}, SHOW_MODE_NORMAL, 0, 400, 300, 32, 1},
      {{"-C", "somewhere"}, SHOW_MODE_NORMAL, 1, 320, 240, 32, 1},  // -C alone keeps the dialog
      {{"--capture", "out", "--seconds", "2.5", "--size", "640x480"}, SHOW_MODE_CAPTURE, 0, 640, 480, 32, 1},
      {{"--check"}, SHOW_MODE_CHECK, 1, 320, 240, 32, 1},
      {{"--json", "--bench", "--size", "640x480"}, SHOW_MODE_BENCH, 0, 640, 480, 32, 1},
      {{"--video", "show.mp4", "--size", "400x300", "--seconds", "3"}, SHOW_MODE_VIDEO, 0, 400, 300, 32, 1},
      {{"--vsync", "off"}, SHOW_MODE_NORMAL, 1, 320, 240, 32, 1},  // keeps the dialog
      {{"--window", "--help"}, SHOW_MODE_HELP, 0, 320, 240, 32, 1},
      {{"--new", "myshow"}, SHOW_MODE_NEW, 1, 320, 240, 32, 1},
  };
  for (const GoodCase& c : cases) {
    ParseResult r = Parse(c.args);
    ASSERT_TRUE(r.ok) << c.args[0] << ": " << r.error;
    const ShellOptions& o = r.options;
    EXPECT_EQ(o.mode, c.mode) << c.args[0];
    EXPECT_EQ(o.showDialog, c.showDialog) << c.args[0];
    EXPECT_EQ(o.settings.screenWidth, c.width) << c.args[0];
    EXPECT_EQ(o.settings.screenHeight, c.height) << c.args[0];
    EXPECT_EQ(o.settings.screenBpp, c.bpp) << c.args[0];
    EXPECT_EQ(o.settings.windowed, c.windowed) << c.args[0];
  }
  EXPECT_EQ(Parse({}).options.vsync, 1);
  EXPECT_EQ(Parse({"--vsync", "off"}).options.vsync, 0);
  // A repeated option is no clash: the last value wins.
  EXPECT_EQ(Parse({"--vsync", "off", "--vsync", "on"}).options.vsync, 1);
  EXPECT_EQ(Parse({"--view-map", "m.bsp"}).options.quakeLight, 0);
  EXPECT_EQ(Parse({"--view-map", "m.bsp", "--quake-light"}).options.quakeLight, 1);
  ParseResult capture = Parse({"--capture", "out", "--seconds", "2.5", "-C", "show"});
  EXPECT_STREQ(capture.options.captureDir, "out");
  EXPECT_STREQ(capture.options.directory, "show");
  EXPECT_DOUBLE_EQ(capture.options.seconds, 2.5);
}

TEST(Options, BadCommandLinesAreRefusedWithAReason) {
  // Besides wrong values these cover a value missing at the end of the line, empty names, two
  // modes at once, and options such as --json or --quake-light without the mode they belong to.
  // The long --start label has 72 characters, 9 over the limit, and [] leaves no label between the
  // brackets.
  const std::vector<std::vector<const char*>> cases = {
      {"--size", "800x600"},
      {"--size"},
      {"--bpp", "24"},
      {"--seconds", "0"},
      {"--seconds", "-1"},
      {"--seconds", "2x"},
      {"--frobnicate"},
      {"--headless", "--capture", "x"},
      {"--check", "--headless"},
      {"test.scr"},
      {"--capture", ""},
      {"--json"},
      {"--headless", "--json"},
      {"--bench", "--capture", "x"},
      {"--video", ""},
      {"--video", "a.mp4", "--capture", "b"},
      {"--video"},
      {"--vsync", "yes"},
      {"--vsync"},
      {"--overwrite"},
      {"--headless", "--no-video"},
      {"--new", ""},
      {"--new", "a", "--check"},
      {"--start", "-3"},
      {"--start", "[]"},
      {"--start", "12", "--check"},
      {"--start", "this_label_is_far_longer_than_the_sixty_three_characters_a_name_can_have"},
      {"--quake-light"},
      {"--window", "--quake-light"},
  };
  for (const auto& args : cases) {
    ParseResult r = Parse(args);
    EXPECT_FALSE(r.ok) << args[0];
    EXPECT_FALSE(r.error.empty()) << args[0];
  }
  // A refused value is told what the option takes; a misspelt option the one meant.
  const struct {
    std::vector<const char*> args;
    const char* says;
  } told[] = {
      {{"--size", "800x600"}, "--size: '800x600' is not allowed: it takes 640x480, 400x300 or 320x240"},
      {{"--seconds", "-1"}, "it takes seconds of music above 0"},
      {{"--start", "-3"}, "it takes seconds of music (0 or more) or a label of the script"},
      {{"--scale", "4"}, "it takes 2 or 3"},
      {{"--windw"}, "unknown option '--windw' (did you mean '--window'? try --help)"},
      {{"--frobnicate"}, "unknown option '--frobnicate' (try --help)"},
  };
  // Only part of the message is compared, but the closing bracket counts: (try --help) straight
  // after the name shows that --frobnicate got no suggestion, while --windw, one letter short of
  // --window, did.
  for (const auto& c : told) EXPECT_NE(Parse(c.args).error.find(c.says), std::string::npos) << c.args[0];
  // A second mode is named as a clash, not as a bad folder.
  EXPECT_NE(Parse({"--headless", "--capture", "x"}).error.find("cannot be combined"), std::string::npos);
  EXPECT_NE(Parse({"--capture", "x", "--video", "v.mp4"}).error.find("cannot be combined"),
            std::string::npos);
  // So are a window and full screen, and either with a mode that shows no window, in any order.
  for (const auto& args : std::vector<std::vector<const char*>>{{"--window", "--fullscreen"},
                                                                {"--fullscreen", "--window"},
                                                                {"--headless", "--window"},
                                                                {"--headless", "--fullscreen"},
                                                                {"--window", "--headless"},
                                                                {"--fullscreen", "--capture", "x"},
                                                                {"--check", "--window"}}) {
    ParseResult r = Parse(args);
    // Every row needs at least two arguments, as the failure text reads args[1].
    EXPECT_FALSE(r.ok) << args[0] << " " << args[1];
    EXPECT_NE(r.error.find("cannot be combined with the other mode options"), std::string::npos) << r.error;
  }
  // The same mode option twice is not a clash, and --size goes with it.
  EXPECT_TRUE(Parse({"--window", "--window", "--size", "320x240"}).ok);
  // Music time needs a window or the screen to show its frames on.
  EXPECT_TRUE(Parse({"--music-time", "--window"}).ok);
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--music-time"}, {"--bench", "--music-time"}, {"--window", "--music-time", "--headless"}})
    EXPECT_FALSE(Parse(args).ok) << args[0];
  EXPECT_NE(Parse({"--music-time"}).error.find("--music-time only goes with --window"), std::string::npos);
  // --watch plays: in a window, full screen, headless, or after the dialog.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--watch", "--window"}, {"--headless", "--watch"}, {"--watch", "--fullscreen"}, {"--watch"}})
    EXPECT_TRUE(Parse(args).ok) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  // --watch is refused with --music-time even though each of them goes with --window on its own.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--watch", "--capture", "x"}, {"--bench", "--watch"}, {"--watch", "--window", "--music-time"}}) {
    ParseResult r = Parse(args);
    EXPECT_FALSE(r.ok) << args[0] << " " << args[1];
    EXPECT_NE(r.error.find("--watch only goes with play"), std::string::npos) << r.error;
  }
}

// A number is music time, anything else a label; brackets around a label are the script's own spelling.
TEST(Options, StartTakesATimeOrALabel) {
  // Either seconds or label is filled: a label leaves seconds at -1, a time leaves the label
  // empty.
  struct Case {
    const char* value;
    double seconds;
    const char* label;
  };
  // The whole value must read as a number to be a time: 1e1 is 10 seconds, but 2x is a label,
  // where --seconds refuses it.
  const Case cases[] = {{"12.5", 12.5, ""},           {"0", 0.0, ""},    {"flight", -1.0, "flight"},
                        {"[flight]", -1.0, "flight"}, {"1e1", 10.0, ""}, {"2x", -1.0, "2x"}};
  for (const Case& c : cases) {
    ParseResult r = Parse({"--capture", "out", "--start", c.value});
    ASSERT_TRUE(r.ok) << c.value << ": " << r.error;
    EXPECT_EQ(r.options.start.seconds, c.seconds) << c.value;
    EXPECT_STREQ(r.options.start.label, c.label) << c.value;
    EXPECT_TRUE(r.options.start.Given()) << c.value;
  }
  // A start at 0 counts as given, so Given tells it from no --start at all. A negative time is
  // refused, which keeps -1 free to mark a label.
  EXPECT_FALSE(Parse({"--bench"}).options.start.Given());
  EXPECT_NE(Parse({"--start", "-1"}).error.find("'-1' is not allowed"), std::string::npos);
}

}  // namespace
