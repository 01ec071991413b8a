// BMP and JPEG readers: files from other tools with their reference decodes,
// generated files for layouts and sampling, and damaged files.
#include "core/image.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/byte_order.h"
#include "core_test_env.h"
#include "lib/bmp_writer.h"
#include "lib/jpeg_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

const std::filesystem::path IMAGES = std::filesystem::path(VELMORA_TESTDATA_DIR) / "img";

// A binary PPM (P6) or PGM (P5) as frame-buffer pixels.
struct Reference {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Reference ReadNetpbm(const std::filesystem::path& path) {
  const Bytes bytes = ReadAll(path);
  std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 32));
  std::istringstream in(head);
  std::string magic;
  int maxValue = 0;
  Reference ref;
  in >> magic >> ref.width >> ref.height >> maxValue;
  const size_t start = static_cast<size_t>(in.tellg()) + 1;
  const int channels = magic == "P6" ? 3 : 1;
  for (size_t i = 0; i < static_cast<size_t>(ref.width) * ref.height; ++i) {
    const unsigned char* p = &bytes[start + i * channels];
    ref.pixels.push_back(channels == 3 ? (p[0] << 16 | p[1] << 8 | p[2]) : p[0] * 0x010101u);
  }
  return ref;
}

class ImageTest : public CoreFileTest {
 protected:
  // GTEST_SKIP only leaves this helper: each test returns when IsSkipped().
  void RequireImages() {
    if (!std::filesystem::is_directory(IMAGES)) GTEST_SKIP() << "no " << IMAGES;
  }
  // Copies a test file into the current folder under name.
  static void Place(const char* file, const std::string& name) { WriteFile(name, ReadAll(IMAGES / file)); }

  static void ExpectPixels(const uint32_t* image, int32_t w, int32_t h, const Reference& ref,
                           const char* what) {
    ASSERT_NE(image, nullptr) << what;
    ASSERT_EQ(w, ref.width) << what;
    ASSERT_EQ(h, ref.height) << what;
    int wrong = 0;
    for (size_t i = 0; i < ref.pixels.size(); ++i) wrong += image[i] != ref.pixels[i];
    EXPECT_EQ(wrong, 0) << what << ": pixels differ from the reference";
  }
};

TEST_F(ImageTest, BmpFilesMatchTheirReferencePixels) {
  RequireImages();
  if (IsSkipped()) return;
  struct Case {
    const char* bmp;
    const char* ref;
  };
  for (const Case c :
       {Case{"bmp24_256x256.bmp", "src_256x256.ppm"}, Case{"bmp24_37x23_pad.bmp", "src_37x23.ppm"},
        Case{"bmp8_128x128.bmp", "bmp8_128x128.ref.ppm"}}) {
    Place(c.bmp, "t.bmp");
    int32_t w = 0, h = 0;
    uint32_t* image = ReadBmp("t.bmp", &w, &h);
    ExpectPixels(image, w, h, ReadNetpbm(IMAGES / c.ref), c.bmp);
    if (image) pfree(image);
  }
}

