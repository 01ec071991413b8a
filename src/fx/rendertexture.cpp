// "rendertexture": a universe's picture as a texture that 3D objects show.

#include <cstring>

#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/frame_texture.h"
#include "fx/offscreen.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/text.h"
#include "script/universe.h"

namespace {

// Held while the effect is on, so the texture cache keeps the slot.
constexpr int32_t HELD_REFERENCES = 1000000;

struct RenderTextureBlock {
  char universe[SCRIPT_NAME_SIZE];
  char texture[SCRIPT_NAME_SIZE];
  int32_t textureIndex;
  TextureSlot saved;  // the slot as it was before
  uint32_t* pixels;   // the slot's new 512 x 256 pixels
  uint32_t* buffer;   // where the universe is drawn; null for "global", which is the frame itself
};

bool RenderedByAnother(int32_t textureIndex) {
  const ScriptState& s = scriptState;
  const int32_t type = FindFxType("rendertexture");
  for (int32_t u = 0; u < s.universeCount; ++u)
    for (int32_t e = 0; s.universes[u].inUse && e < s.universes[u].elementCount; ++e) {
      const Element& element = s.universes[u].elements[e];
      if (element.kind != ELEMENT_FX) continue;
      const auto* instance = static_cast<const FxInstance*>(element.data);
      const auto* block = static_cast<const RenderTextureBlock*>(instance->block);
      if (instance->type == type && block && block->pixels && block->textureIndex == textureIndex)
        return true;
    }
  return false;
}

void On(void* data, const CommandArguments& args) {
  auto* b = static_cast<RenderTextureBlock*>(data);
  CopyName(b->universe, args.text[1], SCRIPT_NAME_SIZE);
  CopyName(b->texture, args.text[2], SCRIPT_NAME_SIZE);
  const int32_t universe = FindUniverse(b->universe);
  if (universe < 0) {
    ScriptExceptionf("Universe '%s' not loaded in FX 'rendertexture'!", b->universe);
    return;
  }
  const int32_t index = FindTexture(b->texture);
  if (index <= 0 || !pd3dState.textures[index].pixels) {
    ScriptExceptionf("Texture '%s' not found in FX 'rendertexture'!", b->texture);
    return;
  }
  // A second instance would save the first one's buffer as the texture's own picture.
  if (RenderedByAnother(index)) {
    ScriptExceptionf("Texture '%s' already in use by FX 'rendertexture'!", b->texture);
    return;
  }
  TextureSlot& slot = pd3dState.textures[index];
  b->textureIndex = index;
  b->saved = slot;
  constexpr int32_t texels = FRAME_TEXTURE_WIDTH * FRAME_TEXTURE_HEIGHT;
  b->pixels = static_cast<uint32_t*>(pmalloc(texels * 4));
  if (!b->pixels) {
    ScriptException("Out of mem in FX rendertexture!");
    return;
  }
  // Texels the picture never reaches show black, not what the heap held before.
  std::memset(b->pixels, 0, texels * 4);
  slot.pixels = b->pixels;
  slot.width = FRAME_TEXTURE_WIDTH;
  slot.height = FRAME_TEXTURE_HEIGHT;
  slot.references = HELD_REFERENCES;
  slot.texelBytes = 4;
  if (universe == scriptState.globalUniverse) return;
  b->buffer = AllocateFrameBuffer();
  if (!b->buffer) ScriptException("Out of mem in FX 'rendertexture'");
}

void Draw(void* data, const FxDraw& target) {
  auto* b = static_cast<RenderTextureBlock*>(data);
  const int32_t universe = FindUniverse(b->universe);
  if (universe < 0) {
    ScriptExceptionf("Universe '%s' not loaded in FX 'rendertexture'!", b->universe);
    return;
  }
  if (!b->pixels || pd3dState.textures[b->textureIndex].pixels != b->pixels) return;  // the slot was freed
  const uint32_t* source = target.frame;  // "global": the frame as drawn so far
  if (universe != scriptState.globalUniverse) {
    if (!b->buffer) return;
    DrawOtherUniverse(b->buffer, b->universe);
    source = b->buffer;
  }
  if (!CopyFrameToTexture(source, target.width, target.height, b->pixels))
    ScriptException("Illegal resolution in FX rendertexture!");
}

// The texture gets its own picture back; its references are the saved count
// plus whatever was taken or released while the effect held it.
void Off(void* data) {
  auto* b = static_cast<RenderTextureBlock*>(data);
  if (b->buffer) pfree(b->buffer);
  b->buffer = nullptr;
  if (!b->pixels) return;
  TextureSlot& slot = pd3dState.textures[b->textureIndex];
  if (slot.pixels != b->pixels) {
    // Freed meanwhile, with the new pixels: the saved picture belongs to no one.
    if (b->saved.pixels) pfree(b->saved.pixels);
    b->pixels = nullptr;
    return;
  }
  pfree(b->pixels);
  b->pixels = nullptr;
  slot.pixels = b->saved.pixels;
  slot.width = b->saved.width;
  slot.height = b->saved.height;
  slot.texelBytes = b->saved.texelBytes;
  slot.references = b->saved.references + (slot.references - HELD_REFERENCES);
  if (slot.references <= 0) FreeTexture(b->textureIndex);
}

}  // namespace

const FxOps FX_RENDERTEXTURE = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .instanceSize = sizeof(RenderTextureBlock),
    .onArgs = 3,
};
