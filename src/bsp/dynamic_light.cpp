// The setters, the face marking of both light types and the per-sample light
// of a marked face. Light levels are brightmap levels: lower is brighter.

#include "bsp/dynamic_light.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bsp/bsp_loader.h"
#include "bsp/bsp_world.h"
#include "bsp/draw_bsp.h"
#include "bsp/line_test.h"
#include "core/engine_exception.h"
#include "core/fixmath.h"
#include "pd3d/world_light.h"

namespace {

// The samples a light reads and writes for one face: smax x tmax bytes.
struct LightData {
  const uint8_t* source;
  uint8_t* target;
  int32_t smax, tmax;
};

void MarkFaces(int32_t first, int32_t count) {
  BspWorld& w = bspWorld;
  for (int32_t i = 0; i < count; ++i) w.face_lightflag[first + i] = w.frameStamp;
}

// The face's light-map size, from its mip-0 extents.
void LightSize(int32_t face, int32_t* smax, int32_t* tmax) {
  const TexAlign& a = bspWorld.tex_align[face * BSP_MIPS];
  *smax = (a.maxsS - a.minsS + 16) / 16;
  *tmax = (a.maxsT - a.minsT + 16) / 16;
}

// Source and target of the light for the face, which then draws from the
// target. A face without light data gets a block of the permanent store the
// first time, refilled with its constant level every time it is lit. false
// when no block could be had (the face stays unlit).
bool SelectLightData(int32_t face, LightData* data) {
  BspWorld& w = bspWorld;
  LightSize(face, &data->smax, &data->tmax);
  const int32_t bytes = data->smax * data->tmax;
  if (!w.face_oldlightmap[face]) {
    w.face_oldlightmap[face] = PmemAlloc(w.pmem, bytes);
    if (!w.face_oldlightmap[face]) {
      EngineExceptionf("strange error @ lightmap-alloc");
      return false;
    }
  }
  if (w.face_lightmap[face]) {
    data->source = w.face_oldlightmap[face];
    data->target = w.face_lightmap[face];
  } else {
    // At the level the face is drawn at without the light.
    const int32_t level = UnlitLevel(face);
    std::memset(w.face_oldlightmap[face], level, static_cast<size_t>(bytes));
    data->source = data->target = w.face_oldlightmap[face];
  }
  w.face_light[face] = data->target;
  return true;
}

// A point of the face plane with the coordinate along the plane type's axis
// re-solved so that normal . p = value (file coordinates); the axis of a
// non-axial plane is its normal's largest component.
void OntoPlane(const BspPlane& plane, float* p, float value) {
  if (plane.type >= 0 && plane.type < 3) {
    p[plane.type] = value;
    return;
  }
  int32_t a = 0;
  for (int32_t i = 1; i < 3; ++i)
    if (std::fabs(plane.normal[i]) > std::fabs(plane.normal[a])) a = i;
  if (plane.normal[a] == 0.0f) return;
  float rest = value;
  for (int32_t i = 0; i < 3; ++i)
    if (i != a) rest -= plane.normal[i] * p[i];
  p[a] = rest / plane.normal[a];
}

// A squared distance as an integer; one past the 32-bit range stays the
// largest value (a far light is out of reach, not at distance -2^31).
int32_t SquaredDistance(const float* p, const float* q) {
  const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  const float d2 = dx * dx + dy * dy + dz * dz;
  return d2 < 2147483648.0f ? TruncToInt(d2) : INT32_MAX;
}

void ToFile(const float* engine, float* file) {
  file[0] = engine[0];
  file[1] = engine[2];
  file[2] = engine[1];
}

}  // namespace

namespace {

void Arm(int32_t mode, float value, float* field, float* position, float x, float y, float z) {
  *field = value;
  position[0] = x;
  position[1] = y;
  position[2] = z;
  bspWorld.lightMode = mode;
}

}  // namespace

void SetLight1(float radius, float x, float y, float z) {
  Arm(1, radius, &bspWorld.light1Radius, bspWorld.light1Position, x, y, z);
}

void SetLight2(float factor, float x, float y, float z) {
  Arm(2, factor, &bspWorld.light2Factor, bspWorld.light2Position, x, y, z);
}

void MarkLight1() {
  BspWorld& w = bspWorld;
  const int32_t leaf = Get_Obj_Leaf(w.models[0].headnode[0], w.light1Position);
  if (leaf > 0 && leaf < w.leaves.count) {
    MarkVisible(leaf);
    for (int32_t i = 1; i < w.leaves.count; ++i) {
      if (!w.visible[i]) continue;
      const BspLeaf& l = w.leaves[i];
      for (int32_t k = 0; k < l.nummarksurfaces; ++k)
        w.face_lightflag[w.marksurfaces[l.firstmarksurface + k]] = w.frameStamp;
    }
  }
  // Without visibility data nothing expands the eye's set again: it stays whole.
  if (w.vislist) std::memset(w.visible + 1, 0, static_cast<size_t>(w.leaves.count - 1));
}

