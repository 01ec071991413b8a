// The table of the 31 effect types, in their fixed order. A comment line
// stands between rows, so that effects built side by side change lines apart.

#include <cstring>

#include "fx/effects.h"
#include "fx/fx.h"

namespace {

// Ties each effect name to its operations, with the row's position serving as the type number.
// FindFxType turns a script name into that position, and the commands use it to index both
// FxTypes() and the per-type arrays in fxState. Rows and numbers therefore have to stay in step,
// and the two assertions check at compile time that the count is right and no row lacks
// operations.
constexpr FxType FX_TYPES[] = {
    // 0
    {.name = "glanz", .ops = &FX_GLANZ},
    // 1
    {.name = "clear", .ops = &FX_CLEAR},
    // 2
    {.name = "cue", .ops = &FX_CUE},
    // 3
    {.name = "fog", .ops = &FX_FOG},
    // 4
    {.name = "edge", .ops = &FX_EDGE},
    // 5
    {.name = "dither", .ops = &FX_DITHER},
    // 6
    {.name = "invert", .ops = &FX_INVERT},
    // 7
    {.name = "dot", .ops = &FX_DOT},
    // 8
    {.name = "schwab", .ops = &FX_SCHWAB},
    // 9
    {.name = "cschwab", .ops = &FX_CSCHWAB},
    // 10
    {.name = "shine", .ops = &FX_SHINE},
    // 11
    {.name = "blur", .ops = &FX_BLUR},
    // 12
    {.name = "fade", .ops = &FX_FADE},
    // 13
    {.name = "texture", .ops = &FX_TEXTURE},
    // 14
    {.name = "screen_bitmap", .ops = &FX_SCREEN_BITMAP},
    // 15
    {.name = "explode", .ops = &FX_EXPLODE},
    // 16
    {.name = "copy", .ops = &FX_COPY},
    // 17
    {.name = "render", .ops = &FX_RENDER},
    // 18
    {.name = "addrender", .ops = &FX_ADDRENDER},
    // 19
    {.name = "tfade", .ops = &FX_TFADE},
    // 20
    {.name = "xfade", .ops = &FX_XFADE},
    // 21
    {.name = "addxfade", .ops = &FX_ADDXFADE},
    // 22
    {.name = "rendertexture", .ops = &FX_RENDERTEXTURE},
    // 23
    {.name = "water3d", .ops = &FX_WATER3D},
    // 24
    {.name = "water3dtouch", .ops = &FX_WATER3DTOUCH},
    // 25
    {.name = "tuch3d", .ops = &FX_TUCH3D},
    // 26
    {.name = "dyntuch", .ops = &FX_DYNTUCH},
    // 27
    {.name = "dyntuchball", .ops = &FX_DYNTUCHBALL},
    // 28
    {.name = "dyntuchfix", .ops = &FX_DYNTUCHFIX},
    // 29
    {.name = "dyntuchwind", .ops = &FX_DYNTUCHWIND},
    // 30
    {.name = "blob", .ops = &FX_BLOB},
};
// Loops over the types run to FX_TYPE_COUNT, so a table shorter than that would be read past its
// end.
static_assert(sizeof FX_TYPES / sizeof FX_TYPES[0] == FX_TYPE_COUNT, "31 effect types");

// A row written without .ops would compile with a null pointer there, and the commands dereference
// ops without testing it.
constexpr bool EveryRowHasItsOperations() {
  for (const FxType& type : FX_TYPES)
    if (!type.ops) return false;
  return true;
}
static_assert(EveryRowHasItsOperations(), "every effect type names its operations");

}  // namespace

const FxType* FxTypes() { return FX_TYPES; }

// The match is exact and case-sensitive: "cue" gives 2, while "Cue" gives -1. Callers must test
// for -1 before using the result as an index.
int32_t FindFxType(const char* name) {
  for (int32_t i = 0; i < FX_TYPE_COUNT; ++i)
    if (std::strcmp(FX_TYPES[i].name, name) == 0) return i;
  return -1;
}