TEST_F(ImageTest, FirstPixelComesFromTheLastStoredRow) {
  RequireImages();
  if (IsSkipped()) return;
  const Bytes file = ReadAll(IMAGES / "bmp24_256x256.bmp");
  Place("bmp24_256x256.bmp", "t.bmp");
  int32_t w = 0, h = 0;
  uint32_t* image = ReadBmp("t.bmp", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(w * h, 65536);
  const unsigned char* last = &file[54 + 255 * 256 * 3];
  EXPECT_EQ(image[0], static_cast<uint32_t>(last[0] | last[1] << 8 | last[2] << 16));
  EXPECT_EQ(image[0] >> 24, 0u);
  pfree(image);
}

TEST_F(ImageTest, Bmp8GivesPaletteIndicesOrGrey) {
  RequireImages();
  if (IsSkipped()) return;
  const Bytes file = ReadAll(IMAGES / "bmp8_128x128.bmp");
  const Reference ref = ReadNetpbm(IMAGES / "bmp8_128x128.ref.ppm");
  Place("bmp8_128x128.bmp", "m.bmp");
  int32_t w = 0, h = 0, uw = 0, uh = 0;
  unsigned char* map = ReadBmp8("m.bmp", &w, &h);
  unsigned char* unchecked = ReadBmp8Unchecked("m.bmp", &uw, &uh);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(unchecked, nullptr);
  ASSERT_EQ(w, 128);
  ASSERT_EQ(h, 128);
  EXPECT_EQ(uw, w);
  int wrong = 0;
  for (int32_t i = 0; i < w * h; ++i) {
    const unsigned char* entry = &file[54 + 4 * map[i]];
    wrong += static_cast<uint32_t>(entry[2] << 16 | entry[1] << 8 | entry[0]) != ref.pixels[i];
    wrong += unchecked[i] != map[i];
  }
  EXPECT_EQ(wrong, 0);
  pfree(unchecked);
  pfree(map);

  // A 24-bit file gives one grey byte per pixel.
  Place("bmp24_256x256.bmp", "c.bmp");
  int32_t cw = 0, ch = 0;
  uint32_t* colour = ReadBmp("c.bmp", &cw, &ch);
  unsigned char* grey = ReadBmp8("c.bmp", &w, &h);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(w, cw);
  wrong = 0;
  for (int32_t i = 0; i < w * h; ++i) wrong += grey[i] != GreyOfPixel(colour[i]);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(GreyOfPixel(0xFFFFFF), 255);
  EXPECT_EQ(GreyOfPixel(0x0000FF), 29);  // blue weighs least
  pfree(grey);
  pfree(colour);
}

TEST_F(ImageTest, JpegFilesMatchLibjpegDecodes) {
  RequireImages();
  if (IsSkipped()) return;
  struct Case {
    const char* jpg;
    const char* ref;
  };
  for (const Case c :
       {Case{"jpeg_baseline_64.jpg", "jpeg_baseline_64.ref.ppm"},
        Case{"jpeg_progressive_64.jpg", "jpeg_progressive_64.ref.ppm"},
        Case{"jpeg_gray_64.jpg", "jpeg_gray_64.ref.pgm"}, Case{"cat.jpg", "cat.djpeg.ref.pgm"}}) {
    Place(c.jpg, "t.jpg");
    int32_t w = 0, h = 0;
    uint32_t* image = ReadJpeg("t.jpg", &w, &h);
    ExpectPixels(image, w, h, ReadNetpbm(IMAGES / c.ref), c.jpg);
    if (image) pfree(image);
  }
}

TEST_F(ImageTest, ArchiveMembersReadLikeDiskFiles) {
  RequireImages();
  if (IsSkipped()) return;
  const Bytes jpg = ReadAll(IMAGES / "jpeg_baseline_64.jpg"), bmp = ReadAll(IMAGES / "bmp24_37x23_pad.bmp");
  WriteArchive({{"stored.jpg", jpg, ArchiveMethodChoice::Stored},
                {"packed.jpg", jpg, ArchiveMethodChoice::Lzrw3},
                {"packed.bmp", bmp, ArchiveMethodChoice::Lzrw3}});
  const Reference jref = ReadNetpbm(IMAGES / "jpeg_baseline_64.ref.ppm");
  for (const char* name : {"stored.jpg", "PACKED.JPG"}) {
    int32_t w = 0, h = 0;
    uint32_t* image = ReadJpeg(name, &w, &h);
    ExpectPixels(image, w, h, jref, name);
    if (image) pfree(image);
  }
  int32_t w = 0, h = 0;
  uint32_t* image = ReadBmp("packed.bmp", &w, &h);
  ExpectPixels(image, w, h, ReadNetpbm(IMAGES / "src_37x23.ppm"), "packed.bmp");
  if (image) pfree(image);
}

void AppendLe32(Bytes* bytes, std::initializer_list<uint32_t> values) {
  for (uint32_t v : values) {
    bytes->resize(bytes->size() + 4);
    StoreLe32(&(*bytes)[bytes->size() - 4], v);
  }
}

std::vector<uint32_t> Pattern(int32_t w, int32_t h) {
  std::vector<uint32_t> p;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.push_back(static_cast<uint32_t>(x | y << 10));
  return p;
}

TEST_F(ImageTest, TopDownAndBottomUpReadTheSame) {
  const std::vector<uint32_t> pixels = Pattern(6, 5);  // 18-byte rows: padded
  std::vector<unsigned char> indices;
  for (uint32_t p : pixels) indices.push_back(static_cast<unsigned char>(p * 7));
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010203u;
  for (bool topDown : {false, true}) {
    WriteFile("c.bmp", BuildBmp24(6, 5, pixels, topDown));
    WriteFile("m.bmp", BuildBmp8(6, 5, indices, palette, topDown));
    int32_t w = 0, h = 0;
    uint32_t* image = ReadBmp("c.bmp", &w, &h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(image, image + w * h), pixels) << topDown;
    EXPECT_EQ(h, 5);
    pfree(image);
    unsigned char* map = ReadBmp8("m.bmp", &w, &h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(map, map + w * h), indices) << topDown;
    pfree(map);
    image = ReadBmp("m.bmp", &w, &h);
    ASSERT_NE(image, nullptr);
    for (int32_t i = 0; i < w * h; ++i) EXPECT_EQ(image[i], palette[indices[i]]) << i;
    pfree(image);
  }
}

TEST_F(ImageTest, HeaderDataOffsetIsHonoured) {
  // An 8-bit file with a two-entry palette, as tools write for two-colour images.
  const std::vector<unsigned char> indices = {0, 1, 1, 0, 1, 0, 0, 1};
  Bytes shortPalette = BuildBmp8(4, 2, indices, {0x102030, 0xA0B0C0});
  shortPalette.erase(shortPalette.begin() + 54 + 8, shortPalette.begin() + 54 + 1024);
  StoreLe32(&shortPalette[10], 54 + 8);
  StoreLe32(&shortPalette[46], 2);
  WriteFile("two.bmp", shortPalette);
  int32_t w = 0, h = 0;
  unsigned char* map = ReadBmp8("two.bmp", &w, &h);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(map, map + 8), indices);
  pfree(map);
  uint32_t* image = ReadBmp("two.bmp", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image[0], 0x102030u);
  EXPECT_EQ(image[1], 0xA0B0C0u);
  pfree(image);

  // A 24-bit file with a 108-byte info header: the data start at 122.
  const std::vector<uint32_t> pixels = Pattern(4, 3);
  Bytes v4 = BuildBmp24(4, 3, pixels);
  v4.insert(v4.begin() + 54, 68, 0xEE);
  StoreLe32(&v4[10], 122);
  StoreLe32(&v4[14], 108);
  WriteFile("v4.bmp", v4);
  image = ReadBmp("v4.bmp", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(image, image + 12), pixels);
  pfree(image);

  // A data offset that points outside the file falls back to 54.
  Bytes badOffset = BuildBmp24(4, 3, pixels);
  StoreLe32(&badOffset[10], 100000);
  WriteFile("bad.bmp", badOffset);
  image = ReadBmp("bad.bmp", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(image, image + 12), pixels);
  pfree(image);
}

