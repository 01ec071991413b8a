#pragma once
// Visibility from the portals between leaves: a leaf sees the leaves that
// some line of sight through a chain of portals can reach. Conservative: a
// leaf that might be seen is kept.
//
// Method (portal flow): every portal is taken in both directions. A first
// flood finds, per directed portal, the leaves beyond any portal that has a
// point in front of it (might see). The flow then walks from each directed
// portal through the leaves, keeping the part of each next portal that a line
// through the first portal and the last one passed can reach: it clips the
// next portal to the planes that separate the first and the last portal
// (through an edge of one and a corner of the other), and the first portal to
// those between the last and the next. A chain whose next portal is clipped
// away, or that cannot add a leaf not yet seen, ends.

#include <cstdint>
#include <vector>

#include "lib/bsp_writer.h"
#include "map_build.h"

// Per leaf the leaves it sees as a bit row: bit (i - 1) % 8 of byte (i - 1) / 8
// stands for leaf i (leaf 0, the solid one, has no bit and an empty row).
// The walk from one portal enters at most stepsPerPortal leaves; a portal
// whose walk would take longer (chains through many leaves can multiply)
// keeps every leaf its first flood found, which is never less than it sees.
constexpr int64_t VIS_STEPS_PER_PORTAL = 200000;
std::vector<std::vector<uint8_t>> LeafVisibility(const CompiledMap& map,
                                                 int64_t stepsPerPortal = VIS_STEPS_PER_PORTAL);

// A bit row in the map's run-length code: a zero byte is followed by the
// count (1..255) of zero bytes it stands for; other bytes are copied.
std::vector<unsigned char> CompressVisRow(const std::vector<uint8_t>& row);

// The visibility lump of the rows (identical rows stored once) and each
// leaf's offset into it (leaf 0: -1).
void WriteVisibility(const std::vector<std::vector<uint8_t>>& rows, std::vector<unsigned char>* lump,
                     std::vector<BspLeaf>* leaves);
