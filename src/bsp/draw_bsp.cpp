// DrawBsp and the tree walk: Work_BSP visits the eye's side of every node
// first, work_leaf draws the faces of visible leaves that look at the eye,
// DrawFace builds (or reuses) the face's surface and hands it to the raster's
// world-face driver.

#include "bsp/draw_bsp.h"

#include <initializer_list>

#include "bsp/bsp_loader.h"
#include "bsp/bsp_world.h"
#include "bsp/dynamic_light.h"
#include "bsp/surface.h"
#include "core/engine_exception.h"
#include "pd3d/matrix.h"
#include "raster/drivers.h"

namespace {

// One face (or one fan piece of a large face) in camera space with its surface coordinates.
struct FacePolygon {
  int32_t n;
  float camera[BSP_FAN_PIECE * 3];
  float surface[BSP_FAN_PIECE * 2];
};

// A face a dynamic light marked in this draw gets its lit light data; one the
// light does not reach is unmarked.
bool LightMarkedFace(int32_t face) {
  BspWorld& w = bspWorld;
  if (w.face_lightflag[face] != w.frameStamp) return false;
  const int32_t reached = w.lightMode == 1 ? LightFace1(face) : (w.lightMode == 2 ? TestLight(face) : 0);
  if (!reached) w.face_lightflag[face] = -1;
  return reached != 0;
}

// Lets go of the record's cached surface before a lit one is built for it:
// the old block stays in the cache without an owner until it is thrown out
// in its turn. (Built over the record, the old block would keep the record as
// its owner and, when thrown out, clear the slot of a newer surface; given
// back at once, it would leave a second free block that the rover's eviction
// walk cannot pass.)
void ForgetSurface(TexCache& record) {
  if (!record.pixels) return;
  SurfaceCache& cache = bspWorld.cache;
  CacheDescriptor* d = nullptr;
  if (record.descriptor >= 0 && record.descriptor < cache.count &&
      cache.descriptors[record.descriptor].owner == &record.pixels)
    d = &cache.descriptors[record.descriptor];
  for (int32_t i = 0; !d && i < cache.count; ++i)
    if (cache.descriptors[i].used && cache.descriptors[i].owner == &record.pixels) d = &cache.descriptors[i];
  if (d) d->owner = nullptr;
  record.pixels = nullptr;
}

// The surface size of the face at mip m, in texels of the mip.
struct SurfaceSize {
  int32_t w, h;
};
SurfaceSize SizeAt(int32_t face, int32_t m) {
  const TexAlign& a = bspWorld.tex_align[face * BSP_MIPS + m];
  const int32_t grid = 16 >> m;
  return {a.maxsS + grid - a.minsS, a.maxsT + grid - a.minsT};
}

// The mip level to draw the face at: the one its distance chose, or the first
// coarser one whose surface block fits into the cache (a sky face of a real
// map can be larger than the whole cache at mip 0 and 1).
int32_t FittingMip(int32_t face, int32_t m) {
  for (; m < BSP_MIPS - 1; ++m) {
    const SurfaceSize s = SizeAt(face, m);
    if (s.w <= SURFACE_MAX_SIDE && s.h <= SURFACE_MAX_SIDE &&
        SurfaceBlockBytes(s.w, s.h) < bspWorld.cache.size)
      break;
  }
  return m;
}

// Builds the face's surface at mip m when the cache does not hold it.
bool EnsureSurface(int32_t face, int32_t m, const TexPos& texture, bool lit) {
  BspWorld& w = bspWorld;
  TexCache& record = w.tex_cache[face * BSP_MIPS + m];
  if (lit) ForgetSurface(record);
  if (!record.pixels) {
    const TexAlign& a = w.tex_align[face * BSP_MIPS + m];
    const SurfaceSize size = SizeAt(face, m);
    const int32_t level = UnlitLevel(face);
    const SurfaceSource source{
        size.w,  size.h,  texture.mip[m], texture.width >> m, texture.height >> m, m, w.face_light[face],
        a.minsS, a.minsT, level};
    if (!RenderTexture(source, record)) return false;
    ++w.surfacesBuilt;
  }
  if (!record.pixels) {
    EngineExceptionf("Unexpected texture-error!");
    return false;
  }
  return true;
}

}  // namespace

const float* FirstVtx(int32_t surfedge) {
  BspWorld& w = bspWorld;
  const int32_t e = w.surfedges[surfedge];
  const int32_t edge = e > 0 ? e : -e;
  if (edge >= w.edges.count) {
    EngineExceptionf("FirstVtx: edge out of range!");
    return nullptr;
  }
  const int32_t v = e > 0 ? w.edges[edge].v[0] : w.edges[edge].v[1];
  if (v >= w.vertices.count) {
    EngineExceptionf("FirstVtx: vtx out of range!");
    return nullptr;
  }
  float* rotated = w.rotated_vtx + 3 * v;
  if (w.vtx_is_rotated[v] != w.frameStamp) {
    const float* p = w.vertices[v].p;
    const float engine[3] = {p[0], p[2], p[1]};
    TransformPoint(rotated, engine);
    w.vtx_is_rotated[v] = w.frameStamp;
  }
  return rotated;
}