TEST_F(ImageTest, ThirtyTwoBitPixelsDropTheirFourthByte) {
  Bytes file = BuildBmp24(2, 2, {0, 0, 0, 0});
  file.resize(54);
  file[28] = 32;
  StoreLe32(&file[2], 54 + 16);
  AppendLe32(&file, {0xFF332211u, 0xFF665544u, 0x00998877u, 0x80CCBBAAu});  // bottom row first
  WriteFile("t.bmp", file);
  int32_t w = 0, h = 0;
  uint32_t* image = ReadBmp("t.bmp", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(image, image + 4),
            (std::vector<uint32_t>{0x998877, 0xCCBBAA, 0x332211, 0x665544}));
  pfree(image);
}

TEST_F(ImageTest, ScaledReadersSampleBySteps) {
  WriteFile("big.bmp", BuildBmp24(640, 480, Pattern(640, 480)));
  WriteFile("small.bmp", BuildBmp24(320, 240, Pattern(320, 240)));
  uint32_t* half = ReadBmpScaled("big.bmp", 320, 240);
  uint32_t* twice = ReadBmpScaled("small.bmp", 640, 480);
  uint32_t* same = ReadBmpScaled("small.bmp", 320, 240);
  ASSERT_NE(half, nullptr);
  ASSERT_NE(twice, nullptr);
  ASSERT_NE(same, nullptr);
  int wrong = 0;
  for (uint32_t y = 0; y < 240; ++y)
    for (uint32_t x = 0; x < 320; ++x) {
      wrong += half[y * 320 + x] != ((2 * x) | (2 * y) << 10);
      wrong += same[y * 320 + x] != (x | y << 10);
    }
  for (uint32_t y = 0; y < 480; ++y)
    for (uint32_t x = 0; x < 640; ++x) wrong += twice[y * 640 + x] != ((x / 2) | (y / 2) << 10);
  EXPECT_EQ(wrong, 0);
  pfree(same);
  pfree(twice);
  pfree(half);

  // A step that is not a whole number: 5 columns to 3 takes 0, 1 (1.67), 3 (3.33).
  std::vector<unsigned char> indices = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14};
  WriteFile("m.bmp", BuildBmp8(5, 2, indices, std::vector<uint32_t>(256, 0)));
  unsigned char* map = ReadBmp8Scaled("m.bmp", 3, 1);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(map, map + 3), (std::vector<unsigned char>{0, 1, 3}));
  pfree(map);
  // Positions are sums of steps, not products: twelve steps of 1/12 add up to just under 1.
  WriteFile("two.bmp", BuildBmp8(2, 1, {0, 1}, std::vector<uint32_t>(256, 0)));
  map = ReadBmp8Scaled("two.bmp", 24, 1);
  ASSERT_NE(map, nullptr);
  std::vector<unsigned char> sums(24, 1);
  std::fill_n(sums.begin(), 13, 0);
  EXPECT_EQ(std::vector<unsigned char>(map, map + 24), sums);
  pfree(map);
  EXPECT_EQ(ReadBmpScaled("small.bmp", 0, 10), nullptr);
}

