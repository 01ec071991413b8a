// The capture backend: numbered PNG frames of the back surface.
#include "platform/offline/capture_video.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/headless_video.h"
#include "platform/video.h"

namespace {

namespace fs = std::filesystem;

// These tests drive the capture backend as a program would: reset it to a folder, create the back
// surface, lock, fill and unlock it, then present with a blit or a flip. A present only queues the
// frame; worker threads encode it and write the PNG. CaptureVideoFinish therefore has to come
// before any look at the files or at captureVideo.framesWritten, and its result tells whether the
// writing succeeded. The PNGs are then decoded with libpng and compared pixel by pixel with what
// was drawn. The backend's state is global, so each test starts with CaptureVideoReset.
TEST(CaptureVideo, EachPresentWritesTheNextNumberedFrame) {
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/platform/capture_frames";
  fs::remove_all(dir);
  fs::create_directories(dir);
  CaptureVideoReset(dir.c_str());
  const VideoBackend& b = OfflineVideoBackend();
  VideoPixelFormat format{};
  b.queryPixelFormat(&format);
  EXPECT_EQ(format.bitCount, 32);
  ASSERT_EQ(b.createWindow(VideoWindowDesc{"t", {nullptr, 0, 0}, 3, 2, 0}), 1);
  ASSERT_EQ(b.createBackSurface(3, 2, format), 0);
  // Pure red, green and blue would show swapped channels, and 0x00123456 has a different value in
  // each.
  const uint32_t pixels[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0, 0x00123456};
  // The lock hands out the next frame's own buffer; a blit (window) or a flip
  // (full screen) hands it on.
  for (int32_t (*present)() : {+[] {
                                 // The + turns each lambda into a plain function pointer. Two
                                 // lambdas have different types and could not stand in one list
                                 // without it.
                                 return OfflineVideoBackend().blit(VideoRect{0, 0, 3, 2});
                               },
                               +[] { return OfflineVideoBackend().flip(); }}) {
    VideoLock lock{};
    ASSERT_EQ(b.lock(&lock), 1);
    // Copied row by row, since the pitch may be more than the 3 * 4 = 12 bytes of a row.
    for (int y = 0; y < 2; y++)
      std::memcpy(static_cast<uint8_t*>(lock.pixels) + y * lock.pitch, pixels + y * 3, 12);
    b.unlock();
    EXPECT_EQ(present(), 0);
  }
  EXPECT_EQ(CaptureVideoFinish(), 1);
  EXPECT_EQ(captureVideo.framesWritten, 2);
  EXPECT_TRUE(fs::exists(dir / "frame_000001.png"));
  // The file decodes to the surface's pixels, red, green and blue in order.
  png_image image{};
  // libpng's simplified interface refuses an image whose version is not set.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "frame_000002.png").c_str()), 0);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // Set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer size from
  // the format: here 3 * 2 * 3 = 18 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  for (int i = 0; i < 6; i++) {
    // The last pixel's bytes 0x12, 0x34 and 0x56 join to 0x00123456, the layout of the surface.
    const uint32_t read = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    EXPECT_EQ(read, pixels[i]) << i;
  }
}

std::vector<unsigned char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Frames differing from one another, so that a frame written under another's
// name would show.
std::vector<uint32_t> TestPicture(int32_t width, int32_t height, int32_t n) {
  std::vector<uint32_t> p(static_cast<size_t>(width) * height);
  // For x = 1, y = 2, n = 3: red 5 + 51 = 56, green 6 + 3 = 9, blue (1 ^ 2) * 3 = 9, which makes
  // 0x00380909. The top byte stays 0, so a picture compares equal to pixels rebuilt from RGB.
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++)
      p[y * width + x] = (uint32_t((x * 5 + n * 17) & 255) << 16) | (uint32_t((y * 3 + n) & 255) << 8) |
                         uint32_t(((x ^ y) * n) & 255);
  return p;
}

