// Camera-space polygon drivers: near clip, projection, back-face test, window
// tests and edge clips, then the filler of the driver's vertex format.

#include "raster/drivers.h"

#include <utility>

#include "raster/clip.h"
#include "raster/fillers.h"
#include "raster/glow.h"
#include "raster/project.h"

namespace {

// The common camera-space steps: near count and clip, back-face test,
// projection, window tests and edge clips. Fills p and returns true when
// something is left to draw.
bool PrepareCamera(const CameraInput& in, int n, Form form, bool backFaceTest, ScreenPoly& p) {
  // Must precede PackCamera, since the stack arrays hold CLIP_CAPACITY records at most.
  if (n > CLIP_CAPACITY) TriException(CLIP_TOO_MANY_VERTICES);
  if (n < 3) return false;
  float a[CLIP_FLOATS], b[CLIP_FLOATS];
  const int k = CameraRecordSize(in);
  PackCamera(in, n, a);
  float* poly = a;
  float* scratch = b;
  n = ClipCameraNear(&poly, &scratch, n, k);
  if (n < 3) return false;
  // Array a still holds the unclipped input here, because the near clip wrote to b. Project may
  // overwrite a next, as scratch points to it after a clip, so this test cannot move below it.
  if (backFaceTest && IsBackFace(a, k)) return false;  // the input's first three vertices
  const bool light = in.light != nullptr;
  Project(poly, n, k, light, form, scratch);
  // Project wrote its screen records to scratch; the swap makes them the polygon to clip.
  std::swap(poly, scratch);
  n = ClipScreen(&poly, &scratch, n, k);
  if (n == 0) return false;
  Unpack(poly, n, k, in.pairs != nullptr, in.pairs2 != nullptr, true, light, p);
  return true;
}

}  // namespace

void DispatchFace(uint32_t* dest, int n, const float* camera, const float* pairs, TextureRef texture,
                  uint32_t flags) {
  if (flags & FACE_HIDDEN) return;
  // A mirror face is drawn only when it is also half blended: 0x40 alone draws nothing, 0x48 goes
  // to PolyAffine.
  if ((flags & FACE_MIRROR) && !(flags & FACE_HALF)) return;
  if (flags & (FACE_AFFINE | FACE_HALF | FACE_ADD)) {
    PolyAffine(dest, n, camera, pairs, texture, flags);
    // The edges go on after the fill so that they lie over it. Without a blend or affine bit,
    // FACE_WIRE draws the edges alone.
    if (flags & FACE_WIRE) PolyWire(dest, n, camera);
  } else if (flags & FACE_WIRE) {
    PolyWire(dest, n, camera);
  } else {
    PolyPersp(dest, n, camera, pairs, texture);
  }
}

void PolyPersp(uint32_t* dest, int n, const float* camera, const float* pairs, TextureRef texture) {
  ScreenPoly p;
  if (!PrepareCamera({camera, pairs, nullptr, nullptr}, n, Form::Perspective, true, p)) return;
  PdDrawPoly(dest, p.Verts(), texture);
}

void PolyAffine(uint32_t* dest, int n, const float* camera, const float* pairs, TextureRef texture,
                uint32_t flags) {
  ScreenPoly p;
  if (!PrepareCamera({camera, pairs, nullptr, nullptr}, n, Form::Affine, true, p)) return;
  // Half blend wins when both blend bits are set, so 0x40008 uses PdDrawPolyHalf.
  auto* fill = (flags & FACE_HALF) ? PdDrawPolyHalf : (flags & FACE_ADD) ? PdDrawPolyAdd : PdDrawPolyLin;
  fill(dest, p.Verts(), texture);
}

