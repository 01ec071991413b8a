/*
 * Loads a camera path into a PkfAnim: the file is read whole, its magic picks the layout, both
 * tracks are read and checked, and then key times, splines and duration are derived. The order
 * matters, since the splines divide by the spacing of the key times. Failures in the file's
 * content go through Refuse, which prints the message, keeps it in pd3dState.loadProblem and
 * returns 0.
 */
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/escape.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/byte_cursor.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/pkf.h"
#include "pd3d/spline.h"

namespace {

// The reader's message on standard output, as the show always printed it, and
// its reason kept (without "- " and the line end) for the caller's report.
int Refuse(const char* message) {
  ConsoleEndLine();
  std::printf("%s", message);
  const char* text = std::strncmp(message, "- ", 2) == 0 ? message + 2 : message;
  std::snprintf(pd3dState.loadProblem, sizeof pd3dState.loadProblem, "%s", text);
  const size_t length = std::strlen(pd3dState.loadProblem);
  if (length > 0 && pd3dState.loadProblem[length - 1] == '\n') pd3dState.loadProblem[length - 1] = '\0';
  return 0;
}

struct Track {
  const char* name;  // "position" or "target", for the messages
  int32_t* count;
  float* arrays[5];  // read in this order; null ends the list
};

int ReadTrack(ByteCursor& in, const Track& track) {
  char message[64];
  if (!in.I32(*track.count)) return Refuse("- unexpected end of file!\n");
  const int32_t n = *track.count;
  // Checked before the arrays are filled, because each holds PKF_MAX_KEYS floats; at least one key
  // is needed for the [count - 1] lookups in ReadBody.
  if (n < 1 || n > PKF_MAX_KEYS) {
    std::snprintf(message, sizeof message, "- %s key count %d out of range!\n", track.name,
                  static_cast<int>(n));
    return Refuse(message);
  }
  // A null entry is skipped and the loop goes on: a "PDKF" target track has null in the roll
  // place, with its durations after it.
  for (float* array : track.arrays)
    if (array && !in.Floats(array, n)) return Refuse("- unexpected end of file!\n");
  return 1;
}

int ReadBody(PkfAnim& p, ByteCursor& in) {
  char magic[5] = {0, 0, 0, 0, 0};
  // A file under four bytes leaves zeros in magic and so is refused as a bad type, as is one whose
  // data came back null.
  const int32_t got = in.Remaining() < 4 ? in.Remaining() : 4;
  if (got > 0) in.Bytes(magic, got);
  const bool second = std::memcmp(magic, PKF_MAGIC_V2, 4) == 0;
  if (!second && std::memcmp(magic, PKF_MAGIC_V1, 4) != 0) {
    char message[48];  // four bytes escaped are at most 16 characters
    std::snprintf(message, sizeof message, "bad type! [%.16s]\n", Escaped(magic).text);
    return Refuse(message);
  }
  const Track positions{"position",
                        &p.positionCount,
                        {p.position[0], p.position[1], p.position[2], p.positionDurations, nullptr}};
  const Track targets{"target",
                      &p.targetCount,
                      {p.target[0], p.target[1], p.target[2], second ? p.roll : nullptr, p.targetDurations}};
  if (!ReadTrack(in, positions) || !ReadTrack(in, targets)) return 0;
  // Must pass before PrepareSpline, which divides by segment lengths once there are three or more
  // keys; shorter tracks are accepted unchecked.
  if (!SplineDurationsValid(p.positionCount, p.positionDurations))
    return Refuse("- position duration not positive!\n");
  if (!SplineDurationsValid(p.targetCount, p.targetDurations))
    return Refuse("- target duration not positive!\n");

  // Durations {unused, 2, 3} become key times 0, 2, 5.
  KeyTimesFromDurations(p.positionCount, p.positionDurations, p.positionTimes);
  for (int c = 0; c < 3; ++c)
    PrepareSpline(p.positionCount, p.positionSplines[c], p.positionTimes, p.position[c]);
  KeyTimesFromDurations(p.targetCount, p.targetDurations, p.targetTimes);
  for (int c = 0; c < 3; ++c) PrepareSpline(p.targetCount, p.targetSplines[c], p.targetTimes, p.target[c]);
  // For "PDKF" the roll keys are still the zeros set in ReadPkfFile, so this spline gives zero
  // roll.
  PrepareSpline(p.targetCount, p.targetSplines[3], p.targetTimes, p.roll);

  const float positionEnd = p.positionTimes[p.positionCount - 1];
  const float targetEnd = p.targetTimes[p.targetCount - 1];
  p.duration = positionEnd > targetEnd ? positionEnd : targetEnd;
  return 1;
}

}  // namespace

int ReadPkfFile(PkfAnim* path, const char* fileName) {
  pd3dState.loadProblem[0] = '\0';
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) {
    std::snprintf(pd3dState.loadProblem, sizeof pd3dState.loadProblem, "%s", FileOpenFailure(fileName));
    return 0;
  }
  int32_t size = 0;
  unsigned char* data = FileReadAll(file, &size);
  FileClose(file);
  // Comes after the open, so a file that cannot be opened leaves the old path intact; a later
  // refusal may leave it partly filled.
  std::memset(path, 0, sizeof *path);
  ByteCursor in{data, data ? size : 0, 0};
  const int result = ReadBody(*path, in);
  if (data) pfree(data);
  return result;
}
