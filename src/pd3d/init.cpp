/*
 * Brings the engine state in pd3dState up and takes it down again. Pd3dInit resets that state
 * before anything else, adds the standard texture first so that it lands in slot 0, and returns 0
 * at the first step that fails. Pd3dShutdown gives back the engine's own textures and depth
 * buffer, then lists and frees the slots that still hold pixels.
 */
#include <cstdio>

#include "core/escape.h"
#include "core/image.h"
#include "core/stackheap.h"
#include "pd3d/fixed_buffers.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"
#include "pd3d/viewport.h"

static constexpr int32_t RAMP_SIDE = 128;

// Slot 0: "standard.bmp", or a blue/green ramp when the file is missing or
// has sides the fillers cannot address.
static int SetupStandardTexture() {
  int32_t width = 0, height = 0;
  uint32_t* pixels = ReadBmp("standard.bmp", &width, &height);
  if (pixels && !(TextureSideValid(width) && TextureSideValid(height))) {
    std::printf("- texture 'standard.bmp' is %ix%i, sides must be powers of two from 4 to 4096!\n", width,
                height);
    pfree(pixels);
    pixels = nullptr;
  }
  if (!pixels) {
    width = height = RAMP_SIDE;
    pixels = static_cast<uint32_t*>(pmalloc(RAMP_SIDE * RAMP_SIDE * 4));
    if (!pixels) return 0;
    // Column times 2 fills the low byte and row times 512 the next one: i = 129 is column 1, row 1
    // and gives 2 + 512 = 0x202. At column and row 127 both bytes reach 254, so neither spills
    // over.
    for (int32_t i = 0; i < RAMP_SIDE * RAMP_SIDE; ++i)
      pixels[i] = static_cast<uint32_t>((i % RAMP_SIDE) * 2 + (i / RAMP_SIDE) * 512);
  }
  return AddPermanentSlot(pixels, width, height, "") == 0;
}

static int SetupZBuffer(int width, int height) {
  uint16_t* buffer = static_cast<uint16_t*>(pmalloc(width * height * 2));
  if (!buffer) return 0;
  if (reinterpret_cast<uintptr_t>(buffer) & 1) {
    std::printf("- zbuffer bad aligned!\n");
    return 0;
  }
  // Kept apart from the current depth buffer, which can be switched to another one: shutdown frees
  // this pointer.
  pd3dState.ownZBuffer = buffer;
  SetDepthBuffer(buffer);
  return 1;
}

// Start-up sets no floating-point mode and so needs no processor check:
// every float-to-integer conversion names its rounding (core/fixmath.h).
int Pd3dInit(int width, int height) {
  Pd3dStateReset();
  if (!SetupStandardTexture()) return 0;
  SetViewport(width, height);
  if (!SetupEnvTexture(width, height)) return 0;
  if (!SetupShadowTexture()) return 0;
  if (!SetupLensFlares(width)) return 0;
  if (!SetupZShadowMaps()) return 0;
  return SetupZBuffer(width, height);
}

static void ReportCachedTextures() {
  int remaining = 0;
  for (int32_t i = 0; i < pd3dState.textureCount; ++i)
    if (pd3dState.textures[i].pixels) ++remaining;
  if (remaining == 0) return;
  std::printf("- still textures in cache: {");
  for (int32_t i = 0; i < pd3dState.textureCount; ++i) {
    TextureSlot& slot = pd3dState.textures[i];
    if (!slot.pixels) continue;
    std::printf("%s[%i] ", Escaped(slot.name).text, slot.references);
    FreeTexture(i);
  }
  std::printf("}\n");
}

void Pd3dShutdown() {
  FreeFixedBuffers();
  // Slot 0 is the standard texture, so an index of 0 counts as not set up.
  if (pd3dState.textureCount > pd3dState.shadowTexture && pd3dState.shadowTexture > 0)
    FreeTexture(pd3dState.shadowTexture);
  if (pd3dState.textureCount > pd3dState.envTexture && pd3dState.envTexture > 0)
    FreeTexture(pd3dState.envTexture);
  if (pd3dState.textureCount > 0) FreeTexture(0);
  if (pd3dState.ownZBuffer) pfree(pd3dState.ownZBuffer);
  if (CurrentDepthBuffer() == pd3dState.ownZBuffer) SetDepthBuffer(nullptr);
  pd3dState.ownZBuffer = nullptr;
  // Comes last, so that the engine's own slots are freed before the leftovers are listed.
  ReportCachedTextures();
}