void PolyTwoMap(uint32_t* dest, int n, const float* camera, const float* pairs, const float* pairs2,
                TextureRef texture, MapRef map, uint32_t flags) {
  ScreenPoly p;
  if (!PrepareCamera({camera, pairs, pairs2, nullptr}, n, Form::Affine, true, p)) return;
  // The first matching bit decides, in the order 14, 17, 19. The caller's map must have the
  // element size of the variant chosen, as nothing here checks it.
  auto* fill = (flags & FACE_SUB_BYTE)  ? PdDrawPolyTwoMap<TwoMap::SUB_BYTE>
               : (flags & FACE_ADD_MAP) ? PdDrawPolyTwoMap<TwoMap::ADD_MAP>
               : (flags & FACE_SUB_MAP) ? PdDrawPolyTwoMap<TwoMap::SUB_MAP>
                                        : PdDrawPolyTwoMap<TwoMap::ADD_BYTE>;
  fill(dest, p.Verts(), texture, map);
}

void PolyShadowed(uint32_t* dest, int n, const float* camera, const float* pairs, const float* pairs2,
                  const float* lightDepths, TextureRef texture, const ShadowMapRef& maps) {
  ScreenPoly p;
  // Position, two texture pairs and the light depth make 8 floats, the whole of MAX_RECORD;
  // another attribute would need a larger record.
  if (!PrepareCamera({camera, pairs, pairs2, lightDepths}, n, Form::Affine, true, p)) return;
  PdDrawPolyShadow(dest, p.Verts(), texture, maps);
}

void PolyDepth(int16_t* depthBuffer, int n, const float* camera, float* outXY, float* outDepth) {
  // Cleared before any early return, so the caller never reads stale values; both arrays need room
  // for n vertices even when n is too large to draw.
  for (int j = 0; j < n; ++j) {
    outXY[2 * j] = outXY[2 * j + 1] = 0.0f;
    outDepth[j] = 0.0f;
  }
  if (n > CLIP_CAPACITY) TriException(CLIP_TOO_MANY_VERTICES);
  if (n < 3) return;
  const int behind = CountBehind(camera, n, 3);
  if (behind == n) return;
  const float F = raster.projectionFactor;
  // Filled before the back-face and window tests, so a face that is then not drawn still reports
  // its positions. For F = 256, the point (2, 1, 4) gives (128, -64); y changes sign because
  // screen y runs downwards.
  if (behind == 0) {
    for (int j = 0; j < n; ++j) {
      const float z = camera[3 * j + 2];
      outXY[2 * j] = camera[3 * j] * F / z;
      outXY[2 * j + 1] = -camera[3 * j + 1] * F / z;
      outDepth[j] = Z_SCALE / z;
    }
  }
  ScreenPoly p;
  // A face cut by the near plane takes the plain form, and its output arrays stay zero.
  const Form form = behind == 0 ? Form::DepthBiased : Form::DepthPlain;
  if (!PrepareCamera({camera, nullptr, nullptr, nullptr}, n, form, true, p)) return;
  PdDrawPolyZ(depthBuffer, p.Verts());
}

void PolyScreen(uint32_t* dest, int n, const float* screen, const float* pairs, TextureRef texture) {
  if (n > CLIP_CAPACITY) TriException(CLIP_TOO_MANY_VERTICES);
  if (n < 3) return;
  constexpr int k = 4;  // x, y, texture pair
  float a[CLIP_FLOATS], b[CLIP_FLOATS];
  // Positions are already on screen, so the records have no z, and the pairs are scaled here
  // because this path skips Project.
  for (int j = 0; j < n; ++j) {
    a[j * k] = screen[2 * j];
    a[j * k + 1] = screen[2 * j + 1];
    a[j * k + 2] = pairs[2 * j] * TEX_SCALE;
    a[j * k + 3] = pairs[2 * j + 1] * TEX_SCALE;
  }
  float* poly = a;
  float* scratch = b;
  // Clipping may leave the result in either array, so what follows reads poly, not a.
  n = ClipScreen(&poly, &scratch, n, k);
  if (n == 0) return;
  ScreenPoly p;
  Unpack(poly, n, k, true, false, false, false, p);
  PdDrawPolyNoZ(dest, p.Verts(), texture);
}