// Workers finish in any order; the files are the same bytes under the same
// names whether one thread encodes or many.
TEST(CaptureVideo, FilesAreTheSameWhateverTheNumberOfWorkers) {
  constexpr int32_t W = 64, H = 48, FRAMES = 12;
  const fs::path root = fs::path(VELMORA_BINARY_DIR) / "tests/platform/capture_workers";
  // Frames left by an earlier run could otherwise pass for new ones.
  fs::remove_all(root);
  for (int32_t workers : {1, 5}) {
    const fs::path dir = root / std::to_string(workers);
    fs::create_directories(dir);
    CaptureVideoReset(dir.c_str(), workers);
    const VideoBackend& b = OfflineVideoBackend();
    VideoPixelFormat format{};
    b.queryPixelFormat(&format);
    ASSERT_EQ(b.createBackSurface(W, H, format), 0);
    for (int32_t n = 1; n <= FRAMES; n++) {
      VideoLock lock{};
      ASSERT_EQ(b.lock(&lock), 1);
      const std::vector<uint32_t> picture = TestPicture(W, H, n);
      // One copy for the whole picture relies on rows lying W * 4 = 256 bytes apart.
      std::memcpy(lock.pixels, picture.data(), picture.size() * 4);
      b.unlock();
      ASSERT_EQ(b.blit(VideoRect{0, 0, W, H}), 0);
    }
    // Ends this run before the next reset, so that its frames are on disk and the count below
    // belongs to it alone.
    ASSERT_EQ(CaptureVideoFinish(), 1);
    EXPECT_EQ(captureVideo.framesWritten, FRAMES);
  }
  for (int32_t n = 1; n <= FRAMES; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", n);
    const std::vector<unsigned char> one = FileBytes(root / "1" / name);
    // FileBytes gives an empty vector for a file it cannot open, and two missing files would
    // compare equal.
    ASSERT_FALSE(one.empty()) << name;
    EXPECT_EQ(one, FileBytes(root / "5" / name)) << name;
  }
  // And each holds its own picture.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Both runs could misname their frames in the same way and still match, so frame 7 is also
  // compared with picture 7.
  ASSERT_NE(png_image_begin_read_from_file(&image, (root / "5/frame_000007.png").c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  const std::vector<uint32_t> seventh = TestPicture(W, H, 7);
  for (size_t i = 0; i < seventh.size(); i++) {
    const uint32_t read = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    ASSERT_EQ(read, seventh[i]) << i;
  }
}

// --scale: each pixel of the drawn frame becomes a square of pixels, no smoothing.
TEST(CaptureVideo, ScaledFramesRepeatEachPixelAsASquare) {
  constexpr int32_t W = 5, H = 3, S = 3;
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/platform/capture_scaled";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The back surface stays 5 x 3; the scale of 3 shows only in the file, which is 15 x 9.
  CaptureVideoReset(dir.c_str(), 2, -1, S);
  const VideoBackend& b = OfflineVideoBackend();
  VideoPixelFormat format{};
  b.queryPixelFormat(&format);
  ASSERT_EQ(b.createBackSurface(W, H, format), 0);
  const std::vector<uint32_t> picture = TestPicture(W, H, 3);
  VideoLock lock{};
  ASSERT_EQ(b.lock(&lock), 1);
  std::memcpy(lock.pixels, picture.data(), picture.size() * 4);
  b.unlock();
  ASSERT_EQ(b.blit(VideoRect{0, 0, W, H}), 0);
  ASSERT_EQ(CaptureVideoFinish(), 1);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "frame_000001.png").c_str()), 0);
  EXPECT_EQ(image.width, uint32_t(W * S));
  EXPECT_EQ(image.height, uint32_t(H * S));
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  for (int32_t y = 0; y < H * S; y++)
    for (int32_t x = 0; x < W * S; x++) {
      // Three bytes per pixel in rows of 15: pixel (7, 4) starts at (4 * 15 + 7) * 3 = 201.
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * W * S + x) * 3];
      const uint32_t read = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      // Whole-number division leads back to the source pixel: (7, 4) comes from column 2 of row 1,
      // picture[7].
      ASSERT_EQ(read, picture[(y / S) * W + x / S]) << x << "," << y;
    }
}

TEST(CaptureVideo, AnUnwritableFolderIsReported) {
  CaptureVideoReset("/nonexistent/velmora");
  const VideoBackend& b = OfflineVideoBackend();
  VideoPixelFormat format{};
  b.queryPixelFormat(&format);
  ASSERT_EQ(b.createBackSurface(2, 2, format), 0);
  EXPECT_EQ(b.blit(VideoRect{0, 0, 2, 2}), 0);  // queued; written by a worker
  // The first call that can report the bad folder, since creating the surface and presenting both
  // succeed.
  EXPECT_EQ(CaptureVideoFinish(), 0);
  EXPECT_TRUE(CaptureVideoFailed());
  EXPECT_EQ(captureVideo.framesWritten, 0);
}

}  // namespace
