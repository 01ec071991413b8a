// BMP reading. Rows are read with their 4-byte padding from the data offset
// the header gives (when it points inside the file past the headers; 54 or
// 1078 otherwise), bottom-up or, for a negative height, top-down.
#include <cstring>

#include "core/byte_order.h"
#include "core/file.h"
#include "core/image.h"
#include "core/stackheap.h"

namespace {

constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;
constexpr int32_t kHeaderBytes = kFileHeaderSize + kInfoHeaderSize;  // 54
constexpr int32_t kPaletteEntries = 256;
constexpr int32_t kDataOffset8 = kHeaderBytes + kPaletteEntries * 4;  // 1078

struct BmpInfo {
  int32_t width;
  int32_t height;  // rows, always positive
  bool topDown;
  int32_t bitsPerPixel;
  int32_t dataOffset;
  int32_t stride;  // bytes per stored row, padding included
  int32_t paletteOffset;
  int32_t paletteEntries;
};

int32_t FileLength(FileHandle* f) {
  FileSeek(f, 0, 2);
  const int32_t length = FileTell(f);
  FileSeek(f, 0, 0);
  return length;
}

// Reads and checks the headers; bitsPerPixel forces how the data are taken
// (0 = as the file says).
bool ReadInfo(FileHandle* f, int32_t forcedBits, BmpInfo* info) {
  const int32_t fileLength = FileLength(f);
  unsigned char hdr[kHeaderBytes];
  if (fileLength < kHeaderBytes || FileRead(hdr, 1, kHeaderBytes, f) != kHeaderBytes) return false;
  if (hdr[0] != 'B' || hdr[1] != 'M') return false;
  const int32_t headerOffset = static_cast<int32_t>(LoadLe32(hdr + 10));
  const int32_t infoSize = static_cast<int32_t>(LoadLe32(hdr + 14));
  const int32_t width = static_cast<int32_t>(LoadLe32(hdr + 18));
  const int32_t height = static_cast<int32_t>(LoadLe32(hdr + 22));
  const int32_t compression = static_cast<int32_t>(LoadLe32(hdr + 30));
  const int32_t colorsUsed = static_cast<int32_t>(LoadLe32(hdr + 46));
  info->bitsPerPixel = forcedBits ? forcedBits : LoadLe16(hdr + 28);
  if (infoSize < kInfoHeaderSize || infoSize > fileLength - kFileHeaderSize || compression != 0) return false;
  if (info->bitsPerPixel != 8 && info->bitsPerPixel != 24 && info->bitsPerPixel != 32) return false;
  if (height == INT32_MIN) return false;
  info->width = width;
  info->topDown = height < 0;
  info->height = height < 0 ? -height : height;
  if (!ImageSizeFits(info->width, info->height, 4)) return false;
  info->stride = (info->width * info->bitsPerPixel + 31) / 32 * 4;
  const int64_t dataBytes = static_cast<int64_t>(info->stride) * info->height;
  const int32_t headersEnd = kFileHeaderSize + infoSize;
  if (headerOffset >= headersEnd && headerOffset + dataBytes <= fileLength)
    info->dataOffset = headerOffset;
  else
    info->dataOffset = info->bitsPerPixel == 8 ? kDataOffset8 : kHeaderBytes;
  if (info->dataOffset + dataBytes > fileLength) return false;  // truncated
  info->paletteOffset = headersEnd;
  const int32_t room = (info->dataOffset - headersEnd) / 4;
  info->paletteEntries = colorsUsed > 0 && colorsUsed < kPaletteEntries ? colorsUsed : kPaletteEntries;
  if (info->paletteEntries > room) info->paletteEntries = room > 0 ? room : 0;
  return true;
}

// The stored rows in one block (pmalloc), or null.
unsigned char* ReadRows(FileHandle* f, const BmpInfo& info) {
  const int32_t bytes = info.stride * info.height;
  auto* rows = static_cast<unsigned char*>(pmalloc(bytes));
  if (!rows) return nullptr;
  FileSeek(f, info.dataOffset, 0);
  if (FileRead(rows, 1, bytes, f) != bytes) {
    pfree(rows);
    return nullptr;
  }
  return rows;
}

// The stored row that becomes image row y.
const unsigned char* StoredRow(const unsigned char* rows, const BmpInfo& info, int32_t y) {
  const int32_t r = info.topDown ? y : info.height - 1 - y;
  return rows + static_cast<int64_t>(r) * info.stride;
}

void ReadPalette(FileHandle* f, const BmpInfo& info, uint32_t palette[kPaletteEntries]) {
  std::memset(palette, 0, sizeof(uint32_t) * kPaletteEntries);
  unsigned char bytes[kPaletteEntries * 4];
  FileSeek(f, info.paletteOffset, 0);
  const int32_t n = FileRead(bytes, 4, info.paletteEntries, f);
  for (int32_t i = 0; i < n; ++i) palette[i] = LoadLe32(bytes + 4 * i) & 0xFFFFFF;
}

void ConvertRow(const unsigned char* row, const BmpInfo& info, const uint32_t* palette, uint32_t* out) {
  switch (info.bitsPerPixel) {
    case 8:
      for (int32_t x = 0; x < info.width; ++x) out[x] = palette[row[x]];
      break;
    case 24:
      for (int32_t x = 0; x < info.width; ++x, row += 3)
        out[x] = row[0] | static_cast<uint32_t>(row[1]) << 8 | static_cast<uint32_t>(row[2]) << 16;
      break;
    default:  // 32: blue, green, red, unused
      for (int32_t x = 0; x < info.width; ++x, row += 4)
        out[x] = row[0] | static_cast<uint32_t>(row[1]) << 8 | static_cast<uint32_t>(row[2]) << 16;
      break;
  }
}

uint32_t* ReadColour(FileHandle* f, const BmpInfo& info) {
  uint32_t palette[kPaletteEntries];
  if (info.bitsPerPixel == 8) ReadPalette(f, info, palette);
  auto* image = static_cast<uint32_t*>(pmalloc(info.width * info.height * 4));
  if (!image) return nullptr;
  unsigned char* rows = ReadRows(f, info);
  if (!rows) {
    pfree(image);
    return nullptr;
  }
  for (int32_t y = 0; y < info.height; ++y)
    ConvertRow(StoredRow(rows, info, y), info, palette, image + static_cast<int64_t>(y) * info.width);
  pfree(rows);
  return image;
}

unsigned char* ReadIndices(FileHandle* f, const BmpInfo& info) {
  auto* map = static_cast<unsigned char*>(pmalloc(info.width * info.height));
  if (!map) return nullptr;
  unsigned char* rows = ReadRows(f, info);
  if (!rows) {
    pfree(map);
    return nullptr;
  }
  for (int32_t y = 0; y < info.height; ++y)
    std::memcpy(map + static_cast<int64_t>(y) * info.width, StoredRow(rows, info, y), static_cast<size_t>(info.width));
  pfree(rows);
  return map;
}

// Opens name and reads its headers; null (file closed) when it is no usable BMP.
FileHandle* OpenBmp(const char* name, int32_t forcedBits, BmpInfo* info) {
  FileHandle* f = FileOpen(name, "rb");
  if (f && !ReadInfo(f, forcedBits, info)) {
    FileClose(f);
    return nullptr;
  }
  return f;
}

}  // namespace

