// The PNG encoder: every picture decodes (with libpng) to exactly its pixels,
// whatever the filter, and the bytes depend only on the picture.
#include "platform/offline/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Picture {
  std::string name;
  int32_t width, height;
  std::vector<uint32_t> pixels;  // pitch of width pixels
};

uint32_t Random(uint32_t* seed) {
  *seed = *seed * 1664525u + 1013904223u;
  return *seed >> 8;
}

Picture Make(const std::string& name, int32_t w, int32_t h,
             const std::function<uint32_t(int32_t, int32_t)>& at) {
  Picture p{name, w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) p.pixels[static_cast<size_t>(y) * w + x] = at(x, y);
  return p;
}

std::vector<Picture> Pictures() {
  uint32_t seed = 7;
  std::vector<Picture> list;
  list.push_back(Make("black 640x480", 640, 480, [](int32_t, int32_t) { return 0u; }));
  // The top byte is not part of the picture: it must not reach the file.
  list.push_back(Make("flat with top byte set", 640, 480, [](int32_t, int32_t) { return 0xFF3080C0u; }));
  list.push_back(Make("noise", 640, 480, [&](int32_t, int32_t) { return Random(&seed); }));
  list.push_back(Make("gradients", 640, 480, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255));
  }));
  list.push_back(Make("1x1", 1, 1, [](int32_t, int32_t) { return 0x00ABCDEFu; }));
  list.push_back(
      Make("width 1", 1, 300, [](int32_t, int32_t y) { return y < 150 ? 0x00102030u : y * 0x010101u; }));
  list.push_back(
      Make("odd 7x5", 7, 5, [&](int32_t x, int32_t) { return x < 3 ? Random(&seed) : 0x00FFFFFFu; }));
  // Runs of 258 bytes (the longest match) and one or two either side.
  for (int32_t w : {86, 87, 88, 173, 174})
    list.push_back(Make("flat rows " + std::to_string(w), w, 3,
                        [](int32_t x, int32_t y) { return x == 0 ? 0x00FF00FFu : 0x00010101u * y; }));
  // Byte values with halving frequencies: the optimal code is longer than
  // DEFLATE's 15 bits, so the code lengths have to be limited.
  list.push_back(Make("skewed bytes", 640, 480, [&](int32_t, int32_t) {
    uint32_t v = 0;
    for (int32_t b = 0; b < 24; b += 8)
      v |= static_cast<uint32_t>(std::countr_zero(Random(&seed) | 1u << 23)) << b;
    return v;
  }));
  // Rows that repeat the one above (matches a row back), also where a row
  // is longer than DEFLATE's 32 KB window.
  std::vector<uint32_t> noiseRow(11000);
  for (uint32_t& v : noiseRow) v = Random(&seed);
  list.push_back(
      Make("repeated rows", 640, 64, [&](int32_t x, int32_t y) { return noiseRow[x + (y / 8) % 3]; }));
  list.push_back(Make("repeated wide rows", 11000, 3, [&](int32_t x, int32_t) { return noiseRow[x]; }));
  list.push_back(Make("scene", 640, 480, [](int32_t x, int32_t y) {
    const int32_t dx = x - 320, dy = y - 240;
    return dx * dx + dy * dy < 150 * 150 ? static_cast<uint32_t>(0x00400000 + (x / 4) * 0x000101) : 0u;
  }));
  return list;
}

// The decoded RGB as 0x00RRGGBB, or empty when libpng refuses the bytes.
std::vector<uint32_t> Decode(const std::vector<uint8_t>& png, int32_t* width, int32_t* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  *width = static_cast<int32_t>(image.width);
  *height = static_cast<int32_t>(image.height);
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); i++)
    pixels[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  return pixels;
}

