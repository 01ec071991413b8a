/*
 * Turns the boxes of a level into a tree of axis-aligned planes with its leaves, faces and
 * portals. BuildMap lays grid lines through the box bounds, gives each cell the box that owns it,
 * and lets Builder split the grid until a region is all open or all solid. Boundaries then walks
 * the sides of the open leaves, so it must run after Build has filled cellLeaf and leafBounds. A
 * child value above 0 is a node and any other is ~leaf, with leaf 0 solid; FindLeaf descends the
 * finished tree by that rule.
 */
#include "map_build.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace {

// The map format's limits: node children and leaf numbers in 16 bits, face
// and vertex numbers unsigned 16 bits.
constexpr size_t MAX_NODES = 32767;
// Solid leaf 0 is counted too, so the highest leaf number is 32766.
constexpr size_t MAX_LEAVES = 32767;
constexpr size_t MAX_FACES = 65535;

// Cell i of an axis spans lines[i] to lines[i + 1], so n is one less than the number of lines. The
// lines are borrowed from the map being built and must stay unchanged while the grid is in use.
struct Grid {
  const std::vector<int32_t>* lines;
  int32_t n[3];
  std::vector<int32_t> owner;  // per cell: the last box holding its centre, -1 solid

  // x runs fastest, then y, then z: with n = 4, 3, 2 the cell (1, 2, 1) is (1 * 3 + 2) * 4 + 1 =
  // 21.
  size_t Index(int32_t i, int32_t j, int32_t k) const {
    return (static_cast<size_t>(k) * n[1] + j) * n[0] + i;
  }
  size_t Index(const int32_t* c) const { return Index(c[0], c[1], c[2]); }
  // Has no range check, so the cell must lie within the grid.
  bool Open(const int32_t* c) const { return owner[Index(c)] >= 0; }
};

struct Region {
  int32_t lo[3], hi[3];  // cell index ranges [lo, hi)
  int32_t bound[3][2];   // per axis the node whose plane is the low / high side (-1: the level's outside)
};

// Calls visit(c) for every cell c of the region, x fastest.
template <typename Visit>
void ForEachCell(const Region& r, Visit visit) {
  int32_t c[3];
  for (c[2] = r.lo[2]; c[2] < r.hi[2]; ++c[2])
    for (c[1] = r.lo[1]; c[1] < r.hi[1]; ++c[1])
      for (c[0] = r.lo[0]; c[0] < r.hi[0]; ++c[0]) visit(c);
}

// Holds the state shared by the recursive Build and by Boundaries. BuildMap initialises it by
// position, so reordering the fields breaks it.
struct Builder {
  const Level& level;
  CompiledMap& map;
  Grid grid;
  // The open leaf that covers a cell; solid cells keep 0, the number of the solid leaf.
  std::vector<int32_t> cellLeaf;
  std::map<std::pair<int32_t, int32_t>, int32_t> planeIndex;
  std::vector<std::vector<int32_t>> leafBounds;  // per leaf: bound nodes, 6 entries
  std::string* error;

  // Returns the existing plane for a known axis and distance, so nodes that split at the same
  // place share one entry.
  int32_t Plane(int32_t axis, int32_t dist) {
    auto found = planeIndex.find({axis, dist});
    if (found != planeIndex.end()) return found->second;
    const int32_t index = static_cast<int32_t>(map.planes.size());
    map.planes.push_back({axis, dist});
    planeIndex[{axis, dist}] = index;
    return index;
  }

  // Open cells in the region (volume when all open, 0 when all solid).
  int64_t OpenCount(const Region& r) const {
    int64_t count = 0;
    ForEachCell(r, [&](const int32_t* c) { count += grid.Open(c); });
    return count;
  }

