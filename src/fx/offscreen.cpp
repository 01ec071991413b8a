/*
 * Provides frame-size buffers, shared by count or owned singly, and draws other universes into
 * them.
 */
#include "fx/offscreen.h"

#include "core/stackheap.h"
#include "fx/fx.h"
#include "script/universe.h"

int32_t FramePixels() { return scriptState.engineWidth * scriptState.engineHeight; }

uint32_t* AllocateFrameBuffer() { return static_cast<uint32_t*>(pmalloc(FramePixels() * 4)); }

int AcquireBuffer(SharedBuffer* buffer) {
  if (!buffer->pixels) {
    buffer->pixels = AllocateFrameBuffer();
    if (!buffer->pixels) return 0;
    buffer->users = 0;
  }
  ++buffer->users;
  return 1;
}

void ReleaseBuffer(SharedBuffer* buffer) {
  // The null test comes first, so a release without a buffer leaves the count alone.
  if (!buffer->pixels || --buffer->users > 0) return;
  pfree(buffer->pixels);
  buffer->pixels = nullptr;
  buffer->users = 0;
}

int DrawOtherUniverse(uint32_t* buffer, const char* name) {
  const int32_t index = FindUniverse(name);
  // An unknown name gives a negative index, which must not reach the drawing array.
  if (index >= 0 && fxState.drawing[index]) return 0;
  DrawUniverse(buffer, name);  // reports a missing universe
  return index >= 0;
}
