/*
 * Reads version 2 objects in file order: a fixed prefix, optional animation tracks, then data
 * whose layout depends on the kind. ReadVersion2Objects picks the reader from a table indexed by
 * kind and afterwards runs the kind's set-up, if it has one. Faces get their textures while their
 * model is read, which lets a later bump object take its size from them. Any failure stops the
 * loop and leaves the remaining table entries zeroed.
 */
#include <cstdio>
#include <cstring>

#include "core/escape.h"
#include "pd3d/load_support.h"
#include "pd3d/object_kinds.h"
#include "pd3d/p3d_format.h"
#include "pd3d/p3d_reader.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/spline.h"
#include "pd3d/texture.h"

static constexpr const char* END_OF_FILE = "- unexpected end of file!\n";

// Names each face texture the loader could not read (or read with a warning)
// once per file; an empty name is a face without that texture.
static void ReportTexture(const char* name, const char* fileName, bool fellBack) {
  Pd3dState& s = pd3dState;
  if (!name[0]) return;
  for (int32_t i = 0; i < s.reportedCount; ++i)
    if (std::strcmp(s.reportedTextures[i], name) == 0) return;
  // Once the table is full, further names are dropped without a report.
  if (s.reportedCount == REPORTED_TEXTURES) return;
  std::snprintf(s.reportedTextures[s.reportedCount++], FACE_NAME_SIZE, "%s", name);
  const char* outcome =
      fellBack ? "its faces are drawn with the standard texture" : "drawn as far as it decodes";
  if (s.textureSink.report)
    ReportProblem(s.textureSink, "texture '%s': %s; %s", fileName, s.textureProblem, outcome);
  else
    std::fprintf(stderr, "velmora: texture '%s': %s; %s\n", Escaped(fileName).text,
                 Escaped(s.textureProblem).text, outcome);
}

static int32_t FindOrLoad(const char* name, int32_t (*load)(const char*)) {
  // 0 counts as not found, so a name whose load ended in slot 0 is tried again for the next face
  // that uses it; the list in ReportTexture keeps that from repeating the message.
  const int32_t found = FindTexture(name);
  if (found != 0) return found;
  // The 8 extra bytes leave room for ".bmp" and its terminator after the longest name a face field
  // holds.
  char fileName[FACE_NAME_SIZE + 8];
  std::strcpy(fileName, name);
  std::strcat(fileName, ".bmp");
  const int32_t loaded = load(fileName);
  // Every failure leaves a reason; a load into slot 0 of a table without the
  // standard texture (tools reading sets) is none.
  if (pd3dState.textureProblem[0]) ReportTexture(name, fileName, loaded == 0);
  return loaded;
}

int32_t FindOrLoadTexture(const char* name) { return FindOrLoad(name, LoadTexture); }
int32_t FindOrLoadMap(const char* name) { return FindOrLoad(name, LoadMapTexture); }

static int ReadTracks(SceneObject& object, ByteCursor& in) {
  // Without the mark in the high half, the parent in the low half is discarded too, and no key
  // data follows in the file.
  if ((object.linkWord >> 16) != P3D_LINK_TRACKS) {
    object.keyCount = 0;
    object.linkWord = NO_PARENT_LINK;
    return 1;
  }
  const int32_t k = object.keyCount;
  // The link word is kept here: 0x42420002 with no keys still makes the object a child of object
  // 2.
  if (k <= 0) {
    object.keyCount = 0;
    return 1;
  }
  // Seven arrays of k floats follow, so 10 keys need 280 bytes. Checking first keeps a huge k from
  // reaching the allocations and lets the reads below go unchecked.
  if (!in.Has(static_cast<int64_t>(k) * 4 * P3D_KEY_ARRAYS)) return LoadFailure("- count out of range!\n");
  for (float*& keys : object.keys)
    if (!(keys = static_cast<float*>(AllocZeroed(k, 4)))) return LoadFailure("- out of mem!\n");
  object.durations = static_cast<float*>(AllocZeroed(k, 4));
  // The key times and the splines are not in the file; they stay zeroed here.
  object.keyTimes = static_cast<float*>(AllocZeroed(k, 4));
  if (!object.durations || !object.keyTimes) return LoadFailure("- out of mem!\n");
  for (TrackSpline*& splines : object.splines)
    if (!(splines = static_cast<TrackSpline*>(AllocZeroed(k, sizeof(TrackSpline)))))
      return LoadFailure("- out of mem!\n");
  // The file holds the six key arrays one after another, not key by key, with the durations last.
  for (float* keys : object.keys) in.Floats(keys, k);
  in.Floats(object.durations, k);
  // The spline through three keys or more divides by every interval.
  if (!SplineDurationsValid(k, object.durations)) return LoadFailure("- key duration not positive!\n");
  return 1;
}

