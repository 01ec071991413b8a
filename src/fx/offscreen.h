#pragma once
// What the composition effects share: off-screen frame buffers and drawing
// another universe into one.

#include <cstdint>

// An off-screen frame buffer (frame size, from the StackHeap, never cleared)
// shared by the instances of one effect type: taken by the first instance,
// freed when the last one lets go.
struct SharedBuffer {
  uint32_t* pixels;
  int32_t users;
};

// 1, or 0 when no buffer could be allocated (the caller reports).
int AcquireBuffer(SharedBuffer* buffer);
void ReleaseBuffer(SharedBuffer* buffer);

// A frame-size buffer of its own (null on failure).
uint32_t* AllocateFrameBuffer();
// Pixels of one frame (the 3D engine's frame size).
int32_t FramePixels();

// Draws the named universe into buffer, unless an effect of that universe is
// drawing right now (the universe is already being drawn): then the buffer is
// left as it is, which ends a render cycle instead of recursing. 1 when drawn.
int DrawOtherUniverse(uint32_t* buffer, const char* name);
