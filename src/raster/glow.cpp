// Glow lines: Bresenham lines of additive splats, kept 4 pixels inside the
// clip window so that a splat never leaves the frame.

#include "raster/glow.h"

#include <cstdlib>
#include <utility>

#include "core/fixmath.h"
#include "core/pixels.h"
#include "raster/clip.h"
#include "raster/raster.h"

namespace {

// One splat adds 128 to its pixel and 32 to each neighbour, so a pixel inside a horizontal line
// gains 32 + 128 + 32 = 192 per channel, up to saturation.
constexpr int GLOW_BRIGHTNESS = 128;
constexpr int WIRE_INSET = 4;

// (b * c) / d without overflow of the product, truncating toward zero.
int32_t MulDiv(int64_t b, int64_t c, int64_t d) { return int32_t(b * c / d); }

}  // namespace

void AddBrightness(uint32_t* pixel, int a) {
  *pixel = AddSatRGB(*pixel, RepeatByte(uint32_t(a) & 255)) & PIXEL_RGB_MASK;
}

void GlowSplat(uint32_t* frame, int x, int y, int brightness) {
  const int w = raster.target.rasterWidth, h = raster.target.rasterHeight;
  if (!(1 < y && y < h - 1)) return;
  if (!(0 < x && x < w - 1)) return;  // the window inset keeps lines here; direct calls too
  uint32_t* p = frame + int64_t{y} * w + x;
  const int side = (brightness >> 2) & 63;
  AddBrightness(p, brightness & 255);
  AddBrightness(p + 1, side);
  AddBrightness(p - 1, side);
  AddBrightness(p + w, side);
  AddBrightness(p - w, side);
}

// Sorting by x first lets the left edge move only point 0 and the right edge only point 1; the
// same is then done by y. The line is changed in place, so after a false return its ends may be
// swapped or partly clipped.
bool ClipWireLine(const ClipWindow& c, WireLineEnds* line) {
  int& x0 = line->x0;
  int& y0 = line->y0;
  int& x1 = line->x1;
  int& y1 = line->y1;
  const int L = c.clipLeft + WIRE_INSET, R = c.clipRight - WIRE_INSET;
  const int T = c.clipTop + WIRE_INSET, B = c.clipBottom - WIRE_INSET;

  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (x1 < L || x0 > R) return false;
  if (x0 < L) {
    // The reject test leaves x1 >= L > x0, so the divisor is positive. With L = -157, the line
    // (-257, 0) to (43, 300) enters at y0 = 0 + 100 * 300 / 300 = 100.
    y0 = y0 + MulDiv(L - int64_t{x0}, int64_t{y1} - y0, int64_t{x1} - x0);
    x0 = L;
  }
  if (x1 > R) {
    y1 = y1 - MulDiv(int64_t{x1} - R, int64_t{y1} - y0, int64_t{x1} - x0);
    x1 = R;
  }
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y1 < T || y0 > B) return false;
  if (y0 < T) {
    x0 = x0 + MulDiv(int64_t{x1} - x0, T - int64_t{y0}, int64_t{y1} - y0);
    y0 = T;
  }
  if (y1 > B) {
    x1 = x1 - MulDiv(int64_t{x1} - x0, int64_t{y1} - B, int64_t{y1} - y0);
    y1 = B;
  }
  return true;
}

void WalkWireLine(uint32_t* frame, const WireLineEnds& line) {
  const int x0 = line.x0 + raster.target.rasterWidth / 2, x1 = line.x1 + raster.target.rasterWidth / 2;
  const int y0 = line.y0 + raster.target.rasterHeight / 2, y1 = line.y1 + raster.target.rasterHeight / 2;

  const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
  // Walk along the major axis; (a, b) are (major, minor) coordinates.
  int a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  int a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const int bstep = b0 >= b1 ? -1 : 1;
  const int da = a1 - a0, db = std::abs(b1 - b0);
  auto plot = [xMajor, frame](int a, int b) {
    if (xMajor) {
      GlowSplat(frame, a, b, GLOW_BRIGHTNESS);
    } else {
      GlowSplat(frame, b, a, GLOW_BRIGHTNESS);
    }
  };
  int b = b0;
  plot(a0, b);
  // The sign of e decides when the minor coordinate moves. For da = 4, db = 1 it starts at -2,
  // then becomes 0, so b moves at the third pixel: offsets 0, 0, 1, 1, 1. A single point has da =
  // 0 and gets only the splat above.
  int e = 2 * db - da;
  for (int a = a0 + 1; a <= a1; ++a) {
    if (e < 0) {
      e += 2 * db;
    } else {
      b += bstep;
      e += 2 * db - 2 * da;
    }
    plot(a, b);
  }
}

void WireLine(uint32_t* frame, WireLineEnds line) {
  if (ClipWireLine(raster.clip, &line)) WalkWireLine(frame, line);
}

void PolyWire(uint32_t* dest, int n, const float* camera) {
  if (n < 3) return;
  for (int j = 0; j < n; ++j) {
    // No near clip is done here: one vertex too near drops the whole face, which keeps zero out of
    // the divisions by z below.
    if (BehindNearPlane(camera[3 * j + 2])) return;
  }
  if (IsBackFace(camera, 3)) return;
  const float F = raster.projectionFactor;
  auto sx = [&](int j) { return TruncToInt(camera[3 * j] * F / camera[3 * j + 2]); };
  auto sy = [&](int j) { return TruncToInt(-camera[3 * j + 1] * F / camera[3 * j + 2]); };
  for (int j = 0; j < n; ++j) {
    const int next = (j + 1) % n;
    // Both ends of an edge are splatted, so a corner inside the window is hit by two edges and 128
    // + 128 saturates.
    WireLine(dest, {sx(j), sy(j), sx(next), sy(next)});
  }
}