TEST(PngWriter, EveryPictureDecodesToItsPixelsWithEachFilter) {
  for (const Picture& p : Pictures()) {
    std::vector<uint32_t> expected = p.pixels;
    for (uint32_t& v : expected) v &= 0x00FFFFFFu;
    for (int32_t filter : {PNG_ROW_FILTER_NONE, PNG_ROW_FILTER_SUB, PNG_ROW_FILTER_UP}) {
      SCOPED_TRACE(p.name + ", filter " + std::to_string(filter));
      std::vector<uint8_t> png;
      ASSERT_EQ(EncodePng(p.pixels.data(), p.width, p.height, p.width * 4, &png, PngSettings{filter}), 1);
      int32_t w = 0, h = 0;
      const std::vector<uint32_t> decoded = Decode(png, &w, &h);
      ASSERT_FALSE(decoded.empty()) << "libpng refused the file";
      EXPECT_EQ(w, p.width);
      EXPECT_EQ(h, p.height);
      EXPECT_TRUE(decoded == expected);
    }
  }
}

TEST(PngWriter, CompressesFlatAreasAndKeepsNoiseNearItsSize) {
  const std::vector<Picture> list = Pictures();
  std::vector<uint8_t> png;
  ASSERT_EQ(EncodePng(list[0].pixels.data(), 640, 480, 640 * 4, &png), 1);
  EXPECT_LT(png.size(), 8000u);  // 921,600 bytes of rows
  ASSERT_EQ(EncodePng(list[2].pixels.data(), 640, 480, 640 * 4, &png), 1);
  EXPECT_LT(png.size(), 921600u + 921600u / 100);  // stored blocks: a few bytes a 64 KB
  // Noise rows repeated eight times: little more than one row in eight.
  const Picture& repeated = list[list.size() - 3];
  ASSERT_EQ(EncodePng(repeated.pixels.data(), 640, 64, 640 * 4, &png), 1);
  EXPECT_LT(png.size(), 640u * 64 * 3 / 6);
}

TEST(PngWriter, PaddedRowsAndBadArguments) {
  // A pitch wider than the row: the padding is not part of the picture.
  std::vector<uint32_t> padded(5 * 4, 0xDEADBEEFu);
  for (int32_t y = 0; y < 4; y++)
    for (int32_t x = 0; x < 3; x++) padded[y * 5 + x] = static_cast<uint32_t>(y * 3 + x) * 0x00111111u;
  std::vector<uint8_t> png;
  ASSERT_EQ(EncodePng(padded.data(), 3, 4, 5 * 4, &png), 1);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> decoded = Decode(png, &w, &h);
  ASSERT_EQ(decoded.size(), 12u);
  for (int32_t i = 0; i < 12; i++) EXPECT_EQ(decoded[i], static_cast<uint32_t>(i) * 0x00111111u) << i;

  EXPECT_EQ(EncodePng(padded.data(), 0, 4, 20, &png), 0);
  EXPECT_TRUE(png.empty());
  EXPECT_EQ(EncodePng(padded.data(), 3, 0, 20, &png), 0);
  EXPECT_EQ(EncodePng(padded.data(), 5, 4, 8, &png), 0);  // pitch shorter than a row
  EXPECT_EQ(EncodePng(padded.data(), 3, 4, 20, &png, PngSettings{4}), 0);
}

TEST(PngWriter, SameBytesOnEveryRunAndThread) {
  const std::vector<Picture> list = Pictures();
  std::vector<std::vector<uint8_t>> serial(list.size()), threaded(list.size());
  for (size_t k = 0; k < list.size(); k++)
    EncodePng(list[k].pixels.data(), list[k].width, list[k].height, list[k].width * 4, &serial[k]);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < list.size(); k++)
    threads.emplace_back([&, k] {
      EncodePng(list[k].pixels.data(), list[k].width, list[k].height, list[k].width * 4, &threaded[k]);
    });
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < list.size(); k++) {
    EXPECT_FALSE(serial[k].empty()) << list[k].name;
    EXPECT_TRUE(serial[k] == threaded[k]) << list[k].name;
  }
}

}  // namespace
