#pragma once
// The marching-cubes tables of the metaball polygoniser, derived at compile
// time from the cube's corner and edge numbering below rather than typed in:
//
// - edge mask of a configuration: edge e is in it exactly when its two
//   corners differ (bit c of a configuration: corner c is inside);
// - triangle row: on each cube face the crossed edges are joined in pairs
//   (a face with two inside corners on a diagonal cuts each inside corner off
//   on its own, a rule both cubes sharing the face agree on); the pairs close
//   into loops around the cube; each loop, starting at its lowest edge, is
//   turned so that its normal (right-hand rule) points away from the inside
//   corners and is split into a fan of triangles. Rows end with -1.
//
// The numbering gives the well-known rows: 1 is (0, 8, 3), 2 is (0, 1, 9),
// 254 is (0, 3, 8).

#include <cstdint>

// Corner offsets (di, dj, dk) from the cube's lowest grid point.
inline constexpr int8_t BLOB_CORNERS[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                              {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};

struct BlobEdge {
  int8_t from, to;  // corners; to lies one step further along axis
  int8_t axis;      // 0 along i, 1 along j, 2 along k
  int8_t owner[3];  // the grid point holding the edge's vertex slot, from the cube's lowest point
};

inline constexpr BlobEdge BLOB_EDGES[12] = {{0, 1, 0, {0, 0, 0}}, {1, 2, 2, {1, 0, 0}}, {3, 2, 0, {0, 0, 1}},
                                            {0, 3, 2, {0, 0, 0}}, {4, 5, 0, {0, 1, 0}}, {5, 6, 2, {1, 1, 0}},
                                            {7, 6, 0, {0, 1, 1}}, {4, 7, 2, {0, 1, 0}}, {0, 4, 1, {0, 0, 0}},
                                            {1, 5, 1, {1, 0, 0}}, {2, 6, 1, {1, 0, 1}}, {3, 7, 1, {0, 0, 1}}};

// The six cube faces, each as its four corners in order around it.
inline constexpr int8_t BLOB_CUBE_FACES[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4},
                                                 {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 2, 6, 7}};

constexpr int BLOB_ROW_SIZE = 16;  // at most five triangles and the end mark

struct BlobTables {
  uint16_t edgeMask[256];
  int8_t triangles[256][BLOB_ROW_SIZE];
};

namespace blob_tables_detail {

constexpr int EdgeBetween(int a, int b) {
  for (int e = 0; e < 12; ++e)
    if ((BLOB_EDGES[e].from == a && BLOB_EDGES[e].to == b) ||
        (BLOB_EDGES[e].from == b && BLOB_EDGES[e].to == a))
      return e;
  return -1;
}

// Twice the edge's midpoint, in whole numbers.
constexpr void Midpoint2(int e, int* p) {
  for (int a = 0; a < 3; ++a) p[a] = BLOB_CORNERS[BLOB_EDGES[e].from][a] + BLOB_CORNERS[BLOB_EDGES[e].to][a];
}

constexpr void Row(int config, int8_t* row) {
  const auto inside = [config](int c) { return (config >> c & 1) != 0; };
  // Each crossed edge is joined to one edge on each of its two faces.
  int link[12][2] = {};
  int links[12] = {};
  const auto join = [&](int a, int b) {
    link[a][links[a]++] = b;
    link[b][links[b]++] = a;
  };
  for (const auto& face : BLOB_CUBE_FACES) {
    int crossed[4] = {};
    int n = 0;
    for (int m = 0; m < 4; ++m)
      if (inside(face[m]) != inside(face[(m + 1) % 4]))
        crossed[n++] = EdgeBetween(face[m], face[(m + 1) % 4]);
    if (n == 2) join(crossed[0], crossed[1]);
    if (n == 4)
      for (int m = 0; m < 4; ++m)
        if (inside(face[m]))
          join(EdgeBetween(face[(m + 3) % 4], face[m]), EdgeBetween(face[m], face[(m + 1) % 4]));
  }
  bool used[12] = {};
  int out = 0;
  for (int start = 0; start < 12; ++start) {
    if (used[start] || links[start] == 0) continue;
    int loop[12] = {};
    int length = 0;
    for (int previous = -1, e = start; !used[e];) {
      used[e] = true;
      loop[length++] = e;
      const int next = link[e][0] != previous ? link[e][0] : link[e][1];
      previous = e;
      e = next;
    }
    // Newell's normal of the loop against the way from inside to outside.
    long normal[3] = {}, outward[3] = {};
    for (int m = 0; m < length; ++m) {
      int p[3] = {}, q[3] = {};
      Midpoint2(loop[m], p);
      Midpoint2(loop[(m + 1) % length], q);
      normal[0] += p[1] * q[2] - p[2] * q[1];
      normal[1] += p[2] * q[0] - p[0] * q[2];
      normal[2] += p[0] * q[1] - p[1] * q[0];
      const BlobEdge& edge = BLOB_EDGES[loop[m]];
      const int sign = inside(edge.from) ? 1 : -1;
      outward[edge.axis] += sign;
    }
    if (normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2] < 0)
      for (int a = 1, b = length - 1; a < b; ++a, --b) {
        const int t = loop[a];
        loop[a] = loop[b];
        loop[b] = t;
      }
    for (int m = 1; m + 1 < length; ++m) {
      row[out++] = static_cast<int8_t>(loop[0]);
      row[out++] = static_cast<int8_t>(loop[m]);
      row[out++] = static_cast<int8_t>(loop[m + 1]);
    }
  }
  while (out < BLOB_ROW_SIZE) row[out++] = -1;
}

constexpr BlobTables Make() {
  BlobTables t{};
  for (int config = 0; config < 256; ++config) {
    for (int e = 0; e < 12; ++e)
      if ((config >> BLOB_EDGES[e].from & 1) != (config >> BLOB_EDGES[e].to & 1))
        t.edgeMask[config] = static_cast<uint16_t>(t.edgeMask[config] | 1u << e);
    Row(config, t.triangles[config]);
  }
  return t;
}

}  // namespace blob_tables_detail

inline constexpr BlobTables BLOB_TABLES = blob_tables_detail::Make();
static_assert(BLOB_TABLES.edgeMask[1] == 0x109 && BLOB_TABLES.edgeMask[2] == 0x203 &&
              BLOB_TABLES.edgeMask[3] == 0x30a);