uint32_t* ReadBmp(const char* name, int32_t* width, int32_t* height) {
  BmpInfo info;
  FileHandle* f = OpenBmp(name, 0, &info);
  if (!f) return nullptr;
  uint32_t* image = ReadColour(f, info);
  FileClose(f);
  if (image) {
    *width = info.width;
    *height = info.height;
  }
  return image;
}

unsigned char* ReadBmp8(const char* name, int32_t* width, int32_t* height) {
  BmpInfo info;
  FileHandle* f = OpenBmp(name, 0, &info);
  if (!f) return nullptr;
  if (info.bitsPerPixel == 8) {
    unsigned char* map = ReadIndices(f, info);
    FileClose(f);
    if (map) {
      *width = info.width;
      *height = info.height;
    }
    return map;
  }
  // Another depth: callers want one byte per pixel, so give the grey values.
  uint32_t* image = ReadColour(f, info);
  FileClose(f);
  if (!image) return nullptr;
  const int32_t count = info.width * info.height;
  auto* map = static_cast<unsigned char*>(pmalloc(count));
  if (map) {
    for (int32_t i = 0; i < count; ++i) map[i] = GreyOfPixel(image[i]);
    *width = info.width;
    *height = info.height;
  }
  pfree(image);
  return map;
}

unsigned char* ReadBmp8Unchecked(const char* name, int32_t* width, int32_t* height) {
  BmpInfo info;
  FileHandle* f = OpenBmp(name, 8, &info);
  if (!f) return nullptr;
  unsigned char* map = ReadIndices(f, info);
  FileClose(f);
  if (map) {
    *width = info.width;
    *height = info.height;
  }
  return map;
}
