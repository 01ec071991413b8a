// The table of the 31 effect types, in their fixed order (a type's number is
// its row).

#include <cstring>

#include "fx/effects.h"
#include "fx/fx.h"

namespace {

// The row position is the type number stored in FxInstance and used to index the open and
// drawEnabled flags: "glanz" is 0 and "blob" is 30. A new row also needs FX_TYPE_COUNT raised,
// which sizes those flag arrays. Names must be unique, since a lookup stops at the first match.
constexpr FxType FX_TYPES[] = {
    {.name = "glanz", .ops = &FX_GLANZ},
    {.name = "clear", .ops = &FX_CLEAR},
    {.name = "cue", .ops = &FX_CUE},
    {.name = "fog", .ops = &FX_FOG},
    {.name = "edge", .ops = &FX_EDGE},
    {.name = "dither", .ops = &FX_DITHER},
    {.name = "invert", .ops = &FX_INVERT},
    {.name = "dot", .ops = &FX_DOT},
    {.name = "schwab", .ops = &FX_SCHWAB},
    {.name = "cschwab", .ops = &FX_CSCHWAB},
    {.name = "shine", .ops = &FX_SHINE},
    {.name = "blur", .ops = &FX_BLUR},
    {.name = "fade", .ops = &FX_FADE},
    {.name = "texture", .ops = &FX_TEXTURE},
    {.name = "screen_bitmap", .ops = &FX_SCREEN_BITMAP},
    {.name = "explode", .ops = &FX_EXPLODE},
    {.name = "copy", .ops = &FX_COPY},
    {.name = "render", .ops = &FX_RENDER},
    {.name = "addrender", .ops = &FX_ADDRENDER},
    {.name = "tfade", .ops = &FX_TFADE},
    {.name = "xfade", .ops = &FX_XFADE},
    {.name = "addxfade", .ops = &FX_ADDXFADE},
    {.name = "rendertexture", .ops = &FX_RENDERTEXTURE},
    {.name = "water3d", .ops = &FX_WATER3D},
    {.name = "water3dtouch", .ops = &FX_WATER3DTOUCH},
    {.name = "tuch3d", .ops = &FX_TUCH3D},
    {.name = "dyntuch", .ops = &FX_DYNTUCH},
    {.name = "dyntuchball", .ops = &FX_DYNTUCHBALL},
    {.name = "dyntuchfix", .ops = &FX_DYNTUCHFIX},
    {.name = "dyntuchwind", .ops = &FX_DYNTUCHWIND},
    {.name = "blob", .ops = &FX_BLOB},
};
// The array takes its length from the rows, so adding or dropping one without changing
// FX_TYPE_COUNT stops the build instead of letting loops run past the end.
static_assert(sizeof FX_TYPES / sizeof FX_TYPES[0] == FX_TYPE_COUNT, "31 effect types");

}  // namespace

// There is no end marker; callers must stop at FX_TYPE_COUNT.
const FxType* FxTypes() { return FX_TYPES; }

// The name must not be null. Whole strings are compared, so "dyntuch" gives 26 and "dyntuchball"
// 27, while "Fog" gives -1.
int32_t FindFxType(const char* name) {
  for (int32_t i = 0; i < FX_TYPE_COUNT; ++i)
    if (std::strcmp(FX_TYPES[i].name, name) == 0) return i;
  return -1;
}
