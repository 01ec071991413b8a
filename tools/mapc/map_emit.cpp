/*
 * Writes a compiled level out as the lumps of a BSP file. EmitMap starts an empty output and hands
 * it to Emitter, whose Emit walks the tree once: the faces of a node are written as the node is
 * reached, each adding its vertices, edges, texture axes and light samples. Lumps refer to each
 * other by index, so order matters: leaves come after the nodes because they need the new face
 * numbers, and visibility after the leaves because it fills in their offsets. The first broken
 * limit stops the walk and leaves the output partly filled.
 */
#include "map_emit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "light.h"
#include "vis.h"

namespace {

// Both are negative because in a clip node they share the child field with node indices, which are
// positive there.
constexpr int32_t CONTENTS_EMPTY = -1;
constexpr int32_t CONTENTS_SOLID = -2;

// Texture axes by the plane's axis: floors and ceilings take x and -y, walls
// across x take y and -z, walls across y take x and -z (one texel per unit).
constexpr float TEXTURE_AXES[3][2][3] = {
    {{0, 1, 0}, {0, 0, -1}},
    {{1, 0, 0}, {0, 0, -1}},
    {{1, 0, 0}, {0, -1, 0}},
};

// Bounds outside 16 bits are pinned to the nearest end, so 40000 becomes 32767 instead of wrapping
// to a negative number.
int16_t Short(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// State of one run over one map. The three lookup tables mirror what is already in out, so
// vertices, edges and texinfo must be added through the methods here or the tables go stale.
struct Emitter {
  const Level& level;
  const CompiledMap& map;
  BspFileData& out;
  std::string* error;
  std::map<std::tuple<int32_t, int32_t, int32_t>, uint16_t> vertexIndex;
  // A list for each direction, because several faces may run the same way between two vertices
  // before one runs back.
  std::map<std::pair<uint16_t, uint16_t>, std::vector<int32_t>>
      openEdges;  // directed v0 -> v1: edges used once
  std::map<std::pair<int32_t, int32_t>, uint16_t> texinfoIndex;

  // Returns false in every case, so a caller can report and give up in one statement.
  bool Fail(const std::string& what) {
    *error = level.path + ": " + what;
    return false;
  }

  // Equal grid points get one index. Edge sharing depends on this, since SurfEdge compares vertex
  // indices and not positions.
  bool Vertex(const int32_t* p, uint16_t* index) {
    const auto key = std::make_tuple(p[0], p[1], p[2]);
    auto found = vertexIndex.find(key);
    if (found != vertexIndex.end()) return *index = found->second, true;
    if (out.vertices.size() >= 65535) return Fail("level too large for a map: more than 65535 vertices");
    *index = static_cast<uint16_t>(out.vertices.size());
    out.vertices.push_back({{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}});
    vertexIndex[key] = *index;
    return true;
  }

  // The surfedge of a face edge from a to b: the reverse of an edge another
  // face already runs the other way, or a new edge.
  int32_t SurfEdge(uint16_t a, uint16_t b) {
    auto reverse = openEdges.find({b, a});
    if (reverse != openEdges.end() && !reverse->second.empty()) {
      // Taking the edge off the list limits it to two faces. If one face ran 3 to 7 as edge 5, the
      // neighbour running 7 to 3 finds it under {3, 7} and gets -5; a third face on that line
      // starts a new edge.
      const int32_t edge = reverse->second.back();
      reverse->second.pop_back();
      return -edge;
    }
    const int32_t edge = static_cast<int32_t>(out.edges.size());
    out.edges.push_back({{a, b}});
    openEdges[{a, b}].push_back(edge);
    return edge;
  }

  // One entry serves all faces with the same texture and axis. The offsets in vecs[k][3] are not
  // set here, so the pattern is tied to world coordinates and runs on across neighbouring faces.
  uint16_t TexInfo(int32_t texture, int32_t axis) {
    auto found = texinfoIndex.find({texture, axis});
    if (found != texinfoIndex.end()) return found->second;
    BspTexInfo t{};
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 3; ++c) t.vecs[k][c] = TEXTURE_AXES[axis][k][c];
    t.miptex = texture;
    const uint16_t index = static_cast<uint16_t>(out.texinfo.size());
    out.texinfo.push_back(t);
    texinfoIndex[{texture, axis}] = index;
    return index;
  }

  // The grid lines from lo to hi of an axis, both included.
  std::vector<int32_t> Steps(int32_t axis, int32_t lo, int32_t hi) const {
    // The binary search needs the lines sorted. Border takes the first and last step as the face's
    // corners, so lo and hi must themselves be grid lines.
    const std::vector<int32_t>& lines = map.lines[axis];
    std::vector<int32_t> steps;
    for (auto at = std::lower_bound(lines.begin(), lines.end(), lo); at != lines.end() && *at <= hi; ++at)
      steps.push_back(*at);
    return steps;
  }

  // The border through every grid point on it, clockwise as seen from the
  // side the face looks to.
  std::vector<std::array<int32_t, 3>> Border(const MapFace& f) const {
    // This cyclic choice makes u cross v point along the positive axis (y cross z is x), which is
    // what makes the loop below counter-clockwise from that side.
    const int32_t u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
    const std::vector<int32_t> su = Steps(u, f.lo[u], f.hi[u]), sv = Steps(v, f.lo[v], f.hi[v]);
    // Counter-clockwise as seen from the positive side of the axis: along u, up v, back along u, down v.
    std::vector<std::pair<int32_t, int32_t>> loop;
    // Each side leaves out its end corner, which the next side adds first, so no point appears
    // twice. Three steps along u and two along v give 2 + 1 + 2 + 1 = 6 points.
    for (size_t i = 0; i + 1 < su.size(); ++i) loop.push_back({su[i], sv.front()});
    for (size_t j = 0; j + 1 < sv.size(); ++j) loop.push_back({su.back(), sv[j]});
    for (size_t i = su.size() - 1; i > 0; --i) loop.push_back({su[i], sv.back()});
    for (size_t j = sv.size() - 1; j > 0; --j) loop.push_back({su.front(), sv[j]});
    // A face looking the negative way is seen from behind the loop, where it already runs
    // clockwise. Only the other kind is turned round, and its first point stays in place.
    if (f.facing > 0) std::reverse(loop.begin() + 1, loop.end());
    std::vector<std::array<int32_t, 3>> border;
    for (const auto& [pu, pv] : loop) {
      std::array<int32_t, 3> p{};
      p[static_cast<size_t>(f.axis)] = f.dist;
      p[static_cast<size_t>(u)] = pu;
      p[static_cast<size_t>(v)] = pv;
      border.push_back(p);
    }
    return border;
  }

  // The face is appended last, after its edges, texinfo and samples, so during the call
  // out.faces.size() is still its own index; Emit relies on that.
  bool Face(const MapFace& f) {
    const std::vector<std::array<int32_t, 3>> corners = Border(f);
    const size_t n = corners.size();
    if (n > static_cast<size_t>(MAX_FACE_EDGES)) return Fail("a face of " + std::to_string(n) + " edges");
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i)
      if (!Vertex(corners[i].data(), &v[i])) return false;
    BspFace face{};
    face.planenum = static_cast<uint16_t>(map.nodes[static_cast<size_t>(f.node)].plane);
    // Plane normals all point along the positive axis, so a face looking the other way is on side
    // 1.
    face.side = f.facing > 0 ? 0 : 1;
    face.firstedge = static_cast<int32_t>(out.surfedges.size());
    face.numedges = static_cast<uint16_t>(n);
    for (size_t i = 0; i < n; ++i) out.surfedges.push_back(SurfEdge(v[i], v[(i + 1) % n]));
    // Must come before the reference t below is taken, since adding a texinfo may move the array.
    face.texinfo = TexInfo(f.texture, f.axis);
    face.styles[0] = 0;
    face.styles[1] = PLAIN_STYLE;
    face.styles[2] = face.styles[3] = 255;
    // Light samples: one per 16 texels over the extent rounded out to 16, and
    // one row more, which the surface builder's bottom blocks read.
    const BspTexInfo& t = out.texinfo[face.texinfo];
    float smin = 1e9f, smax = -1e9f, tmin = 1e9f, tmax = -1e9f;
    for (const auto& c : corners) {
      float st[2];
      for (int k = 0; k < 2; ++k)
        st[k] = t.vecs[k][0] * static_cast<float>(c[0]) + t.vecs[k][1] * static_cast<float>(c[1]) +
                t.vecs[k][2] * static_cast<float>(c[2]) + t.vecs[k][3];
      smin = std::min(smin, st[0]), smax = std::max(smax, st[0]);
      tmin = std::min(tmin, st[1]), tmax = std::max(tmax, st[1]);
    }
    // Rounding outwards can add a block: a face from 8 to 232 is 224 wide but covers blocks 0 to
    // 15, an extent of 240, just at the limit. Floor and ceil also do this for negative
    // coordinates, which the -y and -z axes produce.
    const int32_t extentS = static_cast<int32_t>(std::ceil(smax / 16) - std::floor(smin / 16)) * 16;
    const int32_t extentT = static_cast<int32_t>(std::ceil(tmax / 16) - std::floor(tmin / 16)) * 16;
    if (extentS > MAX_TEXTURE_EXTENT || extentT > MAX_TEXTURE_EXTENT)
      return Fail("a face's texture extent " + std::to_string(extentS) + " x " + std::to_string(extentT) +
                  " exceeds " + std::to_string(MAX_TEXTURE_EXTENT));
    // The samples start at the rounded-down corner, not at the face's own. An extent of 240 by 240
    // gives 16 columns and 17 rows.
    const LightGrid grid{{t.vecs[0][0], t.vecs[0][1], t.vecs[0][2]},
                         {t.vecs[1][0], t.vecs[1][1], t.vecs[1][2]},
                         static_cast<int32_t>(std::floor(smin / 16)) * 16,
                         static_cast<int32_t>(std::floor(tmin / 16)) * 16,
                         extentS / 16 + 1,
                         extentT / 16 + 2};
    const std::vector<unsigned char> samples = LightFace(level, map, f, grid);
    face.lightofs = static_cast<int32_t>(out.lighting.size());
    out.lighting.insert(out.lighting.end(), samples.begin(), samples.end());
    out.faces.push_back(face);
    return true;
  }

