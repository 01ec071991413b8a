// Texture-space shadow marks: a polygon in texel coordinates, clipped to a
// rectangle of the texture, halves every texel it covers once.

#include "raster/shadowmark.h"

#include "raster/clip.h"
#include "raster/edgewalk.h"

namespace {

constexpr int MAX_MARK_POINTS = 10;
constexpr uint32_t SHADOW_MARK = 0x80000000;

inline void MarkTexel(uint32_t& texel) {
  if (texel & SHADOW_MARK) return;  // already halved in this frame
  texel = ((texel >> 1) & 0x7F7F7F) | SHADOW_MARK;
}

struct MarkSpan {
  uint32_t* image;
  int width, height;
  int32_t firstRow = 0, lastRow = height - 1;

  void SetGradients(const Gradients<0, 0>&) {}

  void Lines(EdgeState<0, 0>& s, int32_t lines) {
    for (; lines > 0; --lines) {
      const int32_t xs = s.FirstColumn(), xe = FloorToInt(s.xR);
      const int32_t y = s.ycur;
      if (xs >= 0 && xe < width && y >= 0 && y < height) {
        for (int32_t x = xs; x <= xe; ++x) MarkTexel(image[int64_t{y} * width + x]);
      }
      s.StepLine();
    }
  }
};

}  // namespace

void ShadowMarkFill(int n, const float* points, uint32_t* image, int width, int height) {
  if (n < 3 || n > MAX_MARK_POINTS) return;
  int top = -1;
  float best = 10000.0f;
  for (int k = 0; k < n; ++k) {
    if (points[2 * k + 1] < best) {
      best = points[2 * k + 1];
      top = k;
    }
  }
  if (top < 0) return;
  WalkVertex<0, 0> v[MAX_MARK_POINTS];
  for (int k = 0; k < n; ++k) {
    const int s = (top + k) % n;
    v[k].x = points[2 * s];
    v[k].y = points[2 * s + 1];
  }
  MarkSpan span{image, width, height};
  EdgeWalk(v, n, span);
}

int ShadowMarkPoly(int n, const float* points, uint32_t* image, int width, int height, int left, int top,
                   int right, int bottom) {
  if (n > CLIP_CAPACITY) return 1;  // more points than a mark polygon may have: nothing to mark
  // The rectangle stands in for the clip window; the global window is not touched.
  const ClipWindow rect{left, right - 1, top, bottom - 1};
  float a[CLIP_CAPACITY * 2], b[CLIP_CAPACITY * 2];
  for (int j = 0; j < 2 * n; ++j) a[j] = points[j];
  float* poly = a;
  float* scratch = b;
  const WindowCounts counts = CountWindow(a, n, 2, rect);
  if (counts.inside != n) {
    if (AllBeyondOneEdge(counts, n)) return 0;
    n = ClipToWindow(&poly, &scratch, n, 2, counts, rect, true);
  }
  ShadowMarkFill(n, poly, image, width, height);
  return 1;
}
