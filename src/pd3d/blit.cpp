/*
 * Adds a scaled image to a frame in two stages. Each axis is first reduced on its own to a clipped
 * run of frame pixels plus a 16.16 source position, then the pixel loops turn every destination
 * offset back into a texel index. All clipping happens in the first stage, so the loops need no
 * bounds test on the frame.
 */
#include "pd3d/blit.h"

#include <cmath>

#include "core/fixmath.h"
#include "core/pixels.h"

// Source start (16.16) and step along one axis, with the destination start
// moved into the frame and the source advanced for the skipped pixels.
struct ScaledAxis {
  int32_t destStart, destEnd;  // frame pixels destStart .. destEnd - 1
  int32_t sourceBase;          // texels skipped before destStart
  int32_t origin, step;        // 16.16
};

static ScaledAxis MakeAxis(float position, int32_t size, float scale, int32_t frameSize) {
  ScaledAxis a;
  const int32_t start = TruncToInt(position);
  const float fraction = position - static_cast<float>(start);
  // Source distance from the sprite's edge to the next whole pixel: position 10.25 at scale 2
  // gives 0.75 / 2 = 0.375 texel, origin 24576.
  const float offset = fraction == 0.0f ? 0.0f : (1.0f - fraction) / scale;
  a.origin = TruncToInt(offset * 65536.0f);
  a.step = TruncToInt(65536.0f / scale);
  // In 64 bits: a far-off sprite must not wrap around into the frame.
  int64_t destStart = start;
  int64_t destEnd = destStart + TruncToInt(scale * static_cast<float>(size));
  a.sourceBase = 0;
  if (destStart < 0) {
    a.sourceBase = TruncToInt(static_cast<float>(-destStart) / scale);
    destStart = 0;
  }
  // A sprite wholly past the far edge gets start and end both at frameSize, one wholly before the
  // frame an end of 0; either way the run is empty.
  a.destStart = static_cast<int32_t>(destStart < frameSize ? destStart : frameSize);
  a.destEnd = static_cast<int32_t>(destEnd < frameSize ? (destEnd > 0 ? destEnd : 0) : frameSize);
  return a;
}

static int32_t SourceIndex(const ScaledAxis& a, int32_t k, int32_t size) {
  // The clamp is needed: size 4, scale 1, position -0.5 gives origin 98304, so k = 3 reaches texel
  // 4, which becomes 3.
  const int64_t index = a.sourceBase + ((static_cast<int64_t>(a.origin) + int64_t{k} * a.step) >> 16);
  return static_cast<int32_t>(index < 0 ? 0 : (index >= size ? size - 1 : index));
}

void AddImageScaled(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, float x, float y,
                    const uint32_t* image, int32_t width, int32_t height, float scaleX, float scaleY) {
  // Written as negated comparisons so that a NaN scale is refused too.
  if (!(scaleX > 0.0f) || !(scaleY > 0.0f) || width <= 0 || height <= 0) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return;
  const ScaledAxis ax = MakeAxis(x, width, scaleX, frameWidth);
  const ScaledAxis ay = MakeAxis(y, height, scaleY, frameHeight);
  for (int32_t row = ay.destStart; row < ay.destEnd; ++row) {
    const uint32_t* source = image + SourceIndex(ay, row - ay.destStart, height) * width;
    uint32_t* destination = frame + row * frameWidth;
    for (int32_t column = ax.destStart; column < ax.destEnd; ++column)
      destination[column] =
          AddSatRGB(destination[column], source[SourceIndex(ax, column - ax.destStart, width)]);
  }
}
