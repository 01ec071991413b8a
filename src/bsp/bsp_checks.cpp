// Every index the drawer, the light code and the line tests follow, checked
// once at load against its table, so that nothing is read outside a table
// while the show runs. A map that breaks one is refused, naming the lump; a
// face's plane and texinfo indices fall back to entry 0 instead.

#include <cmath>

#include "bsp/bsp_load_context.h"
#include "bsp/bsp_report.h"
#include "core/stackheap.h"

namespace {

bool Within(int64_t index, int64_t count) { return index >= 0 && index < count; }

constexpr float BSP_COORDINATE_LIMIT = 32768.0f;

bool AllFinite(const float* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// A NaN or infinite value would reach the projection and the rasterizer as a
// polygon with no top vertex; such a map is refused with the others. Node and
// leaf bounds are 16-bit, so a map's geometry lies within their reach; a
// vertex far beyond it overflows the projection to infinity.
int CheckNumbers(const BspLoadContext& c, const BspWorld& w) {
  for (int32_t i = 0; i < w.vertices.count; ++i)
    for (float v : w.vertices[i].p)
      if (!(std::fabs(v) <= BSP_COORDINATE_LIMIT))
        return BspRefuse(c.name, "vertex %i: coordinate %g is not a number within +-32768", i,
                         static_cast<double>(v));
  for (int32_t i = 0; i < w.planes.count; ++i)
    if (!AllFinite(w.planes[i].normal, 3) || !std::isfinite(w.planes[i].dist))
      return BspRefuse(c.name, "plane %i: a value is not a finite number", i);
  for (int32_t i = 0; i < w.texinfo.count; ++i)
    if (!AllFinite(&w.texinfo[i].vecs[0][0], 8))
      return BspRefuse(c.name, "texinfo %i: a value is not a finite number", i);
  const BspModel& m = w.models[0];
  if (!AllFinite(m.mins, 3) || !AllFinite(m.maxs, 3) || !AllFinite(m.origin, 3))
    return BspRefuse(c.name, "model 0: a value is not a finite number");
  return 1;
}

// A node child: > 0 a node, <= 0 the leaf ~child.
bool ChildValid(int32_t child, const BspWorld& w) {
  return child > 0 ? child < w.nodes.count : Within(~child, w.leaves.count);
}

int CheckNodes(const BspLoadContext& c, const BspWorld& w) {
  for (int32_t i = 0; i < w.nodes.count; ++i) {
    const BspNode& n = w.nodes[i];
    if (!Within(n.planenum, w.planes.count))
      return BspRefuse(c.name, "node %i: plane %i outside the plane lump (%i planes)", i, n.planenum,
                       w.planes.count);
    for (int32_t side = 0; side < 2; ++side)
      if (!ChildValid(n.children[side], w))
        return BspRefuse(c.name,
                         "node %i: child %i outside the node lump (%i nodes) or the leaf lump (%i leaves)", i,
                         n.children[side], w.nodes.count, w.leaves.count);
    if (n.firstface + n.numfaces > w.faces.count)
      return BspRefuse(c.name, "node %i: faces %i+%i outside the face lump (%i faces)", i, n.firstface,
                       n.numfaces, w.faces.count);
  }
  return 1;
}

int CheckLeaves(const BspLoadContext& c, const BspWorld& w) {
  for (int32_t i = 0; i < w.leaves.count; ++i) {
    const BspLeaf& l = w.leaves[i];
    if (l.firstmarksurface + l.nummarksurfaces > w.marksurfaces.count)
      return BspRefuse(c.name, "leaf %i: marksurfaces %i+%i outside the marksurface lump (%i entries)", i,
                       l.firstmarksurface, l.nummarksurfaces, w.marksurfaces.count);
    // A negative offset is a leaf without a row of its own: it sees every leaf.
    if (w.vislist && l.visofs >= w.visBytes)
      return BspRefuse(c.name, "leaf %i: visibility offset %i outside the visibility lump (%i bytes)", i,
                       l.visofs, w.visBytes);
  }
  for (int32_t i = 0; i < w.marksurfaces.count; ++i)
    if (!Within(w.marksurfaces[i], w.faces.count))
      return BspRefuse(c.name, "marksurface %i: face %i outside the face lump (%i faces)", i,
                       w.marksurfaces[i], w.faces.count);
  return 1;
}

// A face's plane or texinfo index outside its table is read as entry 0 (a
// plane index of a real map's face is used for its side test, its surface
// coordinates and its lights alike, so the record itself takes the 0).
int CheckFaces(const BspLoadContext& c, BspWorld& w) {
  if (w.faces.count > 0 && w.planes.count < 1) return BspRefuse(c.name, "plane lump holds no plane");
  if (w.faces.count > 0 && w.texinfo.count < 1) return BspRefuse(c.name, "texinfo lump holds no entry");
  for (int32_t i = 0; i < w.faces.count; ++i) {
    BspFace& f = w.faces[i];
    if (!Within(f.planenum, w.planes.count)) f.planenum = 0;
    if (!Within(f.texinfo, w.texinfo.count) || f.texinfo >= 32768) f.texinfo = 0;
    if (f.firstedge < 0 || static_cast<int64_t>(f.firstedge) + f.numedges > w.surfedges.count)
      return BspRefuse(c.name, "face %i: surfedges %i+%i outside the surfedge lump (%i entries)", i,
                       f.firstedge, f.numedges, w.surfedges.count);
    if (f.lightofs < -1 || (f.lightofs >= 0 && w.lightmap && f.lightofs >= w.lightBytes))
      return BspRefuse(c.name, "face %i: light offset %i outside the lighting lump (%i bytes)", i, f.lightofs,
                       w.lightBytes);
  }
  for (int32_t i = 0; i < w.surfedges.count; ++i) {
    const int64_t e = w.surfedges[i];
    if (!Within(e < 0 ? -e : e, w.edges.count))
      return BspRefuse(c.name, "surfedge %i: edge %lli outside the edge lump (%i edges)", i,
                       static_cast<long long>(e), w.edges.count);
  }
  for (int32_t i = 0; i < w.edges.count; ++i)
    for (uint16_t v : w.edges[i].v)
      if (!Within(v, w.vertices.count))
        return BspRefuse(c.name, "edge %i: vertex %i outside the vertex lump (%i vertices)", i, v,
                         w.vertices.count);
  for (int32_t i = 0; i < w.texinfo.count; ++i)
    if (!Within(w.texinfo[i].miptex, w.textureCount))
      return BspRefuse(c.name, "texinfo %i: texture %i outside the texture lump (%i textures)", i,
                       w.texinfo[i].miptex, w.textureCount);
  return 1;
}

// The walks from model 0's head node must end: no node may be its own
// descendant. Depth-first with an explicit stack (the tree may be deep).
int CheckTree(const BspLoadContext& c, const BspWorld& w) {
  const int32_t count = w.nodes.count;
  int8_t* state = static_cast<int8_t*>(pmalloc(count > 0 ? count : 1));  // 0 new, 1 on the path, 2 done
  int32_t* stack = static_cast<int32_t*>(pmalloc(4 * (count > 0 ? count : 1)));
  int8_t* next = static_cast<int8_t*>(pmalloc(count > 0 ? count : 1));  // child to visit next
  int result = 1;
  if (!state || !stack || !next) {
    result = BspLoadLabel("node\n");
  } else {
    for (int32_t i = 0; i < count; ++i) state[i] = next[i] = 0;
    int32_t depth = 0;
    stack[depth++] = w.models[0].headnode[0];
    state[stack[0]] = 1;
    while (depth > 0 && result) {
      const int32_t node = stack[depth - 1];
      if (next[node] == 2) {
        state[node] = 2;
        --depth;
        continue;
      }
      const int32_t child = w.nodes[node].children[next[node]++];
      if (child <= 0 || state[child] == 2) continue;
      if (state[child] == 1) {
        result = BspRefuse(c.name, "node %i: child %i is one of its own parents (the node tree has a cycle)",
                           node, child);
        break;
      }
      state[child] = 1;
      stack[depth++] = child;
    }
  }
  if (next) pfree(next);
  if (stack) pfree(stack);
  if (state) pfree(state);
  return result;
}

}  // namespace

int CheckBspIndices(const BspLoadContext& c) {
  BspWorld& w = bspWorld;
  if (w.models.count < 1) return BspRefuse(c.name, "model lump holds no model");
  if (!Within(w.models[0].headnode[0], w.nodes.count))
    return BspRefuse(c.name, "model 0: head node %i outside the node lump (%i nodes)",
                     w.models[0].headnode[0], w.nodes.count);
  if (w.leaves.count < 1) return BspRefuse(c.name, "leaf lump holds no leaf");
  return CheckNodes(c, w) && CheckTree(c, w) && CheckLeaves(c, w) && CheckFaces(c, w) && CheckNumbers(c, w);
}

int CheckLightExtents(const BspLoadContext& c) {
  const BspWorld& w = bspWorld;
  if (!w.lightmap) return 1;
  for (int32_t i = 0; i < w.faces.count; ++i) {
    const BspFace& f = w.faces[i];
    if (f.lightofs < 0 || f.numedges < 3) continue;
    const TexAlign& a = w.tex_align[i * BSP_MIPS];
    const int64_t smax = (static_cast<int64_t>(a.maxsS) - a.minsS) / 16 + 1;
    const int64_t tmax = (static_cast<int64_t>(a.maxsT) - a.minsT) / 16 + 1;
    if (smax < 1 || tmax < 1 || f.lightofs + smax * tmax > w.lightBytes)
      return BspRefuse(c.name,
                       "face %i: %lli x %lli light samples at %i run past the lighting lump (%i bytes)", i,
                       static_cast<long long>(smax), static_cast<long long>(tmax), f.lightofs, w.lightBytes);
  }
  return 1;
}
