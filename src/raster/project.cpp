/*
 * Turns camera-space vertex arrays into the screen-space arrays a filler takes. The optional
 * arrays are interleaved into records of k floats, projected, clipped to the window and split up
 * again, and k stays the same throughout. Projection divides by z, so its input must already lie
 * beyond the near plane. The projection factor and the clip window come from the global raster
 * state and must be set before.
 */
#include "raster/project.h"

int CameraRecordSize(const CameraInput& in) {
  return 3 + (in.pairs ? 2 : 0) + (in.pairs2 ? 2 : 0) + (in.light ? 1 : 0);
}

void PackCamera(const CameraInput& in, int n, float* dst) {
  const int k = CameraRecordSize(in);
  for (int j = 0; j < n; ++j) {
    float* r = dst + j * k;
    int q = 0;
    r[q++] = in.camera[3 * j];
    r[q++] = in.camera[3 * j + 1];
    r[q++] = in.camera[3 * j + 2];
    if (in.pairs) {
      r[q++] = in.pairs[2 * j];
      r[q++] = in.pairs[2 * j + 1];
    }
    if (in.pairs2) {
      r[q++] = in.pairs2[2 * j];
      r[q++] = in.pairs2[2 * j + 1];
    }
    if (in.light) r[q++] = in.light[j];
  }
}

void Project(const float* src, int n, int k, bool light, Form form, float* dst) {
  const float F = raster.projectionFactor;
  // Depth takes a slot after the pairs, so the pairs move down into the one z leaves. For k = 6
  // with light the result is x, y, two pair floats, depth, light.
  const int pairFloats = k - 3 - (light ? 1 : 0);
  for (int j = 0; j < n; ++j) {
    const float* r = src + j * k;
    float* o = dst + j * k;
    const float z = r[2];
    o[0] = r[0] * F / z;
    o[1] = -r[1] * F / z;
    for (int q = 0; q < pairFloats; ++q) {
      o[2 + q] = form == Form::Perspective ? r[3 + q] * TEX_SCALE / z : r[3 + q] * TEX_SCALE;
    }
    float depth = 0.0f;
    switch (form) {
      case Form::Perspective:
        depth = 1.0f / z;
        break;
      case Form::Affine:
      case Form::DepthPlain:
        depth = Z_SCALE / z;
        break;
      case Form::DepthBiased:
        // A larger depth is nearer, so the bias pushes a face back: z = 16 gives 2^29 instead of
        // 2^30.
        depth = Z_SCALE / (z + 16.0f);
        break;
    }
    o[2 + pairFloats] = depth;
    if (light) o[3 + pairFloats] = r[3 + pairFloats];
  }
}

void Unpack(const float* r, int n, int k, bool pair, bool pair2, bool depth, bool light, ScreenPoly& p) {
  p.n = n;
  for (int j = 0; j < n; ++j) {
    const float* s = r + j * k;
    int q = 0;
    p.xy[2 * j] = s[q++];
    p.xy[2 * j + 1] = s[q++];
    if (pair) {
      p.uv[2 * j] = s[q++];
      p.uv[2 * j + 1] = s[q++];
    }
    if (pair2) {
      p.uv2[2 * j] = s[q++];
      p.uv2[2 * j + 1] = s[q++];
    }
    if (depth) p.depth[j] = s[q++];
    if (light) p.light[j] = s[q++];
  }
}

int ClipScreen(float** poly, float** scratch, int n, int k) {
  const WindowCounts counts = CountWindow(*poly, n, k, raster.clip);
  if (counts.inside == n) return n;
  if (AllBeyondOneEdge(counts, n)) return 0;
  n = ClipToWindow(poly, scratch, n, k, counts, raster.clip, false);
  // Clipping can leave a point or an edge, which has no area to fill.
  return n < 3 ? 0 : n;
}
