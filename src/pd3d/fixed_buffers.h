#pragma once
// The engine's fixed buffers made at start-up: lens-flare elements, the
// screen-reflection texture "$env$" with its look-up table, the shadow
// texture "$shadow$" and the z-shadow maps. Each set-up returns 1 or 0.

#include <cstdint>

int SetupLensFlares(int width);
int SetupEnvTexture(int width, int height);
int SetupShadowTexture();
int SetupZShadowMaps();
void FreeFixedBuffers();

// Copies the frame as drawn so far into "$env$" through the look-up table.
void RebuildEnvTexture(uint32_t* frame);  // also blackens frame pixel 0
