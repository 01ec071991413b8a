#pragma once
// The Bon (bone set) and Anm (bone animation) file formats, shared by the
// engine's readers and the tools' writer. Little-endian; int32 and float are
// 4 bytes each; names are zero-padded fixed fields.
//
// Bon:  16 bytes  "BONEFILE" zero-terminated (compared exactly), rest unread
//       B, G      bone count, pair count (int32)
//       B x 52    bone: x, y, z (floats, the set's object space), name (40 bytes)
//       G x       pair: bone a, bone b, vertex count n (int32), roll offset
//                 (float, radians), then n int32 skin-vertex numbers
//
// Anm:  36 bytes  "animate data 3" zero-terminated at byte 14 (compared
//                 without regard to case), start time s at 20, end time e at 24
//       B x       bone track: name (40 bytes), K (int32), K x {time, x, y, z}
//       G x       pair track: first and second bone (int32: positions of bone
//                 tracks in this file), scale (float), K (int32),
//                 K x {time, angle A, angle B}
// An Anm file has one bone track per bone and one pair track per pair of the
// bone set it is written for, and no counts of its own.

#include <cstdint>

constexpr char BON_MAGIC[] = "BONEFILE";  // with its terminator: 9 bytes compared
constexpr int BON_MAGIC_FIELD = 16;
constexpr int BON_HEADER_SIZE = 24;
constexpr int BON_NAME_SIZE = 40;
constexpr int BON_BONE_SIZE = 12 + BON_NAME_SIZE;  // 52
constexpr int BON_PAIR_SIZE = 16;                  // before its vertex list

constexpr char ANM_MAGIC[] = "animate data 3";  // with its terminator: 15 bytes compared
constexpr int ANM_HEADER_SIZE = 36;
constexpr int ANM_OFFSET_START = 20;
constexpr int ANM_OFFSET_END = 24;
constexpr int ANM_BONE_KEY_SIZE = 16;    // time, x, y, z
constexpr int ANM_PAIR_KEY_SIZE = 12;    // time, angle A, angle B
constexpr int ANM_PAIR_TRACK_SIZE = 16;  // first bone, second bone, scale, K
