#include "core/fixmath.h"
#include "pd3d/blit.h"
#include "pd3d/pipeline.h"
#include "raster/raster.h"

static int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

// One additive sprite of face 0's texture per camera-space vertex in front of
// the near plane and not hidden by what the z-buffer holds; sprites do not
// write the z-buffer.
void DrawVertexSprites(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  if (mesh.faceCount == 0) return;
  const TextureSlot& t = DrawableTexture(mesh.faces[0].texture);
  const int32_t width = raster.target.rasterWidth, height = raster.target.rasterHeight;
  const uint16_t* depth = reinterpret_cast<const uint16_t*>(raster.target.zBuffer);
  const float factor = raster.projectionFactor;
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    const float* v = mesh.cameraVertices + i * 3;
    if (!(v[2] > NEAR_Z)) continue;
    const float scale = factor / v[2];
    const float sx = v[0] * factor / v[2] + static_cast<float>(width / 2);
    const float sy = -v[1] * factor / v[2] + static_cast<float>(height / 2);
    const uint32_t value = static_cast<uint32_t>(TruncToInt(4194304.0f / v[2])) >> 4;
    const int32_t px = Clamp(TruncToInt(sx), 0, width - 1), py = Clamp(TruncToInt(sy), 0, height - 1);
    if (depth[py * width + px] >= value) continue;
    const float s = static_cast<float>(t.width) * scale * 0.5f;
    AddImageScaled(frame, width, height, sx - s, sy - s, t.pixels, t.width, t.height, scale, scale);
  }
}
