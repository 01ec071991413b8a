#pragma once
// Bone sets (Bon files) and bone animations (Anm files): bones are named
// points, pairs are segments from one bone to another that carry mesh
// vertices of one loaded object set. Binding stores every carried vertex in
// the local frame of its segment; posing evaluates an animation at a time and
// rewrites the carried vertices of the set's meshes in object space.
//
// Calling order: LoadBoneSet, then BindBoneSet when it succeeded; LoadBoneAnim
// then BindBoneAnim; posing at a time is EvalBoneAnim then PoseBoneSet.

#include <cstdint>

#include "pd3d/bon_format.h"
#include "pd3d/records.h"

struct Bone {
  float position[3];  // object space; an animation overwrites it
  char name[BON_NAME_SIZE + 1];
};

struct BonePair {
  int32_t boneA, boneB;  // indices into the bones
  int32_t vertexCount;
  float rollOffset;      // radians
  int32_t* vertices;     // vertexCount skin-vertex numbers
  float angleA, angleB;  // radians, written by the animation
  float scale;           // k: the frame's width across the segment
};

// One vertex of a MODEL of the set, numbered over the MODELs in table order
// and over each mesh's vertices in order.
struct SkinVertex {
  float local[3];  // in the frame of the pair that carries it, written by binding
  int32_t object;  // index into the set's object table
  int32_t vertex;  // index into that object's mesh
};

struct BoneSet {
  int32_t boneCount;  // -1 after a failed load
  int32_t pairCount;  // -1 after a failed load
  pd3d_object* set;   // the set whose meshes are deformed; null once unbound (posing does nothing)
  Bone* bones;
  BonePair* pairs;
  SkinVertex* skin;
  int32_t skinCount;
};

// A spline channel (times, values and their spline records in one block).
struct SplineChannel {
  float* times;
  float* values;
  TrackSpline* splines;
};

struct BoneTrack {
  int32_t keyCount;  // padded: the file's K + 4
  SplineChannel x, y, z;
};

struct PairTrack {
  int32_t keyCount;  // padded: the file's K + 4
  SplineChannel a, b;
  float scale;
};

// Track i belongs to bone i (pair i); each bone and pair has exactly one.
struct BoneAnim {
  float duration;  // the file's end time
  int32_t boneTrackCount;
  int32_t pairTrackCount;
  BoneTrack* boneTracks;
  PairTrack* pairTracks;
};

// Reads the Bon file for set and numbers the skin vertices: 1, or 0 with both
// counts -1, nothing left allocated and a "- " line on standard output.
int LoadBoneSet(BoneSet& bones, pd3d_object& set, const char* fileName);
// Every pair's scale (its bind length) and the local positions of its vertices.
void BindBoneSet(BoneSet& bones);
// Frees what LoadBoneSet allocated (also after a failed load).
void FreeBoneSet(BoneSet& bones);

// Reads an Anm file written for the bone set: a new animation, or null with a
// "- " line (none when the file cannot be opened or its header is wrong).
BoneAnim* LoadBoneAnim(const BoneSet& bones, const char* fileName);
// The pair scales of the bone set := those of the animation's pair tracks.
void BindBoneAnim(BoneSet& bones, const BoneAnim& anim);
// Bone positions and pair angles at time t, clamped to [0, duration].
void EvalBoneAnim(BoneSet& bones, const BoneAnim& anim, float t);
// Rewrites the carried vertices of the set's meshes from the bones and angles.
void PoseBoneSet(BoneSet& bones);
// Frees every channel, both track arrays and the record, by its own counts.
void FreeBoneAnim(BoneAnim* anim);

// Skin vertices: the vertices of the set's MODEL objects in table order, each
// mesh's in order. NumberSkinVertices fills the object and vertex index of
// CountSkinVertices records.
int64_t CountSkinVertices(const pd3d_object& set);
void NumberSkinVertices(const pd3d_object& set, SkinVertex* skin);

// Whether a track name names a bone: letters compared without regard to case,
// up to and including the track name's first ':' or its end.
bool BoneNameMatches(const char* boneName, const char* trackName);