TEST_F(ImageTest, DamagedFilesGiveNoImage) {
  const Bytes good = BuildBmp24(8, 8, Pattern(8, 8));
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes compressed = good;
  compressed[30] = 1;  // RLE
  Bytes hugeWidth = good;
  StoreLe32(&hugeWidth[18], 0x7FFFFFFF);
  Bytes zeroWidth = good;
  StoreLe32(&zeroWidth[18], 0);
  Bytes oddDepth = good;
  oddDepth[28] = 16;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"not BM", notBm},
      {"truncated pixel data", Bytes(good.begin(), good.end() - 10)},
      {"only the header", Bytes(good.begin(), good.begin() + 54)},
      {"shorter than the header", Bytes(good.begin(), good.begin() + 20)},
      {"compressed", compressed},
      {"huge width", hugeWidth},
      {"zero width", zeroWidth},
      {"16 bits per pixel", oddDepth},
  };
  int32_t w = 0, h = 0;
  for (const auto& c : cases) {
    WriteFile("bad.bmp", c.bytes);
    EXPECT_EQ(ReadBmp("bad.bmp", &w, &h), nullptr) << c.what;
    EXPECT_EQ(ReadBmp8("bad.bmp", &w, &h), nullptr) << c.what;
    EXPECT_EQ(ReadBmpScaled("bad.bmp", 4, 4), nullptr) << c.what;
    EXPECT_STRNE(ImageProblem(), "") << c.what << ": no reason kept";
  }
  EXPECT_EQ(ReadBmp("missing.bmp", &w, &h), nullptr);
  EXPECT_STREQ(ImageProblem(), "not found");
  EXPECT_EQ(ReadJpeg("missing.jpg", &w, &h), nullptr);
  EXPECT_STREQ(ImageProblem(), "not found");
  // A name past the file layer's 55 characters is not reported as missing.
  const std::string longName = std::string(56 - 4, 'n') + ".bmp";
  WriteFile(longName, {});
  EXPECT_EQ(ReadBmp(longName.c_str(), &w, &h), nullptr);
  EXPECT_STREQ(ImageProblem(), "name longer than 55 characters");
  EXPECT_EQ(ReadJpeg(longName.c_str(), &w, &h), nullptr);
  EXPECT_STREQ(ImageProblem(), "name longer than 55 characters");
}