  // The grid line across which most open and solid cells of the region
  // meet; ties go to the line nearest the middle.
  std::pair<int32_t, int32_t> ChooseSplit(const Region& r) const {
    int32_t bestAxis = -1, bestLine = 0;
    int64_t bestScore = -1, bestBalance = 0;
    for (int32_t a = 0; a < 3; ++a) {
      // One cell has no grid line inside it. Build only asks for a split of regions mixing open
      // and solid, which have at least two cells, so some axis gets past this test.
      if (r.hi[a] - r.lo[a] < 2) continue;
      std::vector<int64_t> score(static_cast<size_t>(r.hi[a] - r.lo[a]), 0);
      ForEachCell(r, [&](const int32_t* c) {
        // The first layer has its lower neighbour outside the region, so that pair does not count.
        if (c[a] == r.lo[a]) return;
        int32_t p[3] = {c[0], c[1], c[2]};
        --p[a];
        if (grid.Open(c) != grid.Open(p)) ++score[static_cast<size_t>(c[a] - r.lo[a])];
      });
      for (int32_t line = r.lo[a] + 1; line < r.hi[a]; ++line) {
        const int64_t s = score[static_cast<size_t>(line - r.lo[a])];
        const int64_t balance = std::abs(2 * line - r.lo[a] - r.hi[a]);
        // Strict comparisons keep the earlier axis and line when both score and balance tie, so
        // the same level gives the same tree.
        if (s > bestScore || (s == bestScore && balance < bestBalance)) {
          bestScore = s, bestBalance = balance, bestAxis = a, bestLine = line;
        }
      }
    }
    return {bestAxis, bestLine};
  }

  // The exclusive upper cell index is also the index of the line that closes the last cell, so it
  // is used without subtracting one.
  void WorldBox(const Region& r, int32_t* lo, int32_t* hi) const {
    for (int a = 0; a < 3; ++a) {
      lo[a] = grid.lines[a][static_cast<size_t>(r.lo[a])];
      hi[a] = grid.lines[a][static_cast<size_t>(r.hi[a])];
    }
  }

  // The child value of a region: a new node, a new open leaf or solid leaf 0.
  bool Build(const Region& r, int32_t* child) {
    const int64_t open = OpenCount(r);
    const int64_t volume =
        static_cast<int64_t>(r.hi[0] - r.lo[0]) * (r.hi[1] - r.lo[1]) * (r.hi[2] - r.lo[2]);
    // Solid regions all share leaf 0 and add nothing to the map, whatever their size.
    if (open == 0) {
      *child = ~0;
      return true;
    }
    if (open == volume) {
      if (map.leaves.size() >= MAX_LEAVES) return Fail("more than " + std::to_string(MAX_LEAVES) + " leaves");
      // The new leaf takes the next number, and its entry in leafBounds is pushed alongside to
      // keep both lists in step. Leaf 3, for example, goes to the parent as ~3 = -4.
      const int32_t leaf = static_cast<int32_t>(map.leaves.size());
      MapLeaf l;
      l.open = true;
      WorldBox(r, l.lo, l.hi);
      map.leaves.push_back(l);
      leafBounds.push_back(
          {r.bound[0][0], r.bound[0][1], r.bound[1][0], r.bound[1][1], r.bound[2][0], r.bound[2][1]});
      ForEachCell(r, [&](const int32_t* c) { cellLeaf[grid.Index(c)] = leaf; });
      *child = ~leaf;
      return true;
    }
    if (map.nodes.size() >= MAX_NODES) return Fail("more than " + std::to_string(MAX_NODES) + " nodes");
    const auto [axis, line] = ChooseSplit(r);
    const int32_t node = static_cast<int32_t>(map.nodes.size());
    // The node is added before its children are built, so the root becomes node 0 and children
    // that are nodes have numbers above 0. That is what lets 0 and below mean a leaf.
    map.nodes.emplace_back();
    map.nodes[static_cast<size_t>(node)].plane = Plane(axis, grid.lines[axis][static_cast<size_t>(line)]);
    WorldBox(r, map.nodes[static_cast<size_t>(node)].lo, map.nodes[static_cast<size_t>(node)].hi);
    Region front = r, back = r;
    front.lo[axis] = line;
    front.bound[axis][0] = node;
    back.hi[axis] = line;
    back.bound[axis][1] = node;
    int32_t children[2];
    // The results go to locals first, and the node is looked up again by index afterwards, because
    // building the children can grow map.nodes and move its elements.
    if (!Build(front, &children[0]) || !Build(back, &children[1])) return false;
    map.nodes[static_cast<size_t>(node)].children[0] = children[0];
    map.nodes[static_cast<size_t>(node)].children[1] = children[1];
    *child = node;
    return true;
  }

  bool Fail(const std::string& what) {
    *error = level.path + ": level too large for a map: " + what;
    return false;
  }

