/*
 * Makes the lens flare pictures at start-up, their sizes in proportion to the frame width.
 * SetupLensFlares first takes a square pixel block for each element, because the steps after it
 * write through e.pixels; then it copies a picture file into element 0, draws rings into 1 to 3
 * and a glow into 4. When a step fails it returns 0, and the blocks taken so far stay in
 * pd3dState.lens.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/image.h"
#include "core/stackheap.h"
#include "pd3d/fixed_buffers.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/startup_files.h"

static constexpr int32_t LENS_BASE_SIZES[LENS_ELEMENTS] = {80, 48, 38, 28, 7};

struct RingColours {
  uint32_t ring;   // inner radius < d < centre
  uint32_t inner;  // d < inner radius
};

// Colours as blue, green, red bytes of a frame pixel.
static constexpr uint32_t Bgr(uint32_t b, uint32_t g, uint32_t r) { return b | g << 8 | r << 16; }
static constexpr RingColours RING_COLOURS[3] = {
    {Bgr(0x20, 0x00, 0x08), Bgr(0x10, 0x00, 0x00)},
    {Bgr(0x30, 0x10, 0x38), 0},
    {Bgr(0x30, 0x00, 0x10), 0},
};

static float DistanceFrom(int x, int y, int cx, int cy) {
  const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
  return std::sqrt(dx * dx + dy * dy);
}

static void DrawRing(LensElement& e, const RingColours& colours) {
  // For size 48 the centre is 24 and the inner radius 24 - 4 = 20, so the ring colour goes where
  // 20 < d < 24. Both tests are strict: a pixel at exactly 20 stays 0, as do those from 24
  // outwards.
  const int s = e.size, c = s / 2, inner = s / 2 - s / 10;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const float d = DistanceFrom(x, y, c, c);
      uint32_t colour = 0;
      if (d > static_cast<float>(inner) && d < static_cast<float>(c))
        colour = colours.ring;
      else if (d < static_cast<float>(inner))
        colour = colours.inner;
      e.pixels[y * s + x] = colour;
    }
}

static void DrawGlow(LensElement& e) {
  const int s = e.size;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Brightness falls from s at the centre to 0 at distance s / 2; beyond that the clamp holds
      // it at 0. At size 7 the centre pixel has v = 7, which gives blue 56 and red 112.
      float v = static_cast<float>(s) - 2.0f * DistanceFrom(x, y, s / 2, s / 2);
      if (v < 0.0f) v = 0.0f;
      const uint32_t blue = static_cast<uint32_t>(static_cast<int32_t>(8.0f * v)) & 0xFF;
      const uint32_t red = static_cast<uint32_t>(static_cast<int32_t>(16.0f * v)) & 0xFF;
      e.pixels[y * s + x] = blue | red << 16;
    }
}

// Element 0 is the picture "lens.bmp" at the element's size.
static int ReadLensImage(LensElement& e) {
  uint32_t* image = ReadBmpScaled("lens.bmp", e.size, e.size);
  if (!image) {
    // The show's own message is only "Can't init pd3d!"; say which file is missing.
    std::fprintf(stderr, PD3D_STARTUP_FILE_MISSING, "lens.bmp", ImageProblem());
    return 0;
  }
  std::memcpy(e.pixels, image, static_cast<size_t>(e.size) * e.size * 4);
  pfree(image);
  return 1;
}

int SetupLensFlares(int width) {
  for (int k = 0; k < LENS_ELEMENTS; ++k) {
    LensElement& e = pd3dState.lens[k];
    // Multiplying before dividing keeps the fraction: 7 at width 640 gives 4480 / 320 = 14, while
    // 7 / 320 alone would be 0.
    e.size = LENS_BASE_SIZES[k] * width / 320;
    e.pixels = static_cast<uint32_t*>(pmalloc(e.size * e.size * 4));
    if (!e.pixels) return 0;
  }
  if (!ReadLensImage(pd3dState.lens[0])) return 0;
  for (int k = 1; k <= 3; ++k) DrawRing(pd3dState.lens[k], RING_COLOURS[k - 1]);
  DrawGlow(pd3dState.lens[4]);
  return 1;
}