TEST_F(ImageTest, DamagedJpegsGiveNoImage) {
  RequireImages();
  if (IsSkipped()) return;
  const Bytes jpg = ReadAll(IMAGES / "jpeg_baseline_64.jpg");
  Bytes badMarker = jpg;  // a marker that does not belong in the middle of the scan
  badMarker[jpg.size() / 2] = 0xFF;
  badMarker[jpg.size() / 2 + 1] = 0x99;
  Bytes badFrame = jpg;  // image height 0 in the frame header
  for (size_t i = 0; i + 8 < jpg.size(); ++i)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      badFrame[i + 5] = 0;
      badFrame[i + 6] = 0;
      break;
    }
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"truncated in the header", Bytes(jpg.begin(), jpg.begin() + 100)},
      {"stray marker in the scan", badMarker},
      {"frame header of height 0", badFrame},
      {"not a JPEG", Bytes(500, 0x42)},
      {"empty", {}},
  };
  testing::internal::CaptureStderr();
  int32_t w = 0, h = 0;
  for (const auto& c : cases) {
    WriteFile("bad.jpg", c.bytes);
    EXPECT_EQ(ReadJpeg("bad.jpg", &w, &h), nullptr) << c.what;
    EXPECT_STRNE(ImageProblem(), "") << c.what << ": no reason kept";
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the reader itself prints nothing";
}

// A progressive image with its last scan (from its start-of-scan marker
// to the next marker) repeated until the file holds `scans` scans; libjpeg
// only warns of the repeats.
Bytes WithScans(const Bytes& jpg, int scans) {
  std::vector<size_t> starts;
  size_t end = 0;
  for (size_t i = 2; i + 1 < jpg.size(); ++i) {
    if (jpg[i] != 0xFF || jpg[i + 1] == 0 || (jpg[i + 1] >= 0xD0 && jpg[i + 1] <= 0xD7)) continue;
    if (jpg[i + 1] == 0xDA) starts.push_back(i);
    end = i;  // the last marker: the end of the image
  }
  const Bytes last(jpg.begin() + static_cast<ptrdiff_t>(starts.back()),
                   jpg.begin() + static_cast<ptrdiff_t>(end));
  Bytes out(jpg.begin(), jpg.begin() + static_cast<ptrdiff_t>(end));
  for (int n = static_cast<int>(starts.size()); n < scans; ++n)
    out.insert(out.end(), last.begin(), last.end());
  out.insert(out.end(), jpg.begin() + static_cast<ptrdiff_t>(end), jpg.end());
  return out;
}

// Small files that would make large work: scans repeated by the thousand
// (each passes over the whole image) and a progressive frame of a size the
// heap cannot hold (the library would set up its buffers for all of it).
TEST_F(ImageTest, JpegsOfFarMoreWorkThanTheirSizeAreRefused) {
  std::vector<uint32_t> pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x010203);
  const Bytes jpg = BuildJpeg(64, 64, pixels, true);
  Bytes huge = jpg;  // 30000 x 30000 in the progressive frame header
  for (size_t i = 0; i + 8 < jpg.size(); ++i)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC2) {
      huge[i + 5] = huge[i + 7] = 30000 >> 8;
      huge[i + 6] = huge[i + 8] = 30000 & 0xFF;
      break;
    }
  const struct {
    const char* what;
    Bytes bytes;
    const char* problem;  // null: the image is given
  } cases[] = {
      {"256 scans", WithScans(jpg, 256), nullptr},
      {"257 scans", WithScans(jpg, 257), "has more than 256 scans"},
      {"5000 scans", WithScans(jpg, 5000), "has more than 256 scans"},
      {"30000 x 30000", huge, "size 30000x30000 is too large"},
  };
  for (const auto& c : cases) {
    WriteFile("big.jpg", c.bytes);
    int32_t w = 0, h = 0;
    uint32_t* image = ReadJpeg("big.jpg", &w, &h);
    if (!c.problem) {
      EXPECT_NE(image, nullptr) << c.what << ": " << ImageProblem();
      EXPECT_EQ(w, 64) << c.what;
      if (image) pfree(image);
      continue;
    }
    EXPECT_EQ(image, nullptr) << c.what;
    EXPECT_STREQ(ImageProblem(), c.problem) << c.what;
  }
}

