// BMP reading. Rows are read with their 4-byte padding from the data offset
// the header gives (when it points inside the file past the headers; 54 or
// 1078 otherwise), bottom-up or, for a negative height, top-down. 8-bit files
// may be RLE8-compressed and 32-bit ones may give their channel masks
// (BI_BITFIELDS), as image tools write them for palette and alpha images.
#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "core/file.h"
#include "core/image.h"
#include "core/stackheap.h"

namespace {

constexpr int32_t FILE_HEADER_SIZE = 14;
constexpr int32_t INFO_HEADER_SIZE = 40;
constexpr int32_t HEADER_BYTES = FILE_HEADER_SIZE + INFO_HEADER_SIZE;  // 54
constexpr int32_t PALETTE_ENTRIES = 256;
constexpr int32_t DATA_OFFSET8 = HEADER_BYTES + PALETTE_ENTRIES * 4;  // 1078
constexpr int32_t PLAIN = 0, RLE8 = 1, BITFIELDS = 3;

// Where one channel sits in a 32-bit pixel, and how many bits it has.
struct Channel {
  int32_t shift;
  int32_t bits;
};

struct BmpInfo {
  int32_t width;
  int32_t height;  // rows, always positive
  bool topDown;
  int32_t bitsPerPixel;
  int32_t compression;
  int32_t dataOffset;
  int32_t dataBytes;  // RLE8: the compressed bytes from dataOffset to the end of the file
  int32_t stride;     // bytes per stored (or decoded) row, padding included
  int32_t paletteOffset;
  int32_t paletteEntries;
  Channel red, green, blue;  // 32-bit pixels
};

int32_t FileLength(FileHandle* f) {
  FileSeek(f, 0, 2);
  const int32_t length = FileTell(f);
  FileSeek(f, 0, 0);
  return length;
}

Channel ChannelOfMask(uint32_t mask) {
  Channel c{0, 0};
  if (!mask) return c;
  while (!(mask & 1)) mask >>= 1, ++c.shift;
  while (mask & 1) mask >>= 1, ++c.bits;
  if (mask) c.bits = -1;  // the mask's bits are not contiguous
  return c;
}

// The channel masks of a BI_BITFIELDS file: after a 40-byte info header, or
// inside a larger one (same offsets).
bool ReadMasks(FileHandle* f, BmpInfo* info) {
  unsigned char masks[12];
  FileSeek(f, HEADER_BYTES, 0);
  if (FileRead(masks, 1, 12, f) != 12) return false;
  info->red = ChannelOfMask(LoadLe32(masks));
  info->green = ChannelOfMask(LoadLe32(masks + 4));
  info->blue = ChannelOfMask(LoadLe32(masks + 8));
  for (const Channel& c : {info->red, info->green, info->blue})
    if (c.bits < 0 || c.bits > 8) return false;
  return true;
}

bool Refuse(const char* reason) {
  SetImageProblem("%s", reason);
  return false;
}

// Reads and checks the headers; forcedBits forces how the data are taken
// (0 = as the file says).
bool ReadInfo(FileHandle* f, int32_t forcedBits, BmpInfo* info) {
  const int32_t fileLength = FileLength(f);
  unsigned char hdr[HEADER_BYTES];
  if (fileLength < HEADER_BYTES || FileRead(hdr, 1, HEADER_BYTES, f) != HEADER_BYTES)
    return Refuse("shorter than a BMP header");
  if (hdr[0] != 'B' || hdr[1] != 'M') return Refuse("not a BMP file (no \"BM\" signature)");
  const int32_t headerOffset = static_cast<int32_t>(LoadLe32(hdr + 10));
  const int32_t infoSize = static_cast<int32_t>(LoadLe32(hdr + 14));
  const int32_t width = static_cast<int32_t>(LoadLe32(hdr + 18));
  const int32_t height = static_cast<int32_t>(LoadLe32(hdr + 22));
  const int32_t fileBits = LoadLe16(hdr + 28);
  const int32_t colorsUsed = static_cast<int32_t>(LoadLe32(hdr + 46));
  info->compression = static_cast<int32_t>(LoadLe32(hdr + 30));
  info->bitsPerPixel = forcedBits ? forcedBits : fileBits;
  info->red = {16, 8};
  info->green = {8, 8};
  info->blue = {0, 8};
  if (infoSize < INFO_HEADER_SIZE || infoSize > fileLength - FILE_HEADER_SIZE)
    return Refuse("damaged BMP header");
  if (info->bitsPerPixel != 8 && info->bitsPerPixel != 24 && info->bitsPerPixel != 32) {
    SetImageProblem("%i bits per pixel (8, 24 or 32 are read)", static_cast<int>(info->bitsPerPixel));
    return false;
  }
  const bool rle = info->compression == RLE8 && fileBits == 8 && info->bitsPerPixel == 8;
  const bool bitfields = info->compression == BITFIELDS && fileBits == 32 && info->bitsPerPixel == 32;
  if (info->compression != PLAIN && !rle && !bitfields) {
    SetImageProblem("compression %i at %i bits per pixel (plain, RLE8 or 32-bit bit fields are read)",
                    static_cast<int>(info->compression), static_cast<int>(fileBits));
    return false;
  }
  if (bitfields && !ReadMasks(f, info)) return Refuse("BMP channel masks wider than 8 bits or broken");
  if (height == INT32_MIN || (rle && height < 0)) return Refuse("bad BMP height");
  info->width = width;
  info->topDown = height < 0;
  info->height = height < 0 ? -height : height;
  if (!ImageSizeFits(info->width, info->height, 4)) {
    SetImageProblem("size %ix%i is empty or too large", static_cast<int>(width), static_cast<int>(height));
    return false;
  }
  info->stride = (info->width * info->bitsPerPixel + 31) / 32 * 4;
  const int64_t dataBytes = static_cast<int64_t>(info->stride) * info->height;
  const int32_t headersEnd =
      FILE_HEADER_SIZE + infoSize + (bitfields && infoSize == INFO_HEADER_SIZE ? 12 : 0);
  if (rle) {
    // The compressed size is not known before decoding: the offset must be right.
    info->dataOffset = headerOffset >= headersEnd && headerOffset < fileLength ? headerOffset : DATA_OFFSET8;
    if (info->dataOffset >= fileLength) return Refuse("truncated (no pixel data)");
    info->dataBytes = fileLength - info->dataOffset;
  } else {
    if (headerOffset >= headersEnd && headerOffset + dataBytes <= fileLength)
      info->dataOffset = headerOffset;
    else
      info->dataOffset = info->bitsPerPixel == 8 ? DATA_OFFSET8 : HEADER_BYTES;
    if (info->dataOffset + dataBytes > fileLength) return Refuse("truncated (the pixel data end early)");
    info->dataBytes = static_cast<int32_t>(dataBytes);
  }
  info->paletteOffset = headersEnd;
  const int32_t room = (info->dataOffset - headersEnd) / 4;
  info->paletteEntries = colorsUsed > 0 && colorsUsed < PALETTE_ENTRIES ? colorsUsed : PALETTE_ENTRIES;
  if (info->paletteEntries > room) info->paletteEntries = room > 0 ? room : 0;
  return true;
}

// Expands RLE8 data into stored rows (bottom row first, stride bytes each);
// pixels the data leave out stay 0. Runs that reach past a row or past the
// image are cut, never written outside.
void DecodeRle8(const unsigned char* in, int32_t length, const BmpInfo& info, unsigned char* rows) {
  int32_t x = 0, y = 0, i = 0;
  auto put = [&](unsigned char v) {
    if (x < info.width && y < info.height) rows[static_cast<int64_t>(y) * info.stride + x] = v;
    ++x;
  };
  while (i + 1 < length && y < info.height) {
    const int32_t count = in[i], value = in[i + 1];
    i += 2;
    if (count > 0) {
      for (int32_t k = 0; k < count; ++k) put(static_cast<unsigned char>(value));
    } else if (value == 0) {  // end of row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= length) return;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {  // a literal run, padded to an even length
      for (int32_t k = 0; k < value && i < length; ++k) put(in[i++]);
      i += value & 1;
    }
  }
}

// The stored rows in one block (pmalloc), or null.
unsigned char* ReadRows(FileHandle* f, const BmpInfo& info) {
  const int32_t bytes = info.stride * info.height;
  auto* rows = static_cast<unsigned char*>(pmalloc(bytes));
  if (!rows) {
    SetImageProblem("no memory for %i bytes", static_cast<int>(bytes));
    return nullptr;
  }
  FileSeek(f, info.dataOffset, 0);
  if (info.compression != RLE8) {
    if (FileRead(rows, 1, bytes, f) == bytes) return rows;
    SetImageProblem("read error");
    pfree(rows);
    return nullptr;
  }
  auto* packed = static_cast<unsigned char*>(pmalloc(info.dataBytes));
  if (!packed || FileRead(packed, 1, info.dataBytes, f) != info.dataBytes) {
    SetImageProblem(packed ? "read error" : "no memory for the RLE8 data");
    if (packed) pfree(packed);
    pfree(rows);
    return nullptr;
  }
  std::memset(rows, 0, static_cast<size_t>(bytes));
  DecodeRle8(packed, info.dataBytes, info, rows);
  pfree(packed);
  return rows;
}

// The stored row that becomes image row y.
const unsigned char* StoredRow(const unsigned char* rows, const BmpInfo& info, int32_t y) {
  const int32_t r = info.topDown ? y : info.height - 1 - y;
  return rows + static_cast<int64_t>(r) * info.stride;
}

void ReadPalette(FileHandle* f, const BmpInfo& info, uint32_t palette[PALETTE_ENTRIES]) {
  std::memset(palette, 0, sizeof(uint32_t) * PALETTE_ENTRIES);
  unsigned char bytes[PALETTE_ENTRIES * 4];
  FileSeek(f, info.paletteOffset, 0);
  const int32_t n = FileRead(bytes, 4, info.paletteEntries, f);
  for (int32_t i = 0; i < n; ++i) palette[i] = LoadLe32(bytes + 4 * i) & 0xFFFFFF;
}

// One channel of a 32-bit pixel as 0..255.
uint32_t ChannelValue(uint32_t pixel, Channel c) {
  if (c.bits == 0) return 0;
  const uint32_t max = (1u << c.bits) - 1;
  return ((pixel >> c.shift) & max) * 255 / max;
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
    default:  // 32: by the channel masks (blue, green, red, unused when plain)
      for (int32_t x = 0; x < info.width; ++x, row += 4) {
        const uint32_t p = LoadLe32(row);
        out[x] =
            ChannelValue(p, info.blue) | ChannelValue(p, info.green) << 8 | ChannelValue(p, info.red) << 16;
      }
      break;
  }
}

