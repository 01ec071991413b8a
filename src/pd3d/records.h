#pragma once
// In-memory records of a loaded object set (pd3d_object) and of the texture
// table. File layouts are separate (p3d_format.h); these are never read from a
// file by casting.

#include <cstdint>

#include "raster/drivers.h"

constexpr int32_t KIND_MODEL = 0;
constexpr int32_t KIND_LIGHT = 1;  // no behaviour; the loader rejects it
constexpr int32_t KIND_SUN = 2;
constexpr int32_t KIND_PARTICLE = 3;
constexpr int32_t KIND_SHADOW = 4;
constexpr int32_t KIND_SHADOW_LINK = 5;
constexpr int32_t KIND_BUMP = 6;
constexpr int32_t KIND_ZSHADOW = 7;
constexpr int32_t KIND_BLOB = 8;  // never produced

constexpr uint32_t NO_PARENT_LINK = 0x42424242u;  // tracks read, no parent
constexpr uint32_t LINK_TRACKS_MARK = 0x4242u;    // high half of every loaded link word

// Face flag bits; those the rasterizer's dispatcher reads come from its header
// (FACE_HALF, FACE_MIRROR, FACE_AFFINE, FACE_WIRE, FACE_SUB_BYTE, FACE_HIDDEN,
// FACE_ADD_MAP, FACE_ADD, FACE_SUB_MAP).
constexpr uint32_t FACE_EXCLUDED = 0x2;          // bit 1 on face 0: not drawn by DrawModel
constexpr uint32_t FACE_ENVMAP = 0x4;            // bit 2: coordinates from vertex normals
constexpr uint32_t FACE_SHADOW_RECEIVER = 0x10;  // bit 4
constexpr uint32_t FACE_SHADOW_CASTER = 0x20;    // bit 5
constexpr uint32_t FACE_REFLECTIVE = 0x80;       // bit 7: drawn with "$env$" in the last pass
constexpr uint32_t FACE_TWO_TEXTURES = 0x200;    // bit 9
constexpr uint32_t FACE_KEEP_NORMALS = 0x800;    // bit 11
constexpr uint32_t FACE_BUMPED = 0x10000;        // bit 16
constexpr uint32_t FACE_ZSHADOW = 0x100000;      // bit 20
constexpr uint32_t FACE_SPRITES = 0x200000;      // bit 21

constexpr int FACE_NAME_SIZE = 16;

// The combine modes of bits 17 and 19 (unless bit 14 comes first) read the
// second texture as 32-bit texels; the others read it as bytes.
inline bool MapCombinesTexels(uint32_t flags) {
  return !(flags & FACE_SUB_BYTE) && (flags & (FACE_ADD_MAP | FACE_SUB_MAP));
}

struct Face {
  int32_t vertexIndex[3];
  float row[3];     // texture row per vertex, in texels
  float column[3];  // texture column per vertex, in texels
  char textureName[FACE_NAME_SIZE];
  char secondName[FACE_NAME_SIZE];
  uint32_t flags;
  int32_t texture;        // texture table index (0 = standard texture)
  int32_t secondTexture;  // texture table index of the map
};

struct Mesh {
  float* vertices;        // vertexCount x 3, object space
  float* cameraVertices;  // vertexCount x 3, rewritten by TransformSet
  float* normals;         // vertexCount x 3, camera space
  Face* faces;
  int32_t vertexCount;
  int32_t faceCount;
};

struct TrackSpline {
  float d, h, r, z;
};

constexpr int TRACK_CHANNELS = 6;  // x, y, z, a, b, c

struct SceneObject {
  int32_t kind;
  int32_t keyCount;
  uint32_t linkWord;
  float* keys[TRACK_CHANNELS];
  float* durations;
  float* keyTimes;
  TrackSpline* splines[TRACK_CHANNELS];
  void* data;  // Mesh, SunData, ParticleSystem, ShadowData, ShadowLinkData, BumpData, ZShadowData
};

struct SunData {
  float position[3];
  float cameraPosition[3];
  uint32_t lightMode;  // 0 none, 1 or 2: world-map light type
  uint32_t strength;
};

struct ShadowData {
  float position[3];  // A
  float cameraPosition[3];
  float vectorB[3];
  int32_t mode;
  float factor;
  unsigned char parameters[16];
  int32_t target;
};

struct ShadowLinkData {
  float position[3];
  int32_t target;
  int32_t link;
};

constexpr int ZSHADOW_ENTRIES = 100;

struct ZShadowEntry {
  int32_t inUse;
  float* lightX;
  float* lightY;
  float* lightDepth;
};

struct ZShadowData {
  float translation[3];  // A
  float angles[3];       // B
  float parameter;       // p
  ZShadowEntry entries[ZSHADOW_ENTRIES];
};

struct Particle {
  float position[3];
  float velocity[3];
  int32_t life;
};

struct ParticleSystem {
  int32_t kind;
  int32_t count;
  float source[3];
  float direction[3];
  Particle* particles;
  uint32_t colourRamp[256];
};

// A normal-map entry no face covers: both components 0x8000.
constexpr uint32_t BUMP_NO_SURFACE = 0x80008000u;

struct BumpData {
  int32_t target;
  int32_t embossSlot;
  int32_t litSlot;
  int32_t width;
  int32_t height;
  uint32_t* offsets;
  unsigned char* emboss;
  uint32_t* lit;
  uint32_t* normalMap;
  int32_t* gradientMap;
};

constexpr int P3D_HEADER_SIZE = 256;

// One loaded object set: the 256-byte file header, then the object table.
struct pd3d_object {
  unsigned char header[P3D_HEADER_SIZE];
  SceneObject* objects;
};

// Header fields, little-endian in the header bytes.
uint32_t HeaderWord(const pd3d_object& set, int offset);
void SetHeaderWord(pd3d_object& set, int offset, uint32_t value);
inline int32_t ObjectCount(const pd3d_object& set) { return static_cast<int32_t>(HeaderWord(set, 8)); }
inline void SetObjectCount(pd3d_object& set, int32_t n) { SetHeaderWord(set, 8, static_cast<uint32_t>(n)); }

constexpr int TEXTURE_SLOTS = 100;
constexpr int TEXTURE_NAME_SIZE = 32;
constexpr int32_t PERMANENT_REFERENCES = 1000000000;

struct TextureSlot {
  uint32_t* pixels;  // null when the slot is dead; a map slot may hold bytes
  char name[TEXTURE_NAME_SIZE];
  int32_t width;
  int32_t height;
  int32_t references;
  int32_t texelBytes;  // 4, or 1 for a map read from an 8-bit BMP
};
