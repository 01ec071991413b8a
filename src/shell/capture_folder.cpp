/*
 * Scans a folder for the files a capture writes and carries one run's hold on that folder through
 * shellState.captureFolder. The check only reads. The make step resets the state and notes which
 * folders were missing, the claim deletes earlier files and sets claimed, and the release looks at
 * claimed to decide whether the noted folders go again. Making therefore has to come before
 * claiming or releasing, which work from the path and list it stored.
 */
#include "shell/capture_folder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/messagebox.h"
#include "platform/soundkit.h"
#include "shell/shell_state.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* AUDIO_NAME = "audio.wav";
constexpr const char* VIDEO_NAME = "video.mp4";
constexpr const char* FRAME_PREFIX = "frame_";
constexpr const char* FRAME_SUFFIX = ".png";
constexpr int32_t TEXT_MAX = 4200;  // a folder name of up to 4096 bytes and the words

// frame_NNNNNN.png, as capture numbers them (more digits past a million frames).
bool IsFrameName(const std::string& name) {
  const size_t prefix = std::strlen(FRAME_PREFIX), suffix = std::strlen(FRAME_SUFFIX);
  // The strict bound demands at least one digit: prefix and suffix take 6 + 4 = 10 characters, so
  // frame_.png fails and frame_1.png passes. It also keeps the size subtractions from wrapping.
  if (name.size() <= prefix + suffix || name.compare(0, prefix, FRAME_PREFIX) != 0 ||
      name.compare(name.size() - suffix, suffix, FRAME_SUFFIX) != 0)
    return false;
  for (size_t i = prefix; i < name.size() - suffix; i++)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// What --overwrite removes: frames (also a frame an earlier run left half
// written), audio.wav and video.mp4. The temporary names of the sound and the
// video are this run's own by then, and are written over anyway.
bool IsEarlierRunsFile(const std::string& name) {
  const std::string part = ".part";
  // frame_000007.png.part is cut by five characters and judged as frame_000007.png, while
  // audio.wav.part matches nothing.
  if (name.size() > part.size() && name.compare(name.size() - part.size(), part.size(), part) == 0)
    return IsFrameName(name.substr(0, name.size() - part.size()));
  return IsFrameName(name) || name == AUDIO_NAME || name == VIDEO_NAME;
}

// The two names are empty while frames is 0, and equal when it is 1.
struct Leftovers {
  int64_t frames = 0;
  std::string firstFrame, lastFrame;
  bool audio = false, video = false;
};

Leftovers FindLeftovers(const char* directory) {
  Leftovers l;
  std::error_code error;
  // A folder that cannot be opened, such as one not made yet, sets error and ends the loop at
  // once, so it counts as holding nothing. Entries come in no fixed order, hence the comparisons
  // for the first and last name.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (IsFrameName(name)) {
      l.frames++;
      if (l.firstFrame.empty() || name < l.firstFrame) l.firstFrame = name;
      if (name > l.lastFrame) l.lastFrame = name;
    }
    l.audio |= name == AUDIO_NAME;
    l.video |= name == VIDEO_NAME;
  }
  return l;
}

}  // namespace

std::string CaptureLeftovers(const char* directory) {
  const Leftovers l = FindLeftovers(directory);
  std::vector<std::string> parts;
  if (l.frames == 1) parts.push_back(l.firstFrame);
  if (l.frames > 1)
    parts.push_back(std::to_string(l.frames) + " frames (" + l.firstFrame + " to " + l.lastFrame + ")");
  if (l.audio) parts.push_back(AUDIO_NAME);
  if (l.video) parts.push_back(VIDEO_NAME);
  std::string text;
  // Three parts join as "A, B and C", two as "A and B".
  for (size_t i = 0; i < parts.size(); i++)
    text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

int CaptureFolderCheck(const char* directory, int32_t overwrite, char* error, int32_t errorSize) {
  if (overwrite) return 1;
  const std::string there = CaptureLeftovers(directory);
  if (there.empty()) return 1;
  std::snprintf(
      error, errorSize,
      "%s already holds %s of an earlier capture; --overwrite replaces them, or name another folder",
      directory, there.c_str());
  return 0;
}

int CaptureFolderMake(const char* directory, int32_t overwrite) {
  CaptureFolderState& c = shellState.captureFolder;
  c = CaptureFolderState{};
  c.overwrite = overwrite;
  std::error_code error;
  // Kept whole: the map viewer changes to its map's folder before the first frame.
  const fs::path full = fs::absolute(fs::path(directory), error).lexically_normal();
  c.directory = full.string();
  // Must run before the folders are created, as it lists what is missing: for /a/b/c with only /a
  // present, made becomes /a/b/c, /a/b.
  for (fs::path p = full; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
    c.made.push_back(p.string());
    // A root is its own parent, so without this the walk could go on forever.
    if (p == p.parent_path()) break;
  }
  fs::create_directories(directory, error);
  if (error || !fs::is_directory(directory)) {
    char text[TEXT_MAX];
    std::snprintf(text, sizeof text, "Can't make the capture folder %s: %s!", directory,
                  error ? error.message().c_str() : "a file of that name is in the way");
    ShowMessageBox(text, "Error", MESSAGE_BOX_OK);
    c.made.clear();
    return 0;
  }
  return 1;
}

void CaptureFolderClaim() {
  CaptureFolderState& c = shellState.captureFolder;
  // A second call must do nothing: with overwrite set it would delete the frames this run has
  // written since.
  if (c.claimed) return;
  c.claimed = 1;
  if (c.overwrite) {
    // Paths are collected first and removed afterwards, so the folder does not change under the
    // iterator. A directory with a matching name is left alone.
    std::vector<fs::path> earlier;
    std::error_code error, ignored;
    for (fs::directory_iterator it(c.directory, error), end; !error && it != end; it.increment(error))
      if (IsEarlierRunsFile(it->path().filename().string()) && !it->is_directory(ignored))
        earlier.push_back(it->path());
    for (const fs::path& file : earlier) fs::remove(file, ignored);
  }
  SoundKitOfflineKeepWav(1);
}

void CaptureFolderRelease() {
  CaptureFolderState& c = shellState.captureFolder;
  if (c.claimed) return;
  std::error_code ignored;
  // Deepest first empties each parent before its turn.
  for (const std::string& folder : c.made) fs::remove(folder, ignored);  // only while empty
  c.made.clear();
}
