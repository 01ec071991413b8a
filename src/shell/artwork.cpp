/*
 * Computes the launcher picture and the window icon pixel by pixel, without loading any image. The
 * launcher bitmap evaluates a scene function at each pixel and then draws the title over it with
 * the dialog font. The icon is worked out from distances to a disc's centre and to two slanted
 * strokes. Both write 0xRRGGBB values, row by row, into a buffer the caller provides, and keep no
 * state, so the same size gives the same scene again.
 */
#include "shell/artwork.h"

#include <cmath>

#include "platform/dialog_font.h"

namespace {

// Channels are clamped to 0..1, so callers may add up glows freely. Adding 0.5 rounds to nearest:
// 0.5 becomes 128.
uint32_t Rgb(float r, float g, float b) {
  auto channel = [](float v) {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// A dusk sky over a perspective grid, with a low sun behind the horizon.
uint32_t ScenePixel(int32_t x, int32_t y, int32_t width, int32_t height) {
  const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
  const float horizon = 0.62f;
  if (v < horizon) {
    // Runs from 0 at the top to 1 at the horizon. Its square keeps the warm colours low in the
    // sky.
    float t = v / horizon;
    float dx = (u - 0.5f) * 2.2f, dy = (v - horizon) * 3.0f;
    float sun = std::exp(-(dx * dx + dy * dy) * 3.0f);
    // A hash of the position scatters the stars, so they stay put from one drawing to the next.
    // About 4 in 256 pixels pass the test, and none near the horizon.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h = (h ^ (h >> 13)) * 0x5BD1E995u;
    float stars = ((h >> 24) < 4 && t < 0.7f) ? 0.8f : 0.0f;
    return Rgb(0.10f + 0.75f * t * t + sun * 0.6f + stars, 0.04f + 0.25f * t * t + sun * 0.35f + stars,
               0.25f + 0.20f * t + stars);
  }
  float depth = (v - horizon) / (1.0f - horizon);  // 0 at the horizon
  // Perspective distance: 20 at the horizon, about 0.95 at the bottom edge. The 0.05 avoids a
  // division by zero.
  float z = 1.0f / (depth + 0.05f);
  float gx = (u - 0.5f) * z * 2.0f, gz = z;
  // The line width grows with distance. Beyond z = 12.5 the first tolerance exceeds 0.5, the
  // largest possible distance to a whole number, so the grid merges into a solid band at the
  // horizon.
  float line =
      std::fabs(gx - std::round(gx)) < 0.04f * z || std::fabs(gz - std::round(gz)) < 0.03f * z ? 1.0f : 0.0f;
  float glow = 1.0f - depth * 0.6f;
  return Rgb(0.08f + line * 0.9f * glow, 0.02f + line * 0.25f * glow, 0.16f + line * 0.7f * glow);
}

}  // namespace

void DrawLauncherBitmap(uint32_t* pixels, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++) pixels[y * width + x] = ScenePixel(x, y, width, height);
  const char* name = "VELMORA";
  const int32_t points = 16;  // twice the dialog font
  int32_t textWidth = DialogTextWidth(name, points);
  int32_t x = (width - textWidth) / 2, y = height / 2 - 22;
  const VideoRect clip{0, 0, width, height};
  // The dark copy goes first, one pixel down and right, so that the light text on top leaves it as
  // a shadow.
  DialogDrawText(pixels, width, clip, x + 1, y + 1, name, 0x200818, points);
  DialogDrawText(pixels, width, clip, x, y, name, 0xFFE8A0, points);
}

// A golden V on a violet disc.
void DrawWindowIcon(uint32_t* pixels) {
  for (int32_t y = 0; y < ICON_SIZE; y++) {
    for (int32_t x = 0; x < ICON_SIZE; x++) {
      float dx = x - 15.5f, dy = y - 15.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      uint32_t colour = 0x000000;
      if (r < 15.5f) colour = Rgb(0.30f - r * 0.01f, 0.08f, 0.45f - r * 0.012f);
      // The two strokes of the V, from the top corners to the bottom middle.
      float half = (y - 6.0f) * 0.5f;
      // The stroke centres start at x = 7 and 24 for y = 6 and meet at 15.5 for y = 26, where half
      // is 10.
      bool inV =
          y >= 6 && y <= 26 &&
          (std::fabs(x - (7.0f + half * 0.85f)) < 2.2f || std::fabs(x - (24.0f - half * 0.85f)) < 2.2f);
      if (inV) colour = Rgb(1.0f, 0.85f - (y - 6) * 0.015f, 0.35f);
      pixels[y * ICON_SIZE + x] = colour;
    }
  }
}
