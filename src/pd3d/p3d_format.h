#pragma once
// The P3D object file format, shared by the engine's reader and the tools'
// writer. Little-endian; int32/uint32/float are 4 bytes; names are zero-padded
// fixed fields. Records are read and written field by field.
//
//   header (256 bytes): "PD3D", version, object count, extension mark
//                       0x11223344 (version 0x200), 3 x int32, 228 bytes unused
//   version 0x100: count x { V, F, V x vertex (12), F x face (46) }
//   version 0x200: count x { kind, K, link word, 24 reserved,
//                            [7 x K floats when the link's high half is 0x4242],
//                            kind data }

#include <cstdint>

constexpr char P3D_MAGIC[4] = {'P', 'D', '3', 'D'};
constexpr uint32_t P3D_VERSION_1 = 0x100;
constexpr uint32_t P3D_VERSION_2 = 0x200;
constexpr int P3D_FILE_HEADER_SIZE = 256;
constexpr int P3D_OFFSET_VERSION = 4;
constexpr int P3D_OFFSET_COUNT = 8;
constexpr int P3D_OFFSET_EXTENSION = 12;
constexpr int P3D_EXTENSION_BYTES = 12;  // bytes 16-27, kept with the header
constexpr uint32_t P3D_EXTENSION_MARK = 0x11223344u;

constexpr int P3D_VERTEX_SIZE = 12;
constexpr int P3D_V1_FACE_SIZE = 46;
constexpr int P3D_V1_NAME_SIZE = 10;
constexpr int P3D_V1_VERTEX_LIMIT = 30000;
constexpr unsigned char P3D_V1_PREFIX_FLAGS2 = 0x81;  // name prefix: faces get flags 2
constexpr unsigned char P3D_V1_PREFIX_FLAGS4 = 0x94;  // name prefix: faces get flags 4

constexpr int P3D_V2_FACE_SIZE = 70;
constexpr int P3D_V2_NAME_SIZE = 15;
constexpr int P3D_OBJECT_PREFIX_SIZE = 36;  // kind, key count, link word, 24 reserved
constexpr int P3D_RESERVED_SIZE = 24;
constexpr int P3D_KEY_ARRAYS = 7;  // x, y, z, a, b, c, durations
constexpr uint32_t P3D_LINK_TRACKS = 0x4242u;

constexpr int P3D_SUN_SIZE = 16;
constexpr int P3D_PARTICLE_SIZE = 32;
constexpr int P3D_SHADOW_SIZE = 52;
constexpr int P3D_SHADOW_LINK_SIZE = 8;
constexpr int P3D_BUMP_SIZE = 4;
constexpr int P3D_ZSHADOW_SIZE = 28;
constexpr int P3D_SHADOW_PARAMETER_BYTES = 16;