void Work_Light(int32_t node) {
  const BspWorld& w = bspWorld;
  while (node >= 0) {
    const BspNode& n = w.nodes[node];
    if (n.planenum < 0 || n.planenum >= w.planes.count) {
      EngineExceptionf("Error in Work_Light! wrong plane");
      return;
    }
    const BspPlane& p = w.planes[n.planenum];
    const float* l = w.light2Position;
    const int32_t d = TruncToInt(p.normal[0] * l[0] + p.normal[1] * l[2] + p.normal[2] * l[1] - p.dist);
    if (d > 128) {
      node = n.children[0];
    } else if (d < -128) {
      node = n.children[1];
    } else {
      MarkFaces(n.firstface, n.numfaces);
      Work_Light(n.children[1]);
      node = n.children[0];
    }
  }
}

int32_t TestLight(int32_t face) {
  BspWorld& w = bspWorld;
  const BspFace& f = w.faces[face];
  if (f.planenum >= w.planes.count) return 0;
  const BspPlane& p = w.planes[f.planenum];
  float light[3];
  ToFile(w.light2Position, light);
  const int32_t d =
      TruncToInt(p.normal[0] * light[0] + p.normal[1] * light[1] + p.normal[2] * light[2] - p.dist);
  if (d == FIX_INT_INDEFINITE) return 0;  // not a distance: a light at no sensible place
  if (d > 128) {
    EngineExceptionf("dist wrong calced in TestLight! (=%f) p=%i", static_cast<double>(d), f.planenum);
    return 0;
  }
  float impact[3];
  for (int32_t i = 0; i < 3; ++i) impact[i] = light[i] - static_cast<float>(d) * p.normal[i];
  if (f.texinfo >= w.texinfo.count) {
    EngineExceptionf("TestLight: texinfo out of range!");
    return 0;
  }
  const BspTexInfo& ti = w.texinfo[f.texinfo];
  const TexAlign& a = w.tex_align[face * BSP_MIPS];
  const auto axis = [&](int32_t v, int32_t mins) {
    return TruncToInt(impact[0] * ti.vecs[v][0] + impact[1] * ti.vecs[v][1] + impact[2] * ti.vecs[v][2] +
                      ti.vecs[v][3] - static_cast<float>(mins));
  };
  const int32_t s = axis(0, a.minsS), t = axis(1, a.minsT);
  if (s < -128 || s > a.maxsS - a.minsS + 144 || t < -128 || t > a.maxsT - a.minsT + 144) return 0;
  LightData data;
  if (!SelectLightData(face, &data)) return 0;
  const int32_t depth = std::abs(d);
  for (int32_t j = 0; j < data.tmax; ++j)
    for (int32_t k = 0; k < data.smax; ++k) {
      const int32_t ds = std::abs(s - 16 * k), dt = std::abs(t - 16 * j);
      const int32_t e = (ds > dt ? ds : dt) + ((ds > dt ? dt : ds) >> 1);
      int32_t v = TruncToInt(static_cast<float>(e + depth - 128) * w.light2Factor);
      if (v > 0) v = 0;
      const int32_t lit = data.source[j * data.smax + k] + v;
      data.target[j * data.smax + k] = static_cast<uint8_t>(lit > 0 ? lit : 0);
    }
  return 1;
}

int32_t LightFace1(int32_t face) {
  BspWorld& w = bspWorld;
  if (face < 0 || face >= w.faces.count) {
    EngineExceptionf("face out of face_nr!");
    return 0;
  }
  const BspFace& f = w.faces[face];
  const BspPlane& plane = w.planes[f.planenum];
  const TexAlign& a = w.tex_align[face * BSP_MIPS];
  // Samples lifted just off the face's own plane, so that the line to the
  // light does not start in the face itself; the steps run along the plane.
  float origin[3], stepS[3], stepT[3];
  ToFile(a.origin, origin);
  ToFile(a.sDir, stepS);
  ToFile(a.tDir, stepT);
  for (int32_t i = 0; i < 3; ++i) {
    stepS[i] *= 16.0f;
    stepT[i] *= 16.0f;
  }
  OntoPlane(plane, origin, 1.0001f * plane.dist);
  OntoPlane(plane, stepS, 0.0f);
  OntoPlane(plane, stepT, 0.0f);
  float light[3];
  ToFile(w.light1Position, light);
  const float radius = w.light1Radius;
  if (SquaredDistance(origin, light) > (radius + 256.0f) * (radius + 256.0f)) return 0;
  LightData data;
  if (!SelectLightData(face, &data)) return 0;
  int32_t lit = 0;
  for (int32_t j = 0; j < data.tmax; ++j)
    for (int32_t k = 0; k < data.smax; ++k) {
      float p[3];
      for (int32_t i = 0; i < 3; ++i)
        p[i] = origin[i] + static_cast<float>(k) * stepS[i] + static_cast<float>(j) * stepT[i];
      const int32_t x = SquaredDistance(p, light);
      const int32_t at = j * data.smax + k;
      const float engine[3] = {p[0], p[2], p[1]};
      if (static_cast<float>(x) < radius * radius && !LineBlocked(engine, w.light1Position)) {
        const int32_t level = TruncToInt(static_cast<float>(data.source[at]) -
                                         (160.0f - std::sqrt(static_cast<float>(x)) / radius * 140.0f));
        data.target[at] = static_cast<uint8_t>(level > 0 ? level : 0);
        lit = 1;
      } else {
        data.target[at] = data.source[at];
      }
    }
  return lit;
}

void InstallWorldLight() {
  worldLightHook.setLight1 = SetLight1;
  worldLightHook.setLight2 = SetLight2;
}