uint32_t* ReadColour(FileHandle* f, const BmpInfo& info) {
  uint32_t palette[PALETTE_ENTRIES];
  if (info.bitsPerPixel == 8) ReadPalette(f, info, palette);
  auto* image = static_cast<uint32_t*>(pmalloc(info.width * info.height * 4));
  if (!image) {
    SetImageProblem("no memory for a %ix%i image", static_cast<int>(info.width),
                    static_cast<int>(info.height));
    return nullptr;
  }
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
  if (!map) {
    SetImageProblem("no memory for a %ix%i map", static_cast<int>(info.width), static_cast<int>(info.height));
    return nullptr;
  }
  unsigned char* rows = ReadRows(f, info);
  if (!rows) {
    pfree(map);
    return nullptr;
  }
  for (int32_t y = 0; y < info.height; ++y)
    std::memcpy(map + static_cast<int64_t>(y) * info.width, StoredRow(rows, info, y),
                static_cast<size_t>(info.width));
  pfree(rows);
  return map;
}

// Opens name and reads its headers; null (file closed) when it is no usable BMP.
FileHandle* OpenBmp(const char* name, int32_t forcedBits, BmpInfo* info) {
  ClearImageProblem();
  FileHandle* f = FileOpen(name, "rb");
  if (!f) {
    SetImageProblem("%s", FileOpenFailure(name));
    return nullptr;
  }
  if (!ReadInfo(f, forcedBits, info)) {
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
