// The blob's update: ball positions, the field on the grid, the walk along
// the surface that emits vertices and faces, and the normals.

#include <cmath>
#include <cstdio>

#include "core/fixmath.h"
#include "pd3d/blob.h"
#include "pd3d/blob_tables.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "pd3d/pipeline.h"

namespace {

// A ball exactly on a grid point would give an endless field there and no
// edge position from it; nearer than this counts as this near.
constexpr float NEAREST_SQUARED = 1e-6f;

constexpr int32_t LAST_CUBE = BLOB_GRID - 2;  // cubes 0 .. 30 on each axis

int32_t PointIndex(int32_t i, int32_t j, int32_t k) { return i * BLOB_GRID * BLOB_GRID + j * BLOB_GRID + k; }

// The six neighbours of a cube: the corners of the face shared with it, and the step to it.
struct Neighbour {
  int32_t corners;  // mask of configuration bits
  int8_t step[3];
};
constexpr Neighbour NEIGHBOURS[6] = {{0x0F, {0, -1, 0}}, {0x66, {1, 0, 0}},  {0xF0, {0, 1, 0}},
                                     {0x99, {-1, 0, 0}}, {0x33, {0, 0, -1}}, {0xCC, {0, 0, 1}}};

// What one update builds into, and whether it ran out of room.
struct Builder {
  Mesh& mesh;
  int32_t vertexLimit, faceLimit;
  bool verticesRanOut;
  bool facesRanOut;
};

bool CubeInGrid(int32_t i, int32_t j, int32_t k) {
  return i >= 0 && i <= LAST_CUBE && j >= 0 && j <= LAST_CUBE && k >= 0 && k <= LAST_CUBE;
}

// The vertex on edge e of cube (i, j, k): made once per update, found again
// through its owner point's slot by the other cubes around the edge. -1 when
// the mesh is full.
int32_t EdgeVertex(Builder& b, int32_t i, int32_t j, int32_t k, int32_t e, const float* values) {
  BlobState& s = blobState;
  const BlobEdge& edge = BLOB_EDGES[e];
  const int32_t slot = 3 * PointIndex(i + edge.owner[0], j + edge.owner[1], k + edge.owner[2]) + edge.axis;
  if (s.edgeStamps[slot] == s.frame) return s.edgeVertices[slot];
  if (b.mesh.vertexCount >= b.vertexLimit) {
    b.verticesRanOut = true;
    return -1;
  }
  const float vA = values[edge.from], vB = values[edge.to];
  const float t = (BLOB_THRESHOLD - vA) / (vB - vA);
  const int8_t* corner = BLOB_CORNERS[edge.from];
  float grid[3] = {static_cast<float>(i + corner[0]), static_cast<float>(j + corner[1]),
                   static_cast<float>(k + corner[2])};
  grid[edge.axis] += t;
  const int32_t n = b.mesh.vertexCount++;
  for (int a = 0; a < 3; ++a) b.mesh.vertices[3 * n + a] = (grid[a] - 16.0f) * s.scale + s.centre[a];
  s.edgeVertices[slot] = n;
  s.edgeStamps[slot] = s.frame;
  return n;
}

// Texture coordinates projected from the object-space position; a divisor
// of 0 gives 0.
float Projected(float value, float z) {
  const float divisor = z + 200.0f;
  return divisor == 0.0f ? 0.0f : 400.0f * value / divisor;
}

void EmitFace(Builder& b, int32_t va, int32_t vb, int32_t vc) {
  if (va < 0 || vb < 0 || vc < 0) return;  // a vertex found no room
  if (b.mesh.faceCount >= b.faceLimit) {
    b.facesRanOut = true;
    return;
  }
  Face& face = b.mesh.faces[b.mesh.faceCount++];
  const int32_t order[3] = {vc, vb, va};
  for (int c = 0; c < 3; ++c) {
    const float* p = b.mesh.vertices + 3 * order[c];
    face.vertexIndex[c] = order[c];
    face.row[c] = Projected(p[0], p[2]);
    face.column[c] = Projected(p[1], p[2]);
  }
}

// Marks the cube visited and emits its part of the surface; its configuration.
int32_t VisitCube(Builder& b, int32_t i, int32_t j, int32_t k) {
  BlobState& s = blobState;
  s.cubeStamps[PointIndex(i, j, k)] = s.frame;
  float values[8];
  const int32_t config = CubeConfig(i, j, k, values);
  if (config == 0 || config == 255) return config;
  int32_t vertex[12];
  const uint16_t mask = BLOB_TABLES.edgeMask[config];
  for (int32_t e = 0; e < 12; ++e) vertex[e] = mask >> e & 1 ? EdgeVertex(b, i, j, k, e, values) : -1;
  const int8_t* row = BLOB_TABLES.triangles[config];
  for (int t = 0; row[t] >= 0; t += 3) EmitFace(b, vertex[row[t]], vertex[row[t + 1]], vertex[row[t + 2]]);
  return config;
}

// Depth first, each cube's neighbours in their fixed order, on an explicit
// stack: a neighbour past the grid is not entered, and one that would need a
// level past the stack is left for another path to reach.
void FollowSurface(Builder& b, int32_t i, int32_t j, int32_t k) {
  BlobState& s = blobState;
  if (s.cubeStamps[PointIndex(i, j, k)] == s.frame) return;
  const int32_t config = VisitCube(b, i, j, k);
  if (config == 0 || config == 255) return;
  const int32_t levels = s.stackLimit < BLOB_STACK_DEPTH ? s.stackLimit : BLOB_STACK_DEPTH;
  int32_t depth = 0;
  s.stack[depth++] = BlobWalkFrame{i, j, k, config, 0};
  while (depth > 0) {
    BlobWalkFrame& top = s.stack[depth - 1];
    if (top.next == 6) {
      --depth;
      continue;
    }
    const Neighbour& n = NEIGHBOURS[top.next++];
    if (!(top.config & n.corners)) continue;
    const int32_t ni = top.i + n.step[0], nj = top.j + n.step[1], nk = top.k + n.step[2];
    if (!CubeInGrid(ni, nj, nk) || s.cubeStamps[PointIndex(ni, nj, nk)] == s.frame) continue;
    if (depth >= levels) continue;
    const int32_t c = VisitCube(b, ni, nj, nk);
    if (c != 0 && c != 255) s.stack[depth++] = BlobWalkFrame{ni, nj, nk, c, 0};
  }
}

// From inside a ball along +i to the first cube on the surface; a surface
// already walked is not walked again.
void SeedSurface(Builder& b, int32_t i, int32_t j, int32_t k) {
  if (!CubeInGrid(i, j, k)) return;
  BlobState& s = blobState;
  for (; i < LAST_CUBE; ++i) {
    const int32_t index = PointIndex(i, j, k);
    if (s.cubeStamps[index] == s.frame) return;
    float values[8];
    if (CubeConfig(i, j, k, values) != 255) {
      FollowSurface(b, i, j, k);
      return;
    }
    s.cubeStamps[index] = s.frame;
  }
}

void PlaceBalls() {
  BlobState& s = blobState;
  for (int32_t n = 0; n < BLOB_BALLS; ++n)
    for (int a = 0; a < 3; ++a) {
      const BallPath& p = s.balls[n][a];
      s.ballPositions[n][a] = 16.0f + 10.0f * p.amplitude * std::sin(s.clock * p.frequency + p.phase);
    }
}

// Camera-space normals pointing from the surface toward the balls.
void SetNormals(Mesh& mesh) {
  BlobState& s = blobState;
  for (int32_t n = 0; n < BLOB_BALLS; ++n) {
    float object[3];
    for (int a = 0; a < 3; ++a) object[a] = (s.ballPositions[n][a] - 16.0f) * s.scale + s.centre[a];
    TransformPoint(s.ballCamera[n], object);
  }
  for (int32_t v = 0; v < mesh.vertexCount; ++v) {
    const float* p = mesh.cameraVertices + 3 * v;
    float sum[3] = {0, 0, 0};
    for (const auto& c : s.ballCamera) {
      const float d[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
      const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (squared == 0.0f) continue;
      for (int a = 0; a < 3; ++a) sum[a] += d[a] / squared;
    }
    const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int a = 0; a < 3; ++a) mesh.normals[3 * v + a] = length > 0.0f ? sum[a] / length : 0.0f;
  }
}

}  // namespace

