// BUMP: an embossed light on a model's first texture, from the height map in
// the model's second texture. Each draw renders the model's camera-space
// normals into a normal map, embosses it against the wandering light and the
// height map's slopes, darkens a copy of the texture by the emboss image and
// draws the model with that copy.

#include "pd3d/bump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/escape.h"
#include "core/fixmath.h"
#include "core/image.h"
#include "core/stackheap.h"
#include "pd3d/load_support.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/saturate.h"
#include "pd3d/texture.h"
#include "raster/drivers.h"

namespace {

constexpr int32_t BUMP_SLOT_REFERENCES = 1000000;
constexpr char BUMP_SLOT_NAME[] = "$3dbmp$";

uint32_t PackPair(int32_t low, int32_t high) {
  return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

int32_t Low(uint32_t pair) { return static_cast<int16_t>(pair & 0xFFFF); }
int32_t High(uint32_t pair) { return static_cast<int16_t>(pair >> 16); }

// Where each normal points, as an offset from the light in texels: about
// -166 .. 166 across the map on each axis.
void FillOffsets(uint32_t* offsets, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      offsets[y * w + x] = PackPair(TruncToInt((fx - 0.5f * fw) * 1.3f * 256 / fw),
                                    TruncToInt((fy - 0.5f * fh) * 1.3f * 256 / fh));
    }
}

// The height map's grey level at texel i: a map of bytes as it is; a slot of
// 32-bit texels (a colour image standing in for the map) by the grey value
// ReadBmp8 would have given the same image.
int32_t Height(const TextureSlot& map, int32_t i) {
  if (map.texelBytes == 1) return reinterpret_cast<const unsigned char*>(map.pixels)[i];
  return GreyOfPixel(map.pixels[i]);
}

// Slopes of the height map packed as 65536 dv + du; the last column and row
// are never read.
void FillGradients(int32_t* gradient, const TextureSlot& map, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h - 1; ++y)
    for (int32_t x = 0; x < w - 1; ++x) {
      const int32_t i = y * w + x;
      const int32_t here = Height(map, i);
      const int32_t du = Height(map, i + 1) - here, dv = Height(map, i + w) - here;
      gradient[i] = 65536 * dv + du;
    }
}

int32_t AddBumpSlot(void* pixels, int32_t w, int32_t h) {
  const int32_t index = AddTextureSlot(static_cast<uint32_t*>(pixels), w, h);
  TextureSlot& slot = pd3dState.textures[index];
  slot.references = BUMP_SLOT_REFERENCES;
  std::memcpy(slot.name, BUMP_SLOT_NAME, sizeof BUMP_SLOT_NAME);
  return index;
}

BumpData& BumpOf(pd3d_object& set, int32_t objectIndex) {
  return *static_cast<BumpData*>(set.objects[objectIndex].data);
}

}  // namespace

// The loader checked that the target is a model with faces; face 0 names the
// texture that is lit and the height map. The lit copy replaces the texture
// texel for texel, so both must have one size.
int SetUpBump(pd3d_object& set, int32_t objectIndex) {
  BumpData& bump = BumpOf(set, objectIndex);
  const Face& face = MeshOf(set.objects[bump.target]).faces[0];
  const TextureSlot& texture = DrawableTexture(face.texture);
  if (texture.width != bump.width || texture.height != bump.height) {
    return LoadFailure("- bump texture '%s' is %ix%i, its height map '%s' %ix%i!\n", face.textureName,
                       texture.width, texture.height, face.secondName, bump.width, bump.height);
  }
  if (!pd3dState.textures[face.secondTexture].pixels)
    return LoadFailure("- bump height map has no pixels!\n");
  return PrepareBump(set, bump, face.secondTexture);
}

void DrawBumpObject(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  DrawBump(frame, set, BumpOf(set, objectIndex));
}

int PrepareBump(pd3d_object&, BumpData& bump, int32_t heightMapTexture) {
  const int32_t w = bump.width, h = bump.height;
  const int64_t texels = static_cast<int64_t>(w) * h;
  if (pd3dState.textureCount > TEXTURE_SLOTS - 2) return LoadFailure("- texture table full for bump map!\n");
  void* emboss = AllocZeroed(texels, 4);
  void* lit = AllocZeroed(texels, 4);
  bump.gradientMap = static_cast<int32_t*>(AllocZeroed(texels, 4));
  bump.normalMap = static_cast<uint32_t*>(AllocZeroed(texels, 4));
  bump.offsets = static_cast<uint32_t*>(AllocZeroed(texels, 4));
  // The three maps are FreeSet's; the two images would belong to slots not made yet.
  if (!emboss || !lit || !bump.gradientMap || !bump.normalMap || !bump.offsets) {
    if (emboss) pfree(emboss);
    if (lit) pfree(lit);
    return LoadFailure("- out of mem for bump map!\n");
  }
  // Texels no face ever covers keep the no-surface marker and stay unlit.
  for (int64_t i = 0; i < texels; ++i) bump.normalMap[i] = BUMP_NO_SURFACE;
  FillOffsets(bump.offsets, w, h);
  bump.embossSlot = AddBumpSlot(emboss, w, h);
  bump.litSlot = AddBumpSlot(lit, w, h);
  bump.emboss = static_cast<unsigned char*>(emboss);
  bump.lit = static_cast<uint32_t*>(lit);
  FillGradients(bump.gradientMap, pd3dState.textures[heightMapTexture], w, h);
  return 1;
}

