#pragma once
// Writing PKF camera-path files field by field, in the layout of
// pd3d/pkf_format.h. The writer writes what it is given (counts may be
// overridden, durations are not checked), so that tests can build malformed
// files too; pkfwrite checks its input as the engine's reader does.

#include <cstdint>
#include <optional>
#include <vector>

struct PkfOutTrack {
  std::vector<float> values[3];          // X, Y, Z or A, B, C
  std::vector<float> durations;          // entry i = time from key i-1 to key i; entry 0 unused
  std::vector<float> roll;               // target track of "PDK2" only
  std::optional<int32_t> countOverride;  // written instead of the key count
};

struct PkfOutFile {
  char magic[4] = {'P', 'D', 'K', '2'};
  PkfOutTrack position;
  PkfOutTrack target;
};

// "PDK2" files carry the rolls (zeros when the track has none); any other
// magic is written without them.
std::vector<unsigned char> BuildPkf(const PkfOutFile& file);