  void Leaf(const MapLeaf& l, const std::vector<int32_t>& faceOrder) {
    BspLeaf leaf{};
    leaf.contents = l.open ? CONTENTS_EMPTY : CONTENTS_SOLID;
    // A placeholder; WriteVisibility sets the real offset once all leaves are there.
    leaf.visofs = 0;
    for (int a = 0; a < 3; ++a) leaf.mins[a] = Short(l.lo[a]), leaf.maxs[a] = Short(l.hi[a]);
    leaf.firstmarksurface = static_cast<uint16_t>(out.marksurfaces.size());
    leaf.nummarksurfaces = static_cast<uint16_t>(l.faces.size());
    // Leaf lists hold CompiledMap face numbers; faceOrder turns them into positions in the written
    // face lump.
    for (int32_t f : l.faces)
      out.marksurfaces.push_back(static_cast<uint16_t>(faceOrder[static_cast<size_t>(f)]));
    out.leaves.push_back(leaf);
  }

  // Planes and nodes keep their CompiledMap order, so their indices are copied unchanged. Only
  // faces are renumbered.
  bool Emit() {
    for (const MapPlane& p : map.planes) {
      BspPlane plane{};
      plane.normal[p.axis] = 1.0f;
      plane.dist = static_cast<float>(p.dist);
      plane.type = p.axis;
      out.planes.push_back(plane);
    }
    // Faces in node order, so that each node's faces are one run.
    std::vector<int32_t> faceOrder(map.faces.size());
    for (const MapNode& n : map.nodes) {
      BspNode node{};
      node.planenum = n.plane;
      for (int k = 0; k < 2; ++k) node.children[k] = static_cast<int16_t>(n.children[k]);
      for (int a = 0; a < 3; ++a) node.mins[a] = Short(n.lo[a]), node.maxs[a] = Short(n.hi[a]);
      node.firstface = static_cast<uint16_t>(out.faces.size());
      node.numfaces = static_cast<uint16_t>(n.faces.size());
      for (int32_t f : n.faces) {
        // Recorded before Face appends the face, while the size is still the index it will get.
        faceOrder[static_cast<size_t>(f)] = static_cast<int32_t>(out.faces.size());
        if (!Face(map.faces[static_cast<size_t>(f)])) return false;
      }
      out.nodes.push_back(node);
      // Clip nodes: the same tree, its leaves as contents.
      BspClipNode clip{};
      clip.planenum = n.plane;
      for (int k = 0; k < 2; ++k) {
        const int32_t c = n.children[k];
        // Child -1 is ~0, the solid leaf; -3 is leaf 2, which is open. Positive children carry
        // over because each node adds exactly one clip node, keeping both arrays in step.
        clip.children[k] = static_cast<int16_t>(c > 0 ? c : c == ~0 ? CONTENTS_SOLID : CONTENTS_EMPTY);
      }
      out.clipnodes.push_back(clip);
    }
    for (const MapLeaf& l : map.leaves) Leaf(l, faceOrder);
    WriteVisibility(LeafVisibility(map), &out.visibility, &out.leaves);
    out.lighting.insert(out.lighting.end(), 16,
                        UNIFORM_LIGHT_SAMPLE);  // what the last face's blocks may read
    BspModel model{};
    for (int a = 0; a < 3; ++a) {
      model.mins[a] = static_cast<float>(map.lines[a].front());
      model.maxs[a] = static_cast<float>(map.lines[a].back());
    }
    // The solid leaf 0 is not counted; visibility rows likewise start at leaf 1.
    model.visleafs = static_cast<int32_t>(map.leaves.size()) - 1;
    model.numfaces = static_cast<int32_t>(out.faces.size());
    out.models.push_back(model);
    out.entities = WriteBspEntities(LevelEntities(level));
    return true;
  }
};

