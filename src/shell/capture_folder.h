#pragma once
// The folder --capture writes into. Runs never mix: a folder holding an
// earlier run's frames, audio.wav or video.mp4 is refused unless --overwrite,
// which removes those files (and only those). Nothing in the folder changes
// until the run's first frame: a run that fails before it leaves the folder as
// it was (an earlier run's files in place, no new sound file, and a folder it
// made itself removed again).

#include <cstdint>
#include <string>
#include <vector>

struct CaptureFolderState {
  std::string directory;
  int32_t overwrite = 0;
  int32_t claimed = 0;            // the first frame was drawn: the folder is this run's
  std::vector<std::string> made;  // folders this run created, deepest first
};

// What an earlier capture left in a folder, as a text for the refusal ("" when nothing).
std::string CaptureLeftovers(const char* directory);

// Before start-up. 1 when the run may write there; 0 with the refusal in error.
int CaptureFolderCheck(const char* directory, int32_t overwrite, char* error, int32_t errorSize);

// Makes the folder and its parents: 1, or 0 after a message naming the folder.
int CaptureFolderMake(const char* directory, int32_t overwrite);

// Right before the first frame is handed on: the earlier run's files go (with
// --overwrite) and the sound file will be kept.
void CaptureFolderClaim();

// After the run: a run that never drew a frame removes the folders it made.
void CaptureFolderRelease();
