// "rendertexture": a universe's picture as a texture that 3D objects show.

#include <cstring>

#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/frame_texture.h"
#include "fx/held_texture.h"
#include "fx/offscreen.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/suggest.h"
#include "script/text.h"
#include "script/universe.h"

namespace {

// Draws a universe and copies the picture into a texture slot, so that objects using the texture
// show it. Each instance has its own block: On puts new pixels into the slot and takes a frame
// buffer, Draw fills them, and Off frees the buffer and gives the texture back. One slot can serve
// only one instance at a time.
struct RenderTextureBlock {
  char universe[SCRIPT_NAME_SIZE];
  char texture[SCRIPT_NAME_SIZE];
  HeldTexture held;  // the slot with its new 512 x 256 pixels
  uint32_t* buffer;  // where the universe is drawn; null for "global", which is the frame itself
};

// Searches the FX elements of every universe in use for an instance of this type that holds the
// slot. On calls it before HoldTexture, while its own block holds nothing, so an instance does not
// find itself.
bool RenderedByAnother(int32_t textureIndex) {
  const ScriptState& s = scriptState;
  const int32_t type = FindFxType("rendertexture");
  for (int32_t u = 0; u < s.universeCount; ++u)
    for (int32_t e = 0; s.universes[u].inUse && e < s.universes[u].elementCount; ++e) {
      const Element& element = s.universes[u].elements[e];
      if (element.kind != ELEMENT_FX) continue;
      const auto* instance = static_cast<const FxInstance*>(element.data);
      const auto* block = static_cast<const RenderTextureBlock*>(instance->block);
      // The type is tested first because the blocks of other effects have another layout; held may
      // be read only once it matches.
      if (instance->type == type && block && block->held.pixels && block->held.index == textureIndex)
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
    SuggestName(b->universe, EachUniverseName);
    return;
  }
  const int32_t index = FindTexture(b->texture);
  // Index 0 is refused like a failed search, and so is a slot that has no picture to replace.
  if (index <= 0 || !pd3dState.textures[index].pixels) {
    ScriptExceptionf("Texture '%s' not found in FX 'rendertexture'!", b->texture);
    return;
  }
  // A second instance would save the first one's buffer as the texture's own picture.
  if (RenderedByAnother(index)) {
    ScriptExceptionf("Texture '%s' already in use by FX 'rendertexture'!", b->texture);
    return;
  }
  constexpr int32_t texels = FRAME_TEXTURE_WIDTH * FRAME_TEXTURE_HEIGHT;
  auto* pixels = static_cast<uint32_t*>(pmalloc(texels * 4));
  if (!pixels) {
    ScriptException("Out of mem in FX rendertexture!");
    return;
  }
  // Texels the picture never reaches show black, not what the heap held before.
  std::memset(pixels, 0, texels * 4);
  HoldTexture(&b->held, index, pixels, FRAME_TEXTURE_WIDTH, FRAME_TEXTURE_HEIGHT);
  // "global" needs no buffer, since Draw copies the frame itself.
  if (universe == scriptState.globalUniverse) return;
  b->buffer = AllocateFrameBuffer();
  // The texture stays held even without a buffer; Draw then returns early and the texture remains
  // black until Off.
  if (!b->buffer) ScriptException("Out of mem in FX 'rendertexture'");
}

void Draw(void* data, const FxDraw& target) {
  auto* b = static_cast<RenderTextureBlock*>(data);
  // Looked up again at each draw, because the universe may have been unloaded since On.
  const int32_t universe = FindUniverse(b->universe);
  if (universe < 0) {
    ScriptExceptionf("Universe '%s' not loaded in FX 'rendertexture'!", b->universe);
    return;
  }
  if (!TextureStillHeld(b->held)) return;  // the slot was freed
  const uint32_t* source = target.frame;   // "global": the frame as drawn so far
  if (universe != scriptState.globalUniverse) {
    if (!b->buffer) return;
    // A universe that is being drawn already, such as one showing itself, leaves the buffer alone,
    // so the texture gets the picture of an earlier draw.
    DrawOtherUniverse(b->buffer, b->universe);
    source = b->buffer;
  }
  // The buffer has the engine's frame size but is read with the target's, so the two must agree.
  if (!CopyFrameToTexture(source, target.width, target.height, b->held.pixels))
    ScriptException("Illegal resolution in FX rendertexture!");
}

void Off(void* data) {
  auto* b = static_cast<RenderTextureBlock*>(data);
  if (b->buffer) pfree(b->buffer);
  b->buffer = nullptr;
  GiveBackTexture(&b->held);
}

}  // namespace

const FxOps FX_RENDERTEXTURE = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .instanceSize = sizeof(RenderTextureBlock),
    .onArgs = 3,
    .onForm = "FxOn(rendertexture, UNIVERSE, TEXTURE)",
    .onUniverseArg = 1,
    .onUniverseText = "Universe '%s' not loaded in FX 'rendertexture'!",
    .onTextureArg = 2,
    .onTextureText = "Texture '%s' not found in FX 'rendertexture'!",
};
