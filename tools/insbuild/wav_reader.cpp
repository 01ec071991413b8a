/*
 * Loads a whole WAV file and walks its RIFF chunks, copying the format fields and the sample bytes
 * into a WavSound. The fmt and data chunks may come in either order and other chunks are stepped
 * over, so bit depth, channels and rate are judged after the walk. On failure *sound may already
 * be partly filled.
 */
#include "insbuild/wav_reader.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "lib/read_bytes.h"

bool ReadWav(const std::string& path, WavSound* sound, std::string* error) {
  std::vector<uint8_t> b;
  if (!ReadBytes(path, &b)) {
    *error = "cannot be read";
    return false;
  }
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = "not a WAV file (no RIFF WAVE header)";
    return false;
  }
  bool haveFormat = false, haveData = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t length = LoadLe32(&b[at + 4]);
    // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap.
    if (length > b.size() - at - 8) {
      *error = "a chunk runs past the end of the file";
      return false;
    }
    const uint8_t* body = &b[at + 8];
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && length >= 16) {
      if (LoadLe16(body) != 1) {
        *error = "not PCM data (only 8- and 16-bit PCM is taken)";
        return false;
      }
      sound->channels = LoadLe16(body + 2);
      sound->sampleRate = int32_t(LoadLe32(body + 4));
      sound->bits = LoadLe16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      sound->data.assign(body, body + length);
      haveData = true;
    }
    // A chunk of odd length is followed by a pad byte its length leaves out: 5 body bytes advance
    // by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  if (!haveFormat || !haveData) {
    *error = haveFormat ? "no data chunk" : "no fmt chunk";
    return false;
  }
  if ((sound->bits != 8 && sound->bits != 16) || (sound->channels != 1 && sound->channels != 2) ||
      sound->sampleRate <= 0) {
    *error = "only 8- or 16-bit, mono or stereo PCM with a sample rate is taken";
    return false;
  }
  return true;
}