  // The cell sides of each open leaf: a face where solid lies beyond, a
  // portal piece where another leaf does.
  bool Boundaries() {
    std::set<std::tuple<int32_t, int32_t, int32_t>> portalPairs;  // low leaf, high leaf, axis
    // Starts at 1 to pass over the solid leaf. No leaves are added in this loop, so the reference
    // l stays valid.
    for (int32_t leaf = 1; leaf < static_cast<int32_t>(map.leaves.size()); ++leaf) {
      const MapLeaf& l = map.leaves[static_cast<size_t>(leaf)];
      int32_t lo[3], hi[3];  // the leaf's cells
      for (int a = 0; a < 3; ++a) {
        // Leaf bounds are grid line values, so the search lands exactly on the line and recovers
        // the cell range that WorldBox turned into coordinates.
        lo[a] = static_cast<int32_t>(std::lower_bound(grid.lines[a].begin(), grid.lines[a].end(), l.lo[a]) -
                                     grid.lines[a].begin());
        hi[a] = static_cast<int32_t>(std::lower_bound(grid.lines[a].begin(), grid.lines[a].end(), l.hi[a]) -
                                     grid.lines[a].begin());
      }
      for (int32_t a = 0; a < 3; ++a)
        for (int32_t side = 0; side < 2; ++side) {
          const int32_t u = (a + 1) % 3, v = (a + 2) % 3;
          const int32_t layer = side == 0 ? lo[a] : hi[a] - 1;
          // The layer just outside the leaf. It is still within the grid, because the solid shell
          // lies between open cells and the grid's edge.
          const int32_t beyond = side == 0 ? lo[a] - 1 : hi[a];
          const int32_t dist = side == 0 ? l.lo[a] : l.hi[a];
          // Per cell of the side: the texture of its face, or -1 where open space lies beyond.
          const int32_t nu = hi[u] - lo[u], nv = hi[v] - lo[v];
          std::vector<int32_t> mask(static_cast<size_t>(nu) * nv, -1);
          for (int32_t cv = lo[v]; cv < hi[v]; ++cv)
            for (int32_t cu = lo[u]; cu < hi[u]; ++cu) {
              int32_t inside[3], outside[3];
              inside[a] = layer, outside[a] = beyond;
              inside[u] = outside[u] = cu;
              inside[v] = outside[v] = cv;
              if (grid.Open(outside)) {
                const int32_t other = cellLeaf[grid.Index(outside)];
                // Recorded from the high side only; the neighbour sees the same contact from its
                // low side and skips it. The first leaf of the entry is therefore the one lower
                // along the axis, not the one with the lower number. The set folds the many cells
                // of one contact into a single entry.
                if (side == 1) portalPairs.insert({leaf, other, a});
                continue;
              }
              // The texture comes from the open cell in front of the surface. Where boxes overlap,
              // that is the box given last in the description.
              const LevelBox& box = level.boxes[static_cast<size_t>(grid.owner[grid.Index(inside)])];
              const int32_t surface = a != 2 ? 2 : (side == 0 ? 0 : 1);
              mask[static_cast<size_t>(cv - lo[v]) * nu + (cu - lo[u])] = surface == 0   ? box.floorTexture
                                                                          : surface == 1 ? box.ceilingTexture
                                                                                         : box.wallTexture;
            }
          // Cells of one texture merged into rectangles, each at most MAX_CELL_SIZE across and with at
          // most MAX_FACE_EDGES grid steps round its border (every grid point on it is a vertex).
          for (int32_t cv = 0; cv < nv; ++cv)
            for (int32_t cu = 0; cu < nu; ++cu) {
              const int32_t texture = mask[static_cast<size_t>(cv) * nu + cu];
              if (texture < 0) continue;
              auto span = [&](int32_t axis, int32_t from, int32_t to) {
                return grid.lines[axis][static_cast<size_t>(to)] -
                       grid.lines[axis][static_cast<size_t>(from)];
              };
              auto free = [&](int32_t i, int32_t j) {
                return mask[static_cast<size_t>(j) * nu + i] == texture;
              };
              // Grows along u first, then by whole rows along v. The starting cell is not
              // measured, since Lines already keeps single cells within MAX_CELL_SIZE.
              int32_t eu = cu + 1;
              while (eu < nu && free(eu, cv) && span(u, lo[u] + cu, lo[u] + eu + 1) <= MAX_CELL_SIZE &&
                     2 * (eu + 1 - cu + 1) <= MAX_FACE_EDGES)
                ++eu;
              int32_t ev = cv + 1;
              for (;;) {
                // Tests the size the rectangle would have with one more row. A rectangle of 3 by 2
                // cells has 2 * (3 + 2) = 10 steps round its border.
                if (ev >= nv || span(v, lo[v] + cv, lo[v] + ev + 1) > MAX_CELL_SIZE ||
                    2 * (eu - cu + ev + 1 - cv) > MAX_FACE_EDGES)
                  break;
                bool row = true;
                for (int32_t i = cu; i < eu && row; ++i) row = free(i, ev);
                if (!row) break;
                ++ev;
              }
              // Clearing the covered cells keeps them from starting or joining another rectangle,
              // so faces do not overlap.
              for (int32_t j = cv; j < ev; ++j)
                for (int32_t i = cu; i < eu; ++i) mask[static_cast<size_t>(j) * nu + i] = -1;
              MapFace f{};
              // Entries come in low and high pairs per axis, hence 2 * a + side. The value is a
              // real node here: -1 marks the outside of the grid, which no open leaf reaches
              // because of the shell.
              f.node = leafBounds[static_cast<size_t>(leaf)][static_cast<size_t>(2 * a + side)];
              f.leaf = leaf;
              f.axis = a;
              f.dist = dist;
              // The face looks into its leaf: up the axis from the low side, down it from the high
              // side.
              f.facing = side == 0 ? 1 : -1;
              f.lo[a] = f.hi[a] = dist;
              // cu and eu count from the leaf's first cell, so lo[u] is added to get back to grid
              // lines; the same goes for v.
              f.lo[u] = grid.lines[u][static_cast<size_t>(lo[u] + cu)];
              f.hi[u] = grid.lines[u][static_cast<size_t>(lo[u] + eu)];
              f.lo[v] = grid.lines[v][static_cast<size_t>(lo[v] + cv)];
              f.hi[v] = grid.lines[v][static_cast<size_t>(lo[v] + ev)];
              f.surface = a != 2 ? 2 : (f.facing > 0 ? 0 : 1);
              f.texture = texture;
              if (map.faces.size() >= MAX_FACES)
                return Fail("more than " + std::to_string(MAX_FACES) + " faces");
              const int32_t index = static_cast<int32_t>(map.faces.size());
              map.faces.push_back(f);
              // A face is listed under both its leaf and the node whose plane it lies on.
              map.leaves[static_cast<size_t>(leaf)].faces.push_back(index);
              map.nodes[static_cast<size_t>(f.node)].faces.push_back(index);
            }
        }
    }
    // The set is sorted, so portal numbers depend only on the leaves, not on the order in which
    // contacts were found.
    for (const auto& [low, high, axis] : portalPairs) {
      const MapLeaf &a = map.leaves[static_cast<size_t>(low)], &b = map.leaves[static_cast<size_t>(high)];
      MapPortal p{};
      p.leaf[0] = low;
      p.leaf[1] = high;
      p.axis = axis;
      p.dist = a.hi[axis];
      // Leaves may meet on part of their sides, so the portal is the overlap of the two: spans
      // 0..128 and 64..256 give 64..128.
      for (int k = 0; k < 3; ++k) {
        p.lo[k] = std::max(a.lo[k], b.lo[k]);
        p.hi[k] = std::min(a.hi[k], b.hi[k]);
      }
      p.lo[axis] = p.hi[axis] = p.dist;
      const int32_t index = static_cast<int32_t>(map.portals.size());
      map.portals.push_back(p);
      map.leaves[static_cast<size_t>(low)].portals.push_back(index);
      map.leaves[static_cast<size_t>(high)].portals.push_back(index);
    }
    return true;
  }
};

