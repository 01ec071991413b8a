#include <cstdio>
#include <cstring>

#include "core/stackheap.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d.h"
#include "pd3d/texture.h"

// Every pointer freed here may be null in a set whose load stopped early.
static void FreeBlock(void* pointer) {
  if (pointer) pfree(pointer);
}

static void FreeMeshArrays(Mesh* mesh) {
  if (!mesh) return;
  for (int32_t i = 0; mesh->faces && i < mesh->faceCount; ++i) {
    ReleaseTexture(mesh->faces[i].texture);
    ReleaseTexture(mesh->faces[i].secondTexture);
  }
  FreeBlock(mesh->faces);
  FreeBlock(mesh->normals);
  FreeBlock(mesh->cameraVertices);
  FreeBlock(mesh->vertices);
}

static void FreeKindBuffers(SceneObject& object) {
  switch (object.kind) {
    case KIND_MODEL:
      FreeMeshArrays(static_cast<Mesh*>(object.data));
      break;
    case KIND_PARTICLE:
      if (object.data) FreeBlock(static_cast<ParticleSystem*>(object.data)->particles);
      break;
    case KIND_BUMP:
      if (BumpData* bump = static_cast<BumpData*>(object.data)) {
        // The emboss image and the lit copy go with their texture slots.
        FreeBumpSlots(*bump);
        FreeBlock(bump->gradientMap);
        FreeBlock(bump->normalMap);
        FreeBlock(bump->offsets);
      }
      break;
    case KIND_ZSHADOW:
      if (ZShadowData* z = static_cast<ZShadowData*>(object.data))
        for (ZShadowEntry& e : z->entries)
          if (e.inUse) {
            FreeBlock(e.lightX);
            FreeBlock(e.lightY);
            FreeBlock(e.lightDepth);
          }
      break;
    default:  // SUN, SHADOW and SHADOW LINK hold nothing of their own
      break;
  }
}

static void FreeTracks(SceneObject& object) {
  if (object.keyCount <= 0) return;
  for (float* keys : object.keys) FreeBlock(keys);
  FreeBlock(object.durations);
  FreeBlock(object.keyTimes);
  for (TrackSpline* splines : object.splines) FreeBlock(splines);
}

int FreeSet(pd3d_object* set) {
  // A load that stopped before the table existed leaves a count without a table.
  const int32_t count = set->objects ? ObjectCount(*set) : 0;
  for (int32_t i = count - 1; i >= 0; --i) {
    SceneObject& object = set->objects[i];
    if (object.kind < KIND_MODEL || object.kind > KIND_ZSHADOW || object.kind == KIND_LIGHT) {
      std::printf("FATAL! error freeing pd3d!\a\a\a\n");
      return 0;
    }
    FreeKindBuffers(object);
  }
  for (int32_t i = 0; i < count; ++i) {
    FreeTracks(set->objects[i]);
    FreeBlock(set->objects[i].data);
  }
  FreeBlock(set->objects);
  set->objects = nullptr;
  std::memset(set->header, 0, sizeof set->header);
  return 1;
}