// The %g format drops trailing zeros, so 128.0 is written as 128, and keeps six significant
// digits.
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

std::string Origin(const float* p) { return Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]); }

}  // namespace

std::vector<BspEntity> LevelEntities(const Level& level) {
  std::vector<BspEntity> entities;
  entities.push_back({{{"classname", "worldspawn"}}});
  entities.push_back({{{"classname", "info_player_start"},
                       {"origin", Origin(level.start.origin)},
                       {"angle", Number(level.start.angle)}}});
  for (const LevelLight& l : level.lights)
    entities.push_back({{{"classname", "light"},
                         {"origin", Origin(l.origin)},
                         {"light", Number(l.brightness)},
                         {"radius", Number(l.radius)}}});
  return entities;
}

// The textures must be in the order of Level::textures, because a face's texture index is written
// as the miptex number unchanged. Whatever *out held before is discarded.
bool EmitMap(const Level& level, const CompiledMap& map, std::vector<BspMipTexture> textures,
             BspFileData* out, std::string* error) {
  *out = BspFileData{};
  out->textures = std::move(textures);
  out->edges.push_back({{0, 0}});  // edge 0 is never used: surfedge 0 could not be reversed
  Emitter e{level, map, *out, error, {}, {}, {}};
  return e.Emit();
}