// Grid lines of one axis: every box bound, the shell, and extra lines that
// cut wider gaps into equal parts of at most MAX_CELL_SIZE.
std::vector<int32_t> Lines(const Level& level, int axis) {
  // The set sorts the bounds and drops duplicates. The level must have at least one box, since
  // begin() and rbegin() are read below.
  std::set<int32_t> bounds;
  for (const LevelBox& b : level.boxes) {
    bounds.insert(b.lo[axis]);
    bounds.insert(b.hi[axis]);
  }
  bounds.insert(*bounds.begin() - SHELL);
  bounds.insert(*bounds.rbegin() + SHELL);
  std::vector<int32_t> lines;
  for (int32_t value : bounds) {
    if (!lines.empty()) {
      const int32_t from = lines.back(), gap = value - from;
      // Rounds up: a gap of exactly MAX_CELL_SIZE stays whole, and one unit more makes two parts.
      const int32_t parts = (gap + MAX_CELL_SIZE - 1) / MAX_CELL_SIZE;
      // Adds only the inner cuts, as value itself follows after the loop. A gap of 100 in 3 parts
      // is cut at 33 and 66, and the last part takes the remainder.
      for (int32_t p = 1; p < parts; ++p)
        lines.push_back(from + static_cast<int32_t>(static_cast<int64_t>(gap) * p / parts));
    }
    lines.push_back(value);
  }
  return lines;
}

}  // namespace

