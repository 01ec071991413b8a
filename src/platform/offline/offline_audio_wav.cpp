/*
 * Writes 16-bit PCM sound behind a 44-byte header whose two size fields are known only at the end.
 * WavCreate writes them for no data, WavAppend adds values, and WavFinish seeks back to patch them
 * before handing the file to FinishWholeFile.
 */
#include "platform/offline/offline_audio_wav.h"

#include "platform/offline/whole_file.h"

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

void Tag(uint8_t* p, const char* tag) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(tag[i]);
}

constexpr int HEADER_BYTES = 44;

void BuildHeader(uint8_t* h, int32_t rate, int32_t channels, uint32_t dataBytes) {
  Tag(h, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the data.
  Put32(h + 4, 36 + dataBytes);
  Tag(h + 8, "WAVE");
  Tag(h + 12, "fmt ");
  Put32(h + 16, 16);  // format chunk size
  Put16(h + 20, 1);   // PCM
  Put16(h + 22, uint32_t(channels));
  Put32(h + 24, uint32_t(rate));
  Put32(h + 28, uint32_t(rate * channels * 2));  // bytes per second
  Put16(h + 32, uint32_t(channels * 2));         // bytes per frame
  Put16(h + 34, 16);                             // bits per value
  Tag(h + 36, "data");
  Put32(h + 40, dataBytes);
}

}  // namespace

std::FILE* WavCreate(const char* path, int32_t rate, int32_t channels) {
  std::FILE* file = OpenWholeFile(path);
  if (!file) return nullptr;
  uint8_t header[HEADER_BYTES];
  BuildHeader(header, rate, channels, 0);
  if (std::fwrite(header, 1, HEADER_BYTES, file) != HEADER_BYTES) {
    FinishWholeFile(path, file, 0);
    return nullptr;
  }
  return file;
}

// Values go out low byte first whatever the machine's byte order, through a buffer of 512 values:
// 1200 are written as 512, 512 and 176.
int WavAppend(std::FILE* file, const int16_t* values, int32_t count) {
  uint8_t buffer[1024];
  int32_t done = 0;
  while (done < count) {
    int32_t n = count - done < 512 ? count - done : 512;
    for (int32_t i = 0; i < n; ++i) Put16(buffer + 2 * i, uint16_t(values[done + i]));
    if (std::fwrite(buffer, 2, size_t(n), file) != size_t(n)) return -1;
    done += n;
  }
  return 0;
}

int WavFinish(const char* path, std::FILE* file, int64_t dataBytes, bool ok) {
  uint8_t size[4];
  // Capped so that adding 36 still fits 32 bits: 0xFFFFFFD0 + 36 = 0xFFFFFFF4.
  uint32_t bytes = dataBytes > 0xFFFFFFD0ll ? 0xFFFFFFD0u : uint32_t(dataBytes);
  int result = 0;
  Put32(size, 36 + bytes);
  if (std::fseek(file, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file) != 4) result = -1;
  Put32(size, bytes);
  if (std::fseek(file, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file) != 4) result = -1;
  // A failed patch makes the file count as not whole, even if every append succeeded.
  return FinishWholeFile(path, file, ok && result == 0) ? 0 : -1;
}
