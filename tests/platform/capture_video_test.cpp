// The capture backend: numbered PNG frames of the back surface.
#include "platform/offline/capture_video.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/headless/headless_video.h"
#include "platform/video.h"

namespace {

namespace fs = std::filesystem;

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
  VideoLock lock{};
  ASSERT_EQ(b.lock(&lock), 1);
  const uint32_t pixels[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0, 0x00123456};
  for (int y = 0; y < 2; y++) std::memcpy(static_cast<uint8_t*>(lock.pixels) + y * lock.pitch, pixels + y * 3, 12);
  b.unlock();
  EXPECT_EQ(b.blit(VideoRect{0, 0, 3, 2}), 0);
  EXPECT_EQ(b.flip(), 0);
  EXPECT_EQ(captureVideo.framesWritten, 2);
  EXPECT_TRUE(fs::exists(dir / "frame_000001.png"));
  // The file decodes to the surface's pixels, red, green and blue in order.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "frame_000002.png").c_str()), 0);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  for (int i = 0; i < 6; i++) {
    const uint32_t read = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    EXPECT_EQ(read, pixels[i]) << i;
  }
}

TEST(CaptureVideo, AnUnwritableFolderIsReported) {
  CaptureVideoReset("/nonexistent/velmora");
  const VideoBackend& b = OfflineVideoBackend();
  VideoPixelFormat format{};
  b.queryPixelFormat(&format);
  ASSERT_EQ(b.createBackSurface(2, 2, format), 0);
  EXPECT_NE(b.blit(VideoRect{0, 0, 2, 2}), 0);
  EXPECT_EQ(captureVideo.writeFailed, 1);
  EXPECT_EQ(captureVideo.framesWritten, 0);
}

}  // namespace
