#pragma once
// The per-object and per-face steps of DrawSet, also used by the lights,
// shadows and bump maps.

#include <cstdint>

#include "pd3d/records.h"

// Flags of face 0, which several passes treat as the whole object's flags;
// 0 for a mesh without faces.
uint32_t ObjectFlags(const SceneObject& object);
inline Mesh& MeshOf(SceneObject& object) { return *static_cast<Mesh*>(object.data); }

void DrawModel(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
// A bit-4 face: texture-space shadows from the SUN, then the face itself.
void DrawShadowedFace(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex);
void DrawTexturedFace(uint32_t* frame, Mesh& mesh, int32_t texture, int32_t faceIndex, uint32_t flags);
void DrawTwoTextureFace(uint32_t* frame, Mesh& mesh, int32_t faceIndex);
// Whether the two-map fillers may read the slot as the map of a face with these flags.
bool MapCoversFiller(const TextureSlot& map, uint32_t flags);
void ComputeVertexNormals(Mesh& mesh);
void DrawVertexSprites(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
// Draws the reflection of the set's other models in the face pair starting at faceIndex.
void DrawPairReflection(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex);

// Texture pairs (row, column) of the face's three vertices. With bit 2 they
// come from the camera-space normals: (1 + n[rowAxis]) x rowSize/2 and
// (1 + n[columnAxis]) x columnSize/2, sizes halved in integers.
void FacePairs(const Mesh& mesh, const Face& face, uint32_t flags, int rowAxis, int columnAxis,
               int32_t rowSize, int32_t columnSize, float* pairs);
void NormalPairs(const Mesh& mesh, const Face& face, int rowAxis, int columnAxis, int32_t rowSize,
                 int32_t columnSize, float* pairs);
void FaceCameraVertices(const Mesh& mesh, const Face& face, float* camera);

// The slot, or the standard texture when the slot holds no pixels or only
// the bytes of a map.
const struct TextureSlot& DrawableTexture(int32_t index);