static int ReadModel(pd3d_object&, SceneObject& object, ByteCursor& in) {
  Mesh* mesh = static_cast<Mesh*>(AllocZeroed(1, sizeof(Mesh)));
  if (!mesh) return LoadFailure("- data null!\n");
  // The mesh is attached before its body is read, so after a failure it can still be reached
  // through the set. The other kind readers do the same.
  object.data = mesh;
  if (!ReadMeshBody(*mesh, in, 2)) return 0;
  for (int32_t i = 0; i < mesh->faceCount; ++i) {
    Face& face = mesh->faces[i];
    face.texture = FindOrLoadTexture(face.textureName);
    // Both texture slots of a face take a reference of their own, even when they share a texture
    // or hold slot 0.
    AddTextureRef(face.texture);
    // Maps are read as bytes (grey bytes from a colour BMP); faces that combine
    // map texels take the map's colours instead.
    face.secondTexture =
        MapCombinesTexels(face.flags) ? FindOrLoadTexture(face.secondName) : FindOrLoadMap(face.secondName);
    AddTextureRef(face.secondTexture);
  }
  return 1;
}

static int ReadSun(pd3d_object&, SceneObject& object, ByteCursor& in) {
  SunData* sun = static_cast<SunData*>(AllocZeroed(1, sizeof(SunData)));
  if (!sun) return LoadFailure("- problems with lens (mem)!\n");
  object.data = sun;
  if (!in.Floats(sun->position, 3) || !in.U16(sun->lightMode) || !in.U16(sun->strength))
    return LoadFailure(END_OF_FILE);
  return 1;
}

static int ReadParticle(pd3d_object&, SceneObject& object, ByteCursor& in) {
  ParticleSystem* system = static_cast<ParticleSystem*>(AllocZeroed(1, sizeof(ParticleSystem)));
  if (!system) return LoadFailure("- problems with part (mem)!\n");
  object.data = system;
  if (!in.I32(system->kind) || !in.I32(system->count) || !in.Floats(system->source, 3) ||
      !in.Floats(system->direction, 3))
    return LoadFailure(END_OF_FILE);
  // A negative count is refused before it can size the array; with 0 the particle pointer stays
  // null.
  if (system->count < 0) return LoadFailure("- count out of range!\n");
  if (system->count > 0) {
    // The file gives only the number of particles, so their states start zeroed.
    system->particles = static_cast<Particle*>(AllocZeroed(system->count, sizeof(Particle)));
    if (!system->particles) return LoadFailure("- problems with part[dat] (mem)!\n");
  }
  return 1;
}

static int ReadShadow(pd3d_object&, SceneObject& object, ByteCursor& in) {
  ShadowData* shadow = static_cast<ShadowData*>(AllocZeroed(1, sizeof(ShadowData)));
  if (!shadow) return LoadFailure("- out of mem!\n");
  object.data = shadow;
  // The fields add up to 52 bytes, with the parameters copied as raw bytes. Mode and target are
  // not judged here but in CheckObjectLinks.
  if (!in.Floats(shadow->position, 3) || !in.Floats(shadow->vectorB, 3) || !in.I32(shadow->mode) ||
      !in.F32(shadow->factor) || !in.Bytes(shadow->parameters, P3D_SHADOW_PARAMETER_BYTES) ||
      !in.I32(shadow->target))
    return LoadFailure(END_OF_FILE);
  return 1;
}

