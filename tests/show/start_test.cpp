// --start: a run that begins at a part of the bundled show writes the same
// frames and sound as a run from the beginning does there, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int STEPS_PER_SECOND = 50;
constexpr size_t WAV_HEADER = 44;
constexpr size_t BYTES_PER_STEP = 882 * 4;  // 1/50 s of 16-bit stereo at 44100 Hz
constexpr int FRAMES_COMPARED = 25;

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

std::string FrameName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", number);
  return name;
}

// The step a label run began at, from its line "[NAME] is first reached at S s of music".
int FirstStep(const std::string& output) {
  const size_t at = output.find("first reached at ");
  if (at == std::string::npos) return -1;
  return static_cast<int>(std::atof(output.c_str() + at + 17) * STEPS_PER_SECOND + 0.5);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Frames 1.. and the sound of `run` against the full run `full` from step `first` on.
void ExpectSameAsFullRun(const fs::path& run, const fs::path& full, int first) {
  for (int i = 1; i <= FRAMES_COMPARED; i++)
    EXPECT_EQ(ReadAll(run / FrameName(i)), ReadAll(full / FrameName(first + i)))
        << run.filename() << " frame " << i << " against " << first + i;
  EXPECT_FALSE(fs::exists(run / FrameName(FRAMES_COMPARED + 1))) << "--seconds counts from the start";
  const std::vector<char> part = ReadAll(run / "audio.wav"), whole = ReadAll(full / "audio.wav");
  // At least the steps run; the mixer may have gone a little past them, as a full run does.
  ASSERT_GE(part.size(), WAV_HEADER + FRAMES_COMPARED * BYTES_PER_STEP) << run.filename();
  ASSERT_GE(whole.size(), part.size() + first * BYTES_PER_STEP);
  EXPECT_TRUE(
      std::equal(part.begin() + WAV_HEADER, part.end(), whole.begin() + WAV_HEADER + first * BYTES_PER_STEP))
      << run.filename() << ": the sound differs from the full run's from step " << first;
}

std::string Velmora() { return "'" + std::string(VELMORA_BINARY_DIR) + "/velmora' "; }

fs::path Demo() { return fs::path(VELMORA_BINARY_DIR) / "demo"; }

fs::path CleanFolder(const char* name) {
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Every part of the show begins at the sync label of its marker; a time is
// taken down to its step, and time 0 is the beginning. The runs from a start
// go side by side after the full run.
TEST(StartTest, PartsAndTimesStartAsTheFullRunHasThem) {
  const fs::path dir = CleanFolder("start");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);  // no video to wait for
  const ProgramResult full =
      RunProgram(dir, "-C '" + Demo().string() + "' --capture '" + (dir / "full").string() + "'");
  ASSERT_EQ(full.status, 0) << full.output;

  const char* labels[] = {"flight", "tentacle", "shadows", "screens",  "break",
                          "world",  "montage",  "credits", "farewell", "ending"};
  const struct {
    const char* time;
    int first;
  } times[] = {{"20.019", 1000}, {"0", 0}, {"101.5", 5075}};
  std::string runs;
  auto run = [&](const std::string& name, const std::string& start) {
    runs += Velmora() + "-C '" + Demo().string() + "' --capture '" + (dir / name).string() + "' --start " +
            start + " --seconds 0.5 >'" + (dir / name).string() + ".txt' 2>&1 & ";
  };
  for (const char* label : labels) run(label, label);
  for (const auto& t : times) run(std::string("t") + t.time, t.time);
  const int status = std::system(("cd '" + dir.string() + "' && " + runs + "wait").c_str());
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(status, 0);

  int last = 0;
  for (const char* label : labels) {
    const std::string output = ReadText(dir / (std::string(label) + ".txt"));
    const int first = FirstStep(output);
    ASSERT_GT(first, last) << label << ": " << output;  // the parts follow each other
    last = first;
    ExpectSameAsFullRun(dir / label, dir / "full", first);
  }
  for (const auto& t : times) ExpectSameAsFullRun(dir / (std::string("t") + t.time), dir / "full", t.first);
}

// Refusals name what is wrong and end with the command-line status.
TEST(StartTest, AStartTheShowNeverReachesIsRefused) {
  const fs::path dir = CleanFolder("start_refused");
  const struct {
    const char* start;
    const char* says;
  } cases[] = {{"1000", "lies past the show's end: the show ends at 15"},
               {"nowhere", "has no label [nowhere]; its labels: intro_wait flight"}};
  for (const auto& c : cases) {
    const ProgramResult r =
        RunProgram(dir, "-C '" + Demo().string() + "' --bench --start " + std::string(c.start));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
