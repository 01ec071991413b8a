// The blob's set and grid: creation, the clock, and freeing.

#include <cstring>

#include "core/stackheap.h"
#include "pd3d/blob.h"
#include "pd3d/memory_set.h"
#include "pd3d/random.h"
#include "pd3d/texture.h"

BlobState blobState;

namespace {

// Face flags by face kind.
constexpr uint32_t FACE_KIND_FLAGS[BLOB_FACE_KINDS] = {0x1804, 0x1A00, 0x180C, 0x2800};

// The count is in elements, not bytes. The result can be null, which the caller must test.
template <typename T>
T* Take(int32_t count) {
  return static_cast<T*>(pmalloc(count * static_cast<int32_t>(sizeof(T))));
}

void FreeBlock(void* pointer) {
  if (pointer) pfree(pointer);
}

// Copes with a partly taken grid, and clearing the pointers makes a second call harmless.
void FreeGrid() {
  BlobState& s = blobState;
  FreeBlock(s.fieldValues);
  FreeBlock(s.fieldStamps);
  FreeBlock(s.cubeStamps);
  FreeBlock(s.edgeVertices);
  FreeBlock(s.edgeStamps);
  s.fieldValues = nullptr;
  s.fieldStamps = s.cubeStamps = s.edgeVertices = s.edgeStamps = nullptr;
}

// Stamps of 0 never equal a frame number (which starts at 1), so nothing the
// heap held before passes for computed.
int TakeGrid() {
  BlobState& s = blobState;
  s.fieldValues = Take<float>(BLOB_POINTS);
  s.fieldStamps = Take<int32_t>(BLOB_POINTS);
  s.cubeStamps = Take<int32_t>(BLOB_POINTS);
  s.edgeVertices = Take<int32_t>(3 * BLOB_POINTS);
  s.edgeStamps = Take<int32_t>(3 * BLOB_POINTS);
  // Blocks already taken stay in blobState on failure; CreateBlobMesh hands them back through
  // FreeGrid.
  if (!s.fieldValues || !s.fieldStamps || !s.cubeStamps || !s.edgeVertices || !s.edgeStamps) return 0;
  std::memset(s.fieldValues, 0, BLOB_POINTS * sizeof(float));
  std::memset(s.fieldStamps, 0, BLOB_POINTS * sizeof(int32_t));
  std::memset(s.cubeStamps, 0, BLOB_POINTS * sizeof(int32_t));
  std::memset(s.edgeVertices, 0, 3 * BLOB_POINTS * sizeof(int32_t));
  std::memset(s.edgeStamps, 0, 3 * BLOB_POINTS * sizeof(int32_t));
  return 1;
}

}  // namespace

// Drops the grid pointers without freeing them, so a live blob has to go through FreeBlobMesh
// first. Frame 1 differs from the cleared stamps of 0.
void BlobStateReset() {
  blobState.fieldValues = nullptr;
  blobState.fieldStamps = blobState.cubeStamps = blobState.edgeVertices = blobState.edgeStamps = nullptr;
  blobState.clock = 0.0f;
  blobState.frame = 1;
  blobState.vertexLimit = BLOB_MAX_VERTICES;
  blobState.faceLimit = BLOB_MAX_FACES;
  blobState.stackLimit = BLOB_STACK_DEPTH;
}

int CreateBlobMesh(pd3d_object* set, const BlobSettings& settings) {
  // The kind is judged before anything is taken, so a refused blob costs no texture slot.
  if (settings.faceKind < 0 || settings.faceKind >= BLOB_FACE_KINDS) return 0;
  BlobState& s = blobState;
  for (int a = 0; a < 3; ++a) s.centre[a] = settings.centre[a];
  s.scale = settings.scale;
  // Speed 2 moves the clock by 0.04 at each AdvanceBlobTime; the clock itself is left as it was.
  s.clockStep = settings.speed * 0.02f;
  if (!TakeGrid() || !CreateSurfaceSet(set, SurfaceSize{BLOB_MAX_VERTICES, BLOB_MAX_FACES})) {
    FreeSurfaceSet(set);
    FreeGrid();
    return 0;
  }
  // Textures are loaded only once all memory is held, so the failure path above has none to
  // release.
  const int32_t texture = LoadTexture(settings.texture);
  const int32_t map = LoadMapTexture(settings.map);
  // One reference per texture covers all the faces, matching the single release of each in
  // FreeBlobMesh.
  AddTextureRef(texture);
  AddTextureRef(map);
  Mesh& mesh = SurfaceMesh(*set);
  mesh.vertexCount = mesh.faceCount = 0;  // the walk fills them
  // Every face up to the maximum is set up here, although faceCount is 0. Face 0 thus holds both
  // texture numbers even if the walk never adds a face.
  for (int32_t f = 0; f < BLOB_MAX_FACES; ++f) {
    Face& face = mesh.faces[f];
    std::strcpy(face.textureName, "standard");
    std::strcpy(face.secondName, "standard");
    face.texture = texture;
    face.secondTexture = map;
    face.flags = FACE_KIND_FLAGS[settings.faceKind];
  }
  for (auto& ball : s.balls) {
    for (BallPath& path : ball) {
      path.frequency = RandomFraction();
      path.phase = RandomFraction();
      path.amplitude = RandomFraction();
    }
    // The third axis runs a tenth faster than its drawn frequency: 0.5 becomes 0.55.
    ball[2].frequency *= 1.1f;
  }
  return 1;
}

void AdvanceBlobTime() { blobState.clock += blobState.clockStep; }

// The texture numbers are read from face 0 before FreeSurfaceSet gives up the set that holds them.
// The checks let a set without objects, mesh data or faces skip the release.
void FreeBlobMesh(pd3d_object* set) {
  if (set->objects && set->objects[0].data) {
    const Mesh& mesh = *static_cast<Mesh*>(set->objects[0].data);
    if (mesh.faces) {
      ReleaseTexture(mesh.faces[0].texture);
      ReleaseTexture(mesh.faces[0].secondTexture);
    }
  }
  FreeSurfaceSet(set);
  FreeGrid();
}
