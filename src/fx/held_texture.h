#pragma once
// A texture slot an effect fills with pixels of its own while it is on
// ("rendertexture", "texture"): the slot's record as it was, to be given
// back at the end.

#include <cstdint>

#include "pd3d/records.h"

// Held while the effect is on, so the texture cache keeps the slot.
constexpr int32_t HELD_REFERENCES = 1000000;

struct HeldTexture {
  int32_t index;      // the slot
  TextureSlot saved;  // its record as it was
  uint32_t* pixels;   // what the effect put in; null when nothing is held
};

// Puts pixels (width x height 32-bit texels) into the slot with
// HELD_REFERENCES, keeping its record in held.
void HoldTexture(HeldTexture* held, int32_t index, uint32_t* pixels, int32_t width, int32_t height);
// 1 while the slot still shows the held pixels (it was not freed meanwhile).
int TextureStillHeld(const HeldTexture& held);
// Frees the held pixels and gives the slot back its pixels, width, height and
// texel size; its references become the saved count plus what was taken or
// released meanwhile, and at 0 or below the slot is freed. A slot freed
// meanwhile took the held pixels with it; the saved picture is then freed.
void GiveBackTexture(HeldTexture* held);
