#pragma once
// The PKF camera-path format, shared by the engine's reader and the tools'
// writer. Little-endian; int32 and float are 4 bytes each.
//
//   magic    "PDKF" (first version) or "PDK2" (second version, with rolls)
//   np       position key count
//   X[np] Y[np] Z[np] D1[np]        camera positions; D1[i] = time from key i-1
//                                   to key i (D1[0] unused)
//   nt       target key count
//   "PDKF":  A[nt] B[nt] C[nt] D2[nt]          look-at targets, durations
//   "PDK2":  A[nt] B[nt] C[nt] E[nt] D2[nt]    E = roll angle in radians

#include <cstdint>

constexpr char PKF_MAGIC_V1[4] = {'P', 'D', 'K', 'F'};
constexpr char PKF_MAGIC_V2[4] = {'P', 'D', 'K', '2'};
constexpr int PKF_MAX_KEYS = 100;  // per track: the record holds exactly this many
