// World-map faces: projected once into the caller's WorldFace by
// WorldFaceSetup, then clipped to the window and drawn perspective-correct by
// WorldFaceFill.

#include "raster/drivers.h"
#include "raster/fillers.h"
#include "raster/project.h"

// Returns 1 with the face ready to fill, or 0 when nothing of it can show. The count is zeroed
// before the first early return, so a rejected face makes WorldFaceFill stop at once instead of
// drawing old vertices.
int WorldFaceSetup(int n, const float* camera, const float* surface, WorldFace* out) {
  if (n > CLIP_CAPACITY) TriException(CLIP_TOO_MANY_VERTICES);
  WorldFace& w = *out;
  w.count = 0;
  if (n < 3) return 0;
  constexpr int k = 5;  // x, y, z, surface pair
  float a[CLIP_FLOATS], b[CLIP_FLOATS];
  PackCamera({camera, surface, nullptr, nullptr}, n, a);
  float* poly = a;
  float* scratch = b;
  // Both buffers go in by address because the clipper may exchange them, so the result has to be
  // read through poly, not a.
  n = ClipCameraNear(&poly, &scratch, n, k);
  if (n < 3) return 0;
  Project(poly, n, k, false, Form::Perspective, scratch);
  const WindowCounts counts = CountWindow(scratch, n, k, raster.clip);
  if (AllBeyondOneEdge(counts, n)) return 0;
  for (int j = 0; j < n; ++j) {
    const float* r = scratch + j * k;
    w.xy[2 * j] = r[0];
    w.xy[2 * j + 1] = r[1];
    w.uv[2 * j] = r[2];
    w.uv[2 * j + 1] = r[3];
    w.depth[j] = r[4];
  }
  w.count = n;
  // These counts hold for raster.clip as it is now. WorldFaceFill clips with them against
  // raster.clip again, so the window must not change in between.
  w.inside = counts.inside;
  w.left = counts.left;
  w.right = counts.right;
  w.top = counts.top;
  w.bottom = counts.bottom;
  return 1;
}

void WorldFaceFill(const WorldFace& w, uint32_t* dest, TextureRef texture) {
  if (w.count < 3) return;
  // With every vertex inside the window no clipping is needed, and the stored arrays are drawn
  // without a copy.
  if (w.inside == w.count) {
    PdDrawPolyNearest(dest, {w.count, w.xy, w.uv, nullptr, w.depth, nullptr}, texture);
    return;
  }
  constexpr int k = 5;  // x, y, pair, depth
  float a[CLIP_FLOATS], b[CLIP_FLOATS];
  for (int j = 0; j < w.count; ++j) {
    float* r = a + j * k;
    r[0] = w.xy[2 * j];
    r[1] = w.xy[2 * j + 1];
    r[2] = w.uv[2 * j];
    r[3] = w.uv[2 * j + 1];
    r[4] = w.depth[j];
  }
  WindowCounts counts;
  counts.inside = w.inside;
  counts.left = w.left;
  counts.right = w.right;
  counts.top = w.top;
  counts.bottom = w.bottom;
  float* poly = a;
  float* scratch = b;
  const int n = ClipToWindow(&poly, &scratch, w.count, k, counts, raster.clip, false);
  // Clipping can leave fewer than three vertices, which enclose no area.
  if (n < 3) return;
  ScreenPoly p;
  Unpack(poly, n, k, true, false, true, false, p);
  PdDrawPolyNearest(dest, p.Verts(), texture);
}
