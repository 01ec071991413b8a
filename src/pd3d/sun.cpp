// SUN: a point light that drives the world map's dynamic light and draws a
// lens flare when nothing nearer hides it.

#include "pd3d/sun.h"

#include "core/fixmath.h"
#include "pd3d/blit.h"
#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/saturate.h"
#include "pd3d/world_light.h"
#include "raster/raster.h"

void TransformSun(pd3d_object& set, int32_t objectIndex) {
  SetSunWorldLight(*static_cast<SunData*>(set.objects[objectIndex].data));
}

// The world map's dynamic light at the untransformed position.
void SetSunWorldLight(const SunData& sun) { SetWorldLight(sun.lightMode, sun.strength, sun.position); }

// Where the rings and the glow sit along the line from the sun's screen point
// through the screen centre: 1 at the sun, 0 at the centre.
static constexpr float FLARE_PLACEMENT[LENS_ELEMENTS] = {1.0f, -1.1f, -0.3f, 0.6f, -0.8f};

static int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

// The flare's screen point, or false when the sun is behind the near plane,
// far off the frame or hidden by something nearer in the z-buffer.
static bool SunVisible(const float* camera, float& sx, float& sy) {
  if (!(camera[2] >= NEAR_Z)) return false;
  const int32_t width = raster.target.rasterWidth, height = raster.target.rasterHeight;
  const float factor = raster.projectionFactor;
  sx = camera[0] * factor / camera[2] + static_cast<float>(width / 2);
  sy = -camera[1] * factor / camera[2] + static_cast<float>(height / 2);
  const int32_t px = TruncToInt(sx), py = TruncToInt(sy);
  if (px < -50 || px > width + 50 || py < -50 || py > height + 50) return false;
  // Depths are read unsigned: the near end of the scale lies above 32767.
  const uint32_t value = static_cast<uint32_t>(TruncToInt(4194304.0f / camera[2])) >> 4;
  const uint16_t* depth = reinterpret_cast<const uint16_t*>(raster.target.zBuffer);
  return depth[Clamp(py, 0, height - 1) * width + Clamp(px, 0, width - 1)] < value;
}

void DrawSunFlare(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  SunData& sun = *static_cast<SunData*>(set.objects[objectIndex].data);
  TransformPoint(sun.cameraPosition, sun.position);
  float sx = 0.0f, sy = 0.0f;
  if (!SunVisible(sun.cameraPosition, sx, sy)) return;
  const int32_t width = raster.target.rasterWidth, height = raster.target.rasterHeight;
  const LensElement& lens = pd3dState.lens[0];
  const float scale = raster.projectionFactor / sun.cameraPosition[2];
  const float half = static_cast<float>(lens.size) * scale * 0.5f;
  AddImageScaled(frame, width, height, sx - half, sy - half, lens.pixels, lens.size, lens.size, scale, scale);
  const float cx = static_cast<float>(width / 2), cy = static_cast<float>(height / 2);
  for (int k = 1; k < LENS_ELEMENTS; ++k) {
    const LensElement& e = pd3dState.lens[k];
    const float m = FLARE_PLACEMENT[k], halfSize = static_cast<float>(e.size / 2);
    const int32_t x = TruncToInt(cx + (sx - cx) * m - halfSize);
    const int32_t y = TruncToInt(cy + (sy - cy) * m - halfSize);
    AddImageRect(frame, width, height, x, y, e.pixels, e.size, e.size);
  }
}