static int ReadShadowLink(pd3d_object&, SceneObject& object, ByteCursor& in) {
  ShadowLinkData* link = static_cast<ShadowLinkData*>(AllocZeroed(1, sizeof(ShadowLinkData)));
  if (!link) return LoadFailure("- out of mem!\n");
  object.data = link;
  // Both indices may name objects further on in the file, so their check has to wait until the
  // whole set is read.
  if (!in.I32(link->target) || !in.I32(link->link)) return LoadFailure(END_OF_FILE);
  return 1;
}

static int ReadZShadow(pd3d_object&, SceneObject& object, ByteCursor& in) {
  ZShadowData* z = static_cast<ZShadowData*>(AllocZeroed(1, sizeof(ZShadowData)));
  if (!z) return LoadFailure("- out of mem!\n");
  object.data = z;
  if (!in.Floats(z->translation, 3) || !in.Floats(z->angles, 3) || !in.F32(z->parameter))
    return LoadFailure(END_OF_FILE);
  return 1;
}

// The bumped model must be read already: its face 0 names the height map.
static int ReadBump(pd3d_object& set, SceneObject& object, ByteCursor& in) {
  BumpData* bump = static_cast<BumpData*>(AllocZeroed(1, sizeof(BumpData)));
  if (!bump) return LoadFailure("- out of mem!\n");
  object.data = bump;
  if (!in.I32(bump->target)) return LoadFailure(END_OF_FILE);
  // The object's own index comes from its address, so the reference must be an element of
  // set.objects and not a copy.
  const int32_t self = static_cast<int32_t>(&object - set.objects);
  // Only earlier objects qualify: a bump at index 5 may name 0 to 4. Later entries are still
  // zeroed and have no mesh to look into.
  if (bump->target < 0 || bump->target >= self || set.objects[bump->target].kind != KIND_MODEL)
    return LoadFailure("- bump target is no model!\n");
  const Mesh* mesh = static_cast<const Mesh*>(set.objects[bump->target].data);
  if (mesh->faceCount == 0) return LoadFailure("- bump target is no model!\n");
  // ReadModel has stored a texture index here. If the map could not be loaded this is 0, and the
  // bump takes the size of slot 0.
  const int32_t heightMap = mesh->faces[0].secondTexture;
  bump->width = pd3dState.textures[heightMap].width;
  bump->height = pd3dState.textures[heightMap].height;
  return 1;
}

using KindReader = int (*)(pd3d_object&, SceneObject&, ByteCursor&);

// Indexed by kind; null for the kinds a file may not hold.
static constexpr KindReader KIND_READERS[] = {ReadModel,  nullptr,        ReadSun,  ReadParticle,
                                              ReadShadow, ReadShadowLink, ReadBump, ReadZShadow};
// One row per kind up to KIND_ZSHADOW is what makes the range test in ReadVersion2Objects enough.
// A new kind needs its row at the position of its number.
static_assert(sizeof KIND_READERS / sizeof KIND_READERS[0] == KIND_ZSHADOW + 1);

int ReadVersion2Objects(pd3d_object& set, ByteCursor& in) {
  const int32_t count = ObjectCount(set);
  for (int32_t i = 0; i < count; ++i) {
    SceneObject& object = set.objects[i];
    // These reads take the 36 prefix bytes: three words of 4 and the 24 reserved ones.
    if (!in.I32(object.kind) || !in.I32(object.keyCount) || !in.U32(object.linkWord) ||
        !in.Skip(P3D_RESERVED_SIZE))
      return LoadFailure(END_OF_FILE);
    // The tracks lie between prefix and kind data, so they must be consumed first, whatever the
    // kind.
    if (!ReadTracks(object, in)) return 0;
    // The range is tested before the table is indexed; kind 1 is in range but has no reader and is
    // refused as well.
    if (object.kind < 0 || object.kind > KIND_ZSHADOW || !KIND_READERS[object.kind])
      return LoadFailure("- unknown object!\n");
    if (!KIND_READERS[object.kind](set, object, in)) return 0;
    // Set-up runs once the object's own data is complete, but objects after i are not read yet, so
    // it can rely only on those up to i. It may also fail the load by returning 0.
    if (const SetUpOp setUp = KindOps(object.kind).setUp; setUp && !setUp(set, i)) return 0;
  }
  return 1;
}