// Expects a level that passed ParseLevel: at least one box, each with lo < hi. On failure the map
// may be left partly filled.
bool BuildMap(const Level& level, CompiledMap* map, std::string* error) {
  *map = CompiledMap{};
  Builder b{level, *map, {}, {}, {}, {}, error};
  for (int a = 0; a < 3; ++a) {
    map->lines[a] = Lines(level, a);
    b.grid.n[a] = static_cast<int32_t>(map->lines[a].size()) - 1;
  }
  b.grid.lines = map->lines;
  const size_t cells = static_cast<size_t>(b.grid.n[0]) * b.grid.n[1] * b.grid.n[2];
  // Checked before the per-cell arrays are allocated, and it bounds the loops below, which test
  // every box for every cell.
  if (cells > 4000000) return b.Fail(std::to_string(cells) + " grid cells (at most 4000000)");
  b.grid.owner.assign(cells, -1);
  b.cellLeaf.assign(cells, 0);
  for (int32_t k = 0; k < b.grid.n[2]; ++k)
    for (int32_t j = 0; j < b.grid.n[1]; ++j)
      for (int32_t i = 0; i < b.grid.n[0]; ++i) {
        // Twice the centre, to stay in whole numbers.
        const int64_t centre[3] = {static_cast<int64_t>(map->lines[0][static_cast<size_t>(i)]) +
                                       map->lines[0][static_cast<size_t>(i) + 1],
                                   static_cast<int64_t>(map->lines[1][static_cast<size_t>(j)]) +
                                       map->lines[1][static_cast<size_t>(j) + 1],
                                   static_cast<int64_t>(map->lines[2][static_cast<size_t>(k)]) +
                                       map->lines[2][static_cast<size_t>(k) + 1]};
        // Runs through all boxes without stopping, so a later box takes over the cells it shares
        // with an earlier one.
        for (size_t box = 0; box < level.boxes.size(); ++box) {
          const LevelBox& lb = level.boxes[box];
          bool inside = true;
          // The bounds are doubled to match. Cell 0..33 has the doubled centre 33, which lies in a
          // box 0..128 because 0 < 33 < 256. Box bounds are grid lines, so a centre never falls on
          // one.
          for (int a = 0; a < 3; ++a) inside = inside && centre[a] > 2 * lb.lo[a] && centre[a] < 2 * lb.hi[a];
          if (inside) b.grid.owner[b.grid.Index(i, j, k)] = static_cast<int32_t>(box);
        }
      }
  map->leaves.emplace_back();  // leaf 0: solid
  Region root{};
  for (int a = 0; a < 3; ++a) {
    root.lo[a] = 0;
    root.hi[a] = b.grid.n[a];
    root.bound[a][0] = root.bound[a][1] = -1;
  }
  // A placeholder for solid leaf 0, so that leafBounds can be indexed by leaf number.
  b.leafBounds.push_back({-1, -1, -1, -1, -1, -1});
  int32_t rootChild = 0;
  if (!b.Build(root, &rootChild)) return false;
  // The shell is solid and every box is open, so the root always splits.
  if (rootChild != 0) return b.Fail("no tree");
  return b.Boundaries();
}

// Needs a map that BuildMap completed, because it starts at node 0 without checking that there is
// one. The result is 0 in solid space.
int32_t FindLeaf(const CompiledMap& map, const float* point) {
  int32_t node = 0;
  for (;;) {
    const MapNode& n = map.nodes[static_cast<size_t>(node)];
    const MapPlane& p = map.planes[static_cast<size_t>(n.plane)];
    // A point exactly on a plane goes to the back child: with a floor plane at z = 0, a point at z
    // = 0 is looked up below the floor.
    const int32_t child = n.children[point[p.axis] <= static_cast<float>(p.dist) ? 1 : 0];
    if (child <= 0) return ~child;
    node = child;
  }
}
