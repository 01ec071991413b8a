/*
 * Serialises two camera tracks behind a four-byte magic, each as a key count followed by whole
 * channels one after another, with the durations last.
 */
#include "lib/pkf_writer.h"

#include <cstring>

#include "core/byte_order.h"
#include "pd3d/pkf_format.h"

namespace {

void PutWord(std::vector<unsigned char>& out, uint32_t v) {
  unsigned char b[4];
  StoreLe32(b, v);
  out.insert(out.end(), b, b + 4);
}

void PutFloats(std::vector<unsigned char>& out, const std::vector<float>& values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float f = i < values.size() ? values[i] : 0.0f;
    uint32_t v;
    // Copies the float's bit pattern, as a cast would convert the value instead.
    std::memcpy(&v, &f, 4);
    PutWord(out, v);
  }
}

void PutTrack(std::vector<unsigned char>& out, const PkfOutTrack& track, bool rolls) {
  // The first channel sets the length of the others: shorter arrays are padded with zeros and
  // longer ones are cut.
  const size_t keys = track.values[0].size();
  PutWord(out, static_cast<uint32_t>(track.countOverride.value_or(static_cast<int32_t>(keys))));
  for (const std::vector<float>& channel : track.values) PutFloats(out, channel, keys);
  if (rolls) PutFloats(out, track.roll, keys);
  PutFloats(out, track.durations, keys);
}

}  // namespace

std::vector<unsigned char> BuildPkf(const PkfOutFile& file) {
  std::vector<unsigned char> out(file.magic, file.magic + 4);
  PutTrack(out, file.position, false);
  PutTrack(out, file.target, std::memcmp(file.magic, PKF_MAGIC_V2, 4) == 0);
  return out;
}
