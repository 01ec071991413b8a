// "texture": a texture of 3D objects turned into a moving procedural picture
// while the effect is on ("flowwater", 32 x 32 blue water).

#include <cstring>

#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/held_texture.h"
#include "fx/instance_count.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/random.h"
#include "pd3d/texture.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/script_state.h"
#include "script/text.h"

namespace {

constexpr int32_t SIDE = 32;
constexpr int32_t TEXELS = SIDE * SIDE;

// The table of sub-effects; only its first entry is ever examined.
constexpr const char* SUB_EFFECTS[] = {"flowwater", "dummy"};

struct TextureFxState {
  char texture[SCRIPT_NAME_SIZE];
  char subEffect[SCRIPT_NAME_SIZE];
  int32_t subIndex;
  HeldTexture held;   // the slot with the 32 x 32 picture
  int32_t instances;  // the last off gives the texture back
};

TextureFxState textureFxState;

void Reset() { textureFxState = TextureFxState{}; }

int32_t SubEffectIndex(const char* name) { return std::strcmp(name, SUB_EFFECTS[0]) == 0 ? 0 : -1; }

void On(void*, const CommandArguments& args) {
  TextureFxState& s = textureFxState;
  ++s.instances;
  GiveBackTexture(&s.held);  // an earlier texture goes back as its off would give it
  CopyName(s.subEffect, args.text[1], SCRIPT_NAME_SIZE);
  CopyName(s.texture, args.text[2], SCRIPT_NAME_SIZE);
  const int32_t index = FindTexture(s.texture);
  if (index <= 0 || !pd3dState.textures[index].pixels) {
    ScriptExceptionf("Texture '%s' not found in FX 'texture'!", s.texture);
    return;
  }
  s.subIndex = SubEffectIndex(s.subEffect);
  if (s.subIndex < 0) {
    ScriptExceptionf("Fx '%s' unknown in FX 'texture'!", s.subEffect);
    return;
  }
  auto* pixels = static_cast<uint32_t*>(pmalloc(TEXELS * 4));
  if (!pixels) {
    ScriptException("Out of mem in FX 'texture'!");
    return;
  }
  for (int32_t i = 0; i < TEXELS; ++i) pixels[i] = static_cast<uint32_t>(RandomBelow(256));
  HoldTexture(&s.held, index, pixels, SIDE, SIDE);
}

void Off(void*) {
  TextureFxState& s = textureFxState;
  if (!LastInstanceOff(s.instances)) return;
  GiveBackTexture(&s.held);
}

// Each texel becomes the mean of itself and three neighbours (the one to its
// right, above and below, wrapping round the whole picture), in place; then
// 100 random texels alternately brighten and darken.
void FlowWater(uint32_t* texels) {
  for (int32_t i = 0; i < TEXELS; ++i)
    texels[i] = (texels[i] + texels[(i + 1) % TEXELS] + texels[(i + SIDE) % TEXELS] +
                 texels[(i - SIDE + TEXELS) % TEXELS]) /
                4;
  for (int32_t n = 0; n < 100; ++n) {
    uint32_t& t = texels[RandomBelow(TEXELS)];
    t = n % 2 == 0 ? (t + 20 > 255 ? 255 : t + 20) : (t < 10 ? 0 : t - 10);
  }
}

void Draw(void*, const FxDraw&) {
  TextureFxState& s = textureFxState;
  if (TextureStillHeld(s.held)) FlowWater(s.held.pixels);
}

void Check(const CommandArguments& args) {
  if (SubEffectIndex(args.text[1]) < 0) CheckProblem("Fx '%s' unknown in FX 'texture'!", args.text[1]);
}

}  // namespace

const FxOps FX_TEXTURE = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .reset = Reset,
    .onArgs = 3,
    .onForm = "FxOn(texture, flowwater, TEXTURE)",
    .checkOn = Check,
    .onTextureArg = 2,
    .onTextureText = "Texture '%s' not found in FX 'texture'!",
};
