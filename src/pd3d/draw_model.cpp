/*
 * Draws one model face by face in table order, choosing by each face's flags between a single
 * texture, two maps, a shadowed draw and a mirrored pair. The flags of face 0 also speak for the
 * whole object: they decide whether vertex normals are recomputed and whether its faces are drawn
 * here. Corners are read from the mesh's camera-space vertices, so these must be up to date before
 * DrawModel runs.
 */
#include "pd3d/pd3d_state.h"
#include "pd3d/pipeline.h"

// Object flags that keep DrawModel from drawing any face of the object.
static bool ModelSkipped(uint32_t f0) {
  if (f0 & (FACE_BUMPED | FACE_ZSHADOW | FACE_REFLECTIVE | FACE_EXCLUDED | FACE_SPRITES)) return true;
  if ((f0 & FACE_HALF) && !(f0 & FACE_MIRROR)) return true;
  return (f0 & FACE_ADD) && !(f0 & FACE_MIRROR);
}

// Texture and flags come from the caller instead of the face, so the bump pass can put in its lit
// copy and DrawFacePair can draw a face under one flag at a time.
void DrawTexturedFace(uint32_t* frame, Mesh& mesh, int32_t texture, int32_t faceIndex, uint32_t flags) {
  const Face& face = mesh.faces[faceIndex];
  const TextureSlot& t = DrawableTexture(texture);
  float camera[9], pairs[6];
  FaceCameraVertices(mesh, face, camera);
  // The axes and sizes count only when flags has FACE_ENVMAP; otherwise the face's stored rows and
  // columns are used.
  FacePairs(mesh, face, flags, 1, 0, t.height, t.width, pairs);
  DispatchFace(frame, 3, camera, pairs, {t.pixels, t.width, t.height}, flags);
}

// The two-map fillers read the map as 128 x 128, of bytes or of 32-bit texels
// by the combine mode; a smaller map would be read past its end.
bool MapCoversFiller(const TextureSlot& map, uint32_t flags) {
  // The need is 65536 bytes for 32-bit texels and 16384 for bytes: a 64 x 64 map of 32-bit texels
  // holds 16384 bytes, so it passes in byte mode and fails in texel mode.
  const int64_t needed = 128 * 128 * (MapCombinesTexels(flags) ? 4 : 1);
  return map.pixels && static_cast<int64_t>(map.width) * map.height * map.texelBytes >= needed;
}

void DrawTwoTextureFace(uint32_t* frame, Mesh& mesh, int32_t faceIndex) {
  const Face& face = mesh.faces[faceIndex];
  const TextureSlot& first = DrawableTexture(face.texture);
  // Taken straight from the table, since DrawableTexture would replace a map of bytes;
  // MapCoversFiller therefore has to test for null pixels itself.
  const TextureSlot& map = pd3dState.textures[face.secondTexture];
  if (!MapCoversFiller(map, face.flags)) {
    DrawTexturedFace(frame, mesh, face.texture, faceIndex, face.flags & ~FACE_TWO_TEXTURES);
    return;
  }
  float camera[9], pairs[6], pairs2[6];
  FaceCameraVertices(mesh, face, camera);
  FacePairs(mesh, face, face.flags, 0, 1, first.width, first.height, pairs);
  NormalPairs(mesh, face, 0, 1, map.width, map.height, pairs2);
  PolyTwoMap(frame, 3, camera, pairs, pairs2, {first.pixels, first.width, first.height},
             {map.pixels, map.width, map.height}, face.flags | FACE_ENVMAP);
}

// Faces j and j + 1 form a pair when both have bit 6; returns the pair's size.
static int32_t DrawFacePair(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t j) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  const int32_t size = (j + 1 < mesh.faceCount && (mesh.faces[j + 1].flags & FACE_MIRROR)) ? 2 : 1;
  // The reflection goes into the frame first and the pair's own faces are drawn over it. A face
  // with both flags below is drawn twice, one with neither leaves just the reflection.
  DrawPairReflection(frame, set, objectIndex, j);
  for (int32_t k = j; k < j + size; ++k) {
    const Face& face = mesh.faces[k];
    if (face.flags & FACE_HALF) DrawTexturedFace(frame, mesh, face.texture, k, FACE_HALF);
    if (face.flags & FACE_ADD) DrawTexturedFace(frame, mesh, face.texture, k, FACE_ADD);
  }
  return size;
}

void DrawModel(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  SceneObject& object = set.objects[objectIndex];
  Mesh& mesh = MeshOf(object);
  if (mesh.faceCount == 0) return;
  const uint32_t f0 = mesh.faces[0].flags;
  // Done before the skip test, so a model whose faces are not drawn here still has its normals
  // recomputed.
  if ((f0 & (FACE_ENVMAP | FACE_TWO_TEXTURES)) && !(f0 & FACE_KEEP_NORMALS)) ComputeVertexNormals(mesh);
  if (ModelSkipped(f0)) return;
  for (int32_t j = 0; j < mesh.faceCount;) {
    const uint32_t flags = mesh.faces[j].flags;
    if (flags & FACE_HIDDEN) {
    } else if (flags & FACE_TWO_TEXTURES) {
      DrawTwoTextureFace(frame, mesh, j);
    } else if ((flags & FACE_HALF) && !(flags & FACE_MIRROR)) {
      // drawn by the late overlay pass
    } else if (flags & FACE_MIRROR) {
      // The pair's size is at least 1, so the loop always advances; the continue keeps the shared
      // increment from skipping a further face.
      j += DrawFacePair(frame, set, objectIndex, j);
      continue;
    } else if (flags & FACE_SHADOW_RECEIVER) {
      DrawShadowedFace(frame, set, objectIndex, j);
    } else {
      DrawTexturedFace(frame, mesh, mesh.faces[j].texture, j, flags);
    }
    ++j;
  }
}