bool DrawFace(int32_t face) {
  BspWorld& w = bspWorld;
  if (w.fdraw[face] == w.frameStamp) return true;
  w.fdraw[face] = w.frameStamp;
  const BspFace& f = w.faces[face];
  const TexPos& texture = w.tex_pos[w.texinfo[f.texinfo].miptex];
  if (!texture.mip[0]) return true;  // a '+' texture: never drawn

  // The polygon runs in reverse surfedge order, as the surface coordinates do.
  const int32_t n = f.numedges;
  if (n < 3) return true;
  float zmin = 100000.0f;
  int32_t behind = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t index = f.firstedge + i;
    if (index < 0 || index >= w.surfedges.count) {
      EngineExceptionf("surfedge out of range in DrawFace!");
      return false;
    }
    const float* p = FirstVtx(index);
    if (!p) return false;
    if (p[2] < zmin) zmin = p[2];
    behind += BehindNearPlane(p[2]) ? 1 : 0;
  }
  if (behind == n) return true;  // the near clip would leave nothing of any piece
  const int32_t m = FittingMip(face, ChooseMip(zmin));
  const int32_t key = face * BSP_MIPS + m;
  const float* coords = w.surfaceCoords + 2 * w.uvindex[key];
  w.face_light[face] = w.face_lightmap[face] ? w.face_oldlightmap[face] : nullptr;
  bool lit = false;

  // Polygon vertex j is surfedge n - 1 - j. A face of more than BSP_FAN_PIECE
  // vertices is drawn as a fan of pieces 0, a, a + 1, ..., b sharing vertex 0.
  bool built = false;
  for (int32_t first = 1; first + 1 < n; first += BSP_FAN_PIECE - 2) {
    const int32_t last = first + BSP_FAN_PIECE - 2 < n - 1 ? first + BSP_FAN_PIECE - 2 : n - 1;
    FacePolygon poly;
    poly.n = 0;
    const auto add = [&](int32_t j) {
      const int32_t e = w.surfedges[f.firstedge + (n - 1 - j)];
      const float* p = w.rotated_vtx + 3 * (e > 0 ? w.edges[e].v[0] : w.edges[-e].v[1]);
      for (int k = 0; k < 3; ++k) poly.camera[3 * poly.n + k] = p[k];
      poly.surface[2 * poly.n] = coords[2 * j];
      poly.surface[2 * poly.n + 1] = coords[2 * j + 1];
      ++poly.n;
    };
    add(0);
    for (int32_t j = first; j <= last; ++j) add(j);
    WorldFace projected;
    if (!WorldFaceSetup(poly.n, poly.camera, poly.surface, &projected)) continue;
    if (!built) {
      lit = LightMarkedFace(face);
      if (!EnsureSurface(face, m, texture, lit)) return false;
    }
    built = true;
    const TexCache& record = w.tex_cache[key];
    WorldFaceFill(projected, w.destination, TextureRef{record.pixels, record.W, record.H, record.h});
  }
  if (built) ++w.facesDrawn;
  if (lit) DelTex(key);  // a lit surface serves this draw only
  return true;
}

bool work_leaf(int32_t leaf) {
  BspWorld& w = bspWorld;
  if (leaf == 0) return true;
  if (leaf < 1 || leaf >= w.leaves.count) {
    EngineExceptionf("Error in work_leaf! heeeelp!");
    return false;
  }
  if (!w.visible[leaf]) return true;
  const BspLeaf& l = w.leaves[leaf];
  for (int32_t i = 0; i < l.nummarksurfaces; ++i) {
    const int32_t face = w.marksurfaces[l.firstmarksurface + i];
    if (face >= w.faces.count) {
      EngineExceptionf("Error in work_leaf. Face out of range!");
      return false;
    }
    if (w.fdraw[face] == w.frameStamp) continue;  // drawn from an earlier leaf
    const BspFace& f = w.faces[face];
    if (f.side == static_cast<uint16_t>(SideOf(f.planenum, w.eye)) && !DrawFace(face)) return false;
  }
  return true;
}

bool Work_BSP(int32_t node) {
  const BspWorld& w = bspWorld;
  if (node < 0 || node >= w.nodes.count || (node & 0x8000)) {
    EngineExceptionf("Error in Work_BSP! helpme!");
    return false;
  }
  const BspNode& n = w.nodes[node];
  if (n.planenum < 0 || n.planenum >= w.planes.count) {
    EngineExceptionf("Error in Work_BSP! wrong plane");
    return false;
  }
  const int32_t near = SideOf(n.planenum, w.eye);
  for (int32_t child : {n.children[near], n.children[1 - near]}) {
    if (!(child > 0 ? Work_BSP(child) : work_leaf(~child))) return false;
  }
  return true;
}

void DrawBsp(uint32_t* frame, float ex, float ey, float ez, float ea, float eb, float ec) {
  BspWorld& w = bspWorld;
  if (!w.loaded) return;
  w.destination = frame;
  w.eye[0] = ex;
  w.eye[1] = ey;
  w.eye[2] = ez;
  BuildViewMatrix(-ex, -ey, -ez, -ea, -eb, -ec);
  w.facesDrawn = 0;
  w.surfacesBuilt = 0;
  if (w.lightMode == 1) MarkLight1();
  if (w.lightMode == 2) Work_Light(0);
  const int32_t head = w.models[0].headnode[0];
  int32_t leaf = Get_Player_Leaf(head);
  if (leaf < 1 || leaf >= w.leaves.count) leaf = -1;
  MarkVisible(leaf);
  Work_BSP(head);
  w.lightMode = 0;
  ++w.frameStamp;
}
