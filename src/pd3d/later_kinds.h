#pragma once
// Where the object kinds and face flags of the lights, shadows, particles and
// bump maps join the loader and the frame pipeline. Until their work lands
// these set nothing up and draw nothing (see docs/design.md, "3D engine"):
// a set that holds such objects loads, and its models are drawn as usual.

#include <cstdint>

#include "pd3d/records.h"

void InitParticles(ParticleSystem& system);
int PrepareBump(pd3d_object& set, BumpData& bump, int32_t heightMapTexture);  // 1, or 0 on failure

void StepParticles(ParticleSystem& system);                                  // P3D element step
void StepParticlesAt(pd3d_object& set, int32_t objectIndex, float time);      // P3D element step, animated
// The hierarchical draw of a set whose key tracks play, at time, from the camera.
void DrawSetAnimated(uint32_t* frame, pd3d_object& set, float time, const float* camera);

void SetSunWorldLight(const SunData& sun);                  // TransformSet, light modes 1 and 2
void BuildZShadow(pd3d_object& set, int32_t objectIndex);   // TransformSet
void DrawLightMap(uint32_t* frame, pd3d_object& set, int32_t lightIndex, int32_t target,
                  const float* lightPosition);              // pass 1, SHADOW and SHADOW LINK
void DrawBump(uint32_t* frame, pd3d_object& set, BumpData& bump);      // pass 1
void DrawZShadow(uint32_t* frame, pd3d_object& set, int32_t objectIndex);  // pass 2
void DrawParticles(uint32_t* frame, ParticleSystem& system);           // pass 3
void DrawSunFlare(uint32_t* frame, SunData& sun);                      // pass 4
// A bit-4 face: texture-space shadows from the SUN, then the face itself.
void DrawShadowedFace(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex);