// Damage on which libjpeg only warns: the image is what the library decodes,
// and the warning is kept for the caller to report.
TEST_F(ImageTest, JpegWarningsStillGiveTheImage) {
  RequireImages();
  if (IsSkipped()) return;
  const Bytes jpg = ReadAll(IMAGES / "jpeg_baseline_64.jpg");
  const Reference ref = ReadNetpbm(IMAGES / "jpeg_baseline_64.ref.ppm");
  size_t scan = 0;  // the start-of-scan marker
  while (scan + 1 < jpg.size() && !(jpg[scan] == 0xFF && jpg[scan + 1] == 0xDA)) ++scan;
  Bytes badScan = jpg;
  const size_t at = scan + 20 + (jpg.size() - scan) / 8;
  for (size_t k = at; k < at + 8; ++k)
    if (badScan[k] != 0xFF) badScan[k] ^= 0x5A;
  Bytes extraneous = jpg;  // junk between the scan and the end-of-image marker
  extraneous.insert(extraneous.end() - 2, 40, 0x12);
  const Bytes truncated(jpg.begin(), jpg.begin() + static_cast<std::ptrdiff_t>(jpg.size() * 2 / 3));
  const struct {
    const char* what;
    const Bytes& bytes;
    const char* warning;
    int32_t exactRows;  // top rows that must equal the undamaged decode
  } cases[] = {
      {"extraneous bytes", extraneous, "extraneous bytes", 64},
      {"premature end", truncated, "Premature end", 8},
      {"damaged scan data", badScan, "Corrupt JPEG data", 0},
  };
  for (const auto& c : cases) {
    WriteFile("w.jpg", c.bytes);
    int32_t w = 0, h = 0;
    uint32_t* image = ReadJpeg("w.jpg", &w, &h);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(w, ref.width) << c.what;
    EXPECT_EQ(h, ref.height) << c.what;
    EXPECT_NE(std::string(ImageProblem()).find(c.warning), std::string::npos)
        << c.what << ": " << ImageProblem();
    const size_t exact = static_cast<size_t>(c.exactRows) * ref.width;
    EXPECT_TRUE(std::equal(image, image + exact, ref.pixels.begin())) << c.what;
    pfree(image);
  }
  // A clean decode leaves no problem behind.
  Place("jpeg_baseline_64.jpg", "good.jpg");
  int32_t w = 0, h = 0;
  uint32_t* image = ReadJpeg("good.jpg", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(ImageProblem(), "");
  pfree(image);
}

// Files as ImageMagick writes them: RLE8 for palette images, 32-bit with
// BI_BITFIELDS masks for images with alpha. Each must read like the plain
// file of the same picture, which ImageMagick also writes as a PPM reference.
TEST_F(ImageTest, ImageMagickBmpVariantsReadLikeTheirPlainForms) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick convert";
  struct Case {
    const char* what;
    const char* options;  // for the BMP
    bool rle;             // else BI_BITFIELDS
  };
  const char* source = "-size 36x10 plasma:fractal -seed 7";
  for (const Case c :
       {Case{"RLE8 palette", "-colors 40 -type palette", true},
        Case{"BI_BITFIELDS alpha", "-alpha set -channel A -evaluate set 50% +channel", false}}) {
    const std::string make = std::string("convert ") + source + " " + c.options +
                             " -depth 8 src.png && convert src.png t.bmp"
                             " && convert src.png -alpha off -depth 8 ref.ppm";
    ASSERT_EQ(std::system(make.c_str()), 0) << c.what;
    const Bytes bmp = ReadAll("t.bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(LoadLe32(&bmp[30]), c.rle ? 1u : 3u) << c.what << ": not the variant under test";
    int32_t w = 0, h = 0;
    uint32_t* image = ReadBmp("t.bmp", &w, &h);
    ExpectPixels(image, w, h, ReadNetpbm("ref.ppm"), c.what);
    if (!image) continue;
    if (c.rle) {  // the map reader gives the indices behind the same colours
      unsigned char* map = ReadBmp8("t.bmp", &w, &h);
      ASSERT_NE(map, nullptr);
      uint32_t palette[256];
      for (int i = 0; i < 256; ++i)
        palette[i] = LoadLe32(&bmp[54 + 84 + 4 * i]) & 0xFFFFFF;  // 124-byte header
      int wrong = 0;
      for (int32_t i = 0; i < w * h; ++i) wrong += palette[map[i]] != image[i];
      EXPECT_EQ(wrong, 0);
      pfree(map);
    }
    pfree(image);
  }
}

// RLE8 codes by hand: runs, a literal run of odd length (padded), a move,
// end of row, and runs that reach past the row or the image, which are cut.
TEST_F(ImageTest, Rle8CodesAndOverlongRuns) {
  Bytes file = BuildBmp8(4, 3, std::vector<unsigned char>(12, 0), std::vector<uint32_t>(256, 0));
  file.resize(1078);
  file[30] = 1;  // RLE8
  const Bytes codes = {
      3, 7,              // bottom row: 7 7 7
      0, 0,              // end of row
      0, 3, 1, 2, 3, 0,  // literal 1 2 3, padded
      0, 2, 1, 1,        // move right 1, up 1: top row, column 3... after the literal at x = 3
      9, 5,              // a run of 9 cut at the row's end
      0, 1,              // end of bitmap
      4, 4,              // ignored
  };
  file.insert(file.end(), codes.begin(), codes.end());
  StoreLe32(&file[2], static_cast<uint32_t>(file.size()));
  WriteFile("r.bmp", file);
  int32_t w = 0, h = 0;
  unsigned char* map = ReadBmp8("r.bmp", &w, &h);
  ASSERT_NE(map, nullptr);
  // Image rows top first: the top row got the cut run from column 4 on (nothing),
  // the middle row the literal, the bottom row the first run.
  EXPECT_EQ(std::vector<unsigned char>(map, map + 12), (Bytes{0, 0, 0, 0, 1, 2, 3, 0, 7, 7, 7, 0}));
  pfree(map);
  // Data that end in the middle of a code leave the rest 0, never read past the file.
  file.resize(file.size() - 9);
  StoreLe32(&file[2], static_cast<uint32_t>(file.size()));
  WriteFile("cut.bmp", file);
  map = ReadBmp8("cut.bmp", &w, &h);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(map, map + 12), (Bytes{0, 0, 0, 0, 1, 2, 3, 0, 7, 7, 7, 0}));
  pfree(map);
}

