/*
 * Lends a texture slot to an effect and later restores it. HoldTexture copies the slot's record
 * before overwriting it, and GiveBackTexture tells from the pixel pointer whether the slot is
 * still the effect's.
 */
#include "fx/held_texture.h"

#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"

void HoldTexture(HeldTexture* held, int32_t index, uint32_t* pixels, int32_t width, int32_t height) {
  TextureSlot& slot = pd3dState.textures[index];
  held->index = index;
  held->saved = slot;
  held->pixels = pixels;
  slot.pixels = pixels;
  slot.width = width;
  slot.height = height;
  slot.references = HELD_REFERENCES;
  slot.texelBytes = 4;
}

int TextureStillHeld(const HeldTexture& held) {
  return held.pixels && pd3dState.textures[held.index].pixels == held.pixels;
}

void GiveBackTexture(HeldTexture* held) {
  if (!held->pixels) return;
  TextureSlot& slot = pd3dState.textures[held->index];
  if (slot.pixels != held->pixels) {
    // Freed meanwhile, with the held pixels: the saved picture belongs to no one.
    if (held->saved.pixels) pfree(held->saved.pixels);
    held->pixels = nullptr;
    return;
  }
  pfree(held->pixels);
  held->pixels = nullptr;
  slot.pixels = held->saved.pixels;
  slot.width = held->saved.width;
  slot.height = held->saved.height;
  slot.texelBytes = held->saved.texelBytes;
  // With 2 saved references and one more taken meanwhile, this gives 2 + (1000001 - 1000000) = 3.
  // The picture is restored first, so FreeTexture never meets the held pixels freed above.
  slot.references = held->saved.references + (slot.references - HELD_REFERENCES);
  if (slot.references <= 0) FreeTexture(held->index);
}