void FreeBumpSlots(const BumpData& bump) {
  if (bump.embossSlot <= 0) return;
  FreeTexture(bump.embossSlot);
  FreeTexture(bump.litSlot);
}

// Screen positions are the faces' texel coordinates, so each covered texel of
// the normal map takes the offsets-table entry its surface normal points at.
void RenderNormalMap(pd3d_object& set, int32_t target, int32_t w, int32_t h, uint32_t* normalMap,
                     const uint32_t* offsets) {
  const RasterTarget savedTarget = raster.target;
  const ClipWindow savedClip = raster.clip;
  raster.target.rasterWidth = w;
  raster.target.rasterHeight = h;
  raster.target.rasterOffset = 0;
  raster.clip = {0, w - 1, 0, h - 1};
  Mesh& mesh = MeshOf(set.objects[target]);
  ComputeVertexNormals(mesh);
  const float halfW = static_cast<float>(w / 2), halfH = static_cast<float>(h / 2);
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const Face& face = mesh.faces[f];
    float screen[6], pairs[6];
    for (int k = 0; k < 3; ++k) {
      const float* n = mesh.normals + face.vertexIndex[k] * 3;
      screen[2 * k] = face.column[k];
      screen[2 * k + 1] = face.row[k];
      pairs[2 * k] = (1 + n[0]) * halfW;
      pairs[2 * k + 1] = (1 + n[1]) * halfH;
    }
    PolyScreen(normalMap, 3, screen, pairs, {offsets, w, h});
  }
  raster.target = savedTarget;
  raster.clip = savedClip;
}

void EmbossBump(unsigned char* emboss, const uint32_t* normalMap, int32_t lx, int32_t ly,
                const int32_t* gradientMap, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h - 1; ++y)
    for (int32_t x = 0; x < w - 1; ++x) {
      const int32_t i = y * w + x;
      const uint32_t p = normalMap[i];
      if (p == BUMP_NO_SURFACE) continue;
      const int32_t dx = x - lx, dy = y - ly;
      if (dx <= -130 || dx >= 130 || dy <= -130 || dy >= 130) {
        emboss[i] = 255;
        continue;
      }
      const int32_t g = gradientMap[i];
      const int32_t su = static_cast<int16_t>(static_cast<uint16_t>(Low(g) + Low(p)));
      const int32_t sv = static_cast<int16_t>(static_cast<uint16_t>((g >> 16) + High(p)));
      const int32_t a = 127 - std::min(127, std::abs(dx - su));
      const int32_t b = 127 - std::min(127, std::abs(dy - sv));
      const int32_t c = std::min(a, b) + std::max(a, b) / 2;
      emboss[i] = static_cast<unsigned char>(c <= 64 ? 255 : 255 - 2 * (c - 64));
    }
}

void MoveBumpLight(BumpLight& light, int32_t w, int32_t h) {
  light.x += light.vx;
  light.y += light.vy;
  if (light.x > static_cast<float>(w) || light.x < 0) light.vx = -light.vx;
  if (light.y > static_cast<float>(h) || light.y < 0) light.vy = -light.vy;
}

void DrawBump(uint32_t* frame, pd3d_object& set, BumpData& bump) {
  const int32_t w = bump.width, h = bump.height;
  Mesh& mesh = MeshOf(set.objects[bump.target]);
  BumpLight& light = pd3dState.bumpLight;
  RenderNormalMap(set, bump.target, w, h, bump.normalMap, bump.offsets);
  EmbossBump(bump.emboss, bump.normalMap, TruncToInt(light.x), TruncToInt(light.y), bump.gradientMap, w, h);
  std::memcpy(bump.lit, DrawableTexture(mesh.faces[0].texture).pixels, static_cast<size_t>(w) * h * 4);
  SubGreyRect(bump.lit, w, h, 0, 0, bump.emboss, w, h);
  MoveBumpLight(light, w, h);
  for (int32_t f = 0; f < mesh.faceCount; ++f)
    DrawTexturedFace(frame, mesh, bump.litSlot, f, mesh.faces[f].flags);
}