float FieldAt(int32_t i, int32_t j, int32_t k) {
  BlobState& s = blobState;
  const int32_t index = PointIndex(i, j, k);
  if (s.fieldStamps[index] == s.frame) return s.fieldValues[index];
  s.fieldStamps[index] = s.frame;
  float sum = 0.0f;
  for (const auto& b : s.ballPositions) {
    const float di = static_cast<float>(i) - b[0], dj = static_cast<float>(j) - b[1],
                dk = static_cast<float>(k) - b[2];
    const float squared = di * di + dj * dj + dk * dk;
    sum += 1.0f / (squared < NEAREST_SQUARED ? NEAREST_SQUARED : squared);
  }
  s.fieldValues[index] = sum;
  return sum;
}

int32_t CubeConfig(int32_t i, int32_t j, int32_t k, float* values) {
  int32_t config = 0;
  for (int c = 0; c < 8; ++c) {
    values[c] = FieldAt(i + BLOB_CORNERS[c][0], j + BLOB_CORNERS[c][1], k + BLOB_CORNERS[c][2]);
    if (values[c] > BLOB_THRESHOLD) config |= 1 << c;
  }
  return config;
}

void UpdateBlobMesh(pd3d_object* set) {
  Mesh& mesh = MeshOf(set->objects[0]);
  const BlobState& s = blobState;
  Builder b{mesh, s.vertexLimit < BLOB_MAX_VERTICES ? s.vertexLimit : BLOB_MAX_VERTICES,
            s.faceLimit < BLOB_MAX_FACES ? s.faceLimit : BLOB_MAX_FACES, false, false};
  mesh.vertexCount = 0;
  mesh.faceCount = 0;
  PlaceBalls();
  for (const auto& p : blobState.ballPositions)
    SeedSurface(b, TruncToInt(p[0]), TruncToInt(p[1]), TruncToInt(p[2]));
  if (b.verticesRanOut) std::fputs("\a\n", stdout);
  if (b.facesRanOut) std::fputs("\a\n", stdout);
  TransformSet(set);
  SetNormals(mesh);
  ++blobState.frame;
}
