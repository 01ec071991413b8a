#pragma once
// The 3D engine as the shell and the script engine see it.

#include <cstdint>

int Pd3dInit(int width, int height);  // 1 on success, 0 on failure ("Can't init pd3d!")
void Pd3dShutdown();

// The view interface used by the universes: projection factor, camera, and the
// depth buffer the engine tests and writes (one 16-bit value per pixel).
void SetProjectionFactor(float factor);
void BuildViewMatrix(float x, float y, float z, float a, float b, float c);
void SetDepthBuffer(uint16_t* depthBuffer);
uint16_t* CurrentDepthBuffer();
