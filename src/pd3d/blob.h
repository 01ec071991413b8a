#pragma once
// The metaball mesh: five balls on sine paths whose field surface (value 0.2)
// is rebuilt every frame by a surface-following marching-cubes walk over a
// 32 x 32 x 32 grid, into one MODEL object of a set built in memory.
//
// Every grid value, cube and edge vertex carries the number of the frame it
// was computed in; raising the frame number at the end of an update
// invalidates them all, so no array is cleared between frames (they are
// cleared once, at creation). One blob exists at a time: the state is
// engine-wide, and its clock runs on across blobs.

#include <cstdint>

#include "pd3d/records.h"

constexpr int32_t BLOB_GRID = 32;  // points per axis
constexpr int32_t BLOB_POINTS = BLOB_GRID * BLOB_GRID * BLOB_GRID;
constexpr int32_t BLOB_BALLS = 5;
constexpr int32_t BLOB_MAX_VERTICES = 5000;
constexpr int32_t BLOB_MAX_FACES = 2000;
constexpr int32_t BLOB_STACK_DEPTH = 2000;
constexpr int32_t BLOB_FACE_KINDS = 4;
constexpr float BLOB_THRESHOLD = 0.2f;

// One axis of a ball's path: grid position 16 + 10 amplitude sin(T frequency + phase).
struct BallPath {
  float frequency, phase, amplitude;
};

// One level of the surface walk: a cube, its configuration, and the next of
// its six neighbours to look at.
struct BlobWalkFrame {
  int32_t i, j, k;
  int32_t config;
  int32_t next;
};

struct BlobState {
  float centre[3];  // object-space position of grid point (16, 16, 16)
  float scale;      // object-space size of a grid cell
  float clockStep;  // speed x 0.02
  float clock;      // T
  BallPath balls[BLOB_BALLS][3];
  float ballPositions[BLOB_BALLS][3];  // grid coordinates at the current update
  float ballCamera[BLOB_BALLS][3];     // their camera-space centres
  int32_t frame;                       // stamp of the current update
  // Where the builder stops adding vertices and faces and the walk stops
  // going deeper: the array sizes, lowered only by tests.
  int32_t vertexLimit;
  int32_t faceLimit;
  int32_t stackLimit;  // levels of the walk, at most BLOB_STACK_DEPTH
  float* fieldValues;  // BLOB_POINTS, with their stamps
  int32_t* fieldStamps;
  int32_t* cubeStamps;    // BLOB_POINTS (cube i, j, k at the index of its lowest point)
  int32_t* edgeVertices;  // 3 per point (axis i, j, k), with their stamps
  int32_t* edgeStamps;
  BlobWalkFrame stack[BLOB_STACK_DEPTH];
};

extern BlobState blobState;

// A fresh engine: no blob, clock 0, frame 1, full limits (Pd3dStateReset calls it).
void BlobStateReset();

struct BlobSettings {
  float centre[3];
  const char* texture;  // first texture of every face (LoadTexture)
  const char* map;      // second texture (LoadMapTexture)
  int32_t faceKind;     // 0 .. 3
  float scale;
  float speed;
};

// Builds the set and the grid; new random ball paths. 1, or 0 when memory
// ran out or the face kind is not 0 to 3 (then nothing is kept). A blob that
// exists must be freed first.
int CreateBlobMesh(pd3d_object* set, const BlobSettings& settings);
// Rebuilds the mesh for the current clock, transforms it with the current
// view matrix and sets the camera-space normals. Stops adding vertices at
// the vertex limit and faces at the face limit ("\a\n" on standard output
// once for each that ran out); a face is added only when its three vertices
// exist.
void UpdateBlobMesh(pd3d_object* set);
void AdvanceBlobTime();
// Releases the two textures and frees everything CreateBlobMesh took.
void FreeBlobMesh(pd3d_object* set);

// The walk's pieces, for tests: the field at a grid point, and the
// configuration of a cube (bit c: corner c above the threshold) with the
// eight corner values.
float FieldAt(int32_t i, int32_t j, int32_t k);
int32_t CubeConfig(int32_t i, int32_t j, int32_t k, float* values);
