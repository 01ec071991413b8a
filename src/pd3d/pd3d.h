#pragma once
// The 3D engine as the shell and the script engine see it.

#include <cstdint>

#include "pd3d/records.h"

int Pd3dInit(int width, int height);  // 1 on success, 0 on failure ("Can't init pd3d!")
void Pd3dShutdown();

// The view interface used by the universes: projection factor, camera, and the
// depth buffer the engine tests and writes (one 16-bit value per pixel).
void SetProjectionFactor(float factor);
void BuildViewMatrix(float x, float y, float z, float a, float b, float c);
void SetDepthBuffer(uint16_t* depthBuffer);
uint16_t* CurrentDepthBuffer();

// Object sets (P3D files).
int ReadP3dFile(pd3d_object* set, const char* fileName);  // 1 when the whole file was read, else 0
int FreeSet(pd3d_object* set);                            // 1, or 0 on a corrupt table
void TransformSet(pd3d_object* set);                      // after BuildViewMatrix, before DrawSet
void DrawSet(uint32_t* frame, pd3d_object* set);          // tests and writes the current depth buffer
// The hierarchical draw of a set whose key tracks play, at time, from the
// universe's camera (x, y, z, a, b, c): the counterpart of TransformSet and DrawSet.
void DrawSetAnimated(uint32_t* frame, pd3d_object& set, float time, const float* camera);
// The P3D element step: the objects that move between frames (particles) take
// one step; tracksPlay when the element has key tracks, which play at time.
void StepSet(pd3d_object* set, float time, bool tracksPlay);

// The engine's pseudo-random integers: 0 .. n-1 from a 15-bit generator that
// starts from the same seed on every run.
int32_t RandomBelow(int32_t n);