// Channel masks in another order than the plain layout, with a 5-bit channel.
TEST_F(ImageTest, BitfieldMasksPlaceTheChannels) {
  Bytes file = BuildBmp24(2, 1, {0, 0});
  file.resize(54);
  file[28] = 32;
  file[30] = 3;                                                // BI_BITFIELDS
  AppendLe32(&file, {0x000000FFu, 0x0000FF00u, 0x001F0000u});  // masks: red low, blue in 5 bits
  StoreLe32(&file[10], 66);
  AppendLe32(&file, {0x001F3412u, 0x00005678u});
  WriteFile("m.bmp", file);
  int32_t w = 0, h = 0;
  uint32_t* image = ReadBmp("m.bmp", &w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image[0], 0x1234FFu);  // red 0x12, green 0x34, blue 31 of 31
  EXPECT_EQ(image[1], 0x785600u);
  pfree(image);
}

TEST_F(ImageTest, SizeChecksCannotOverflow) {
  const struct {
    int64_t width, height, bytes;
    bool fits;
  } cases[] = {
      {0x7FFFFFFF, 0x7FFFFFFF, 4, false},  // the product overflows 64 bits
      {4096, 1220, 4, true},
      {4096, 1221, 4, false},  // just past the StackHeap
      {STACK_HEAP_SIZE, 1, 1, true},
      {0, 10, 4, false},
      {10, -1, 4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImageSizeFits(c.width, c.height, c.bytes), c.fits) << c.width << "x" << c.height;
  Bytes huge = BuildBmp24(8, 8, Pattern(8, 8));
  StoreLe32(&huge[18], 0x7FFFFFFF);
  StoreLe32(&huge[22], 0x7FFFFFFF);
  WriteFile("huge.bmp", huge);
  int32_t w = 0, h = 0;
  EXPECT_EQ(ReadBmp("huge.bmp", &w, &h), nullptr);
  EXPECT_NE(std::string(ImageProblem()).find("too large"), std::string::npos) << ImageProblem();
}

}  // namespace
