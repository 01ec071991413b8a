#pragma once
// PARTICLE objects: particle systems born at a source, stepped and drawn.

#include <cstdint>

#include "pd3d/records.h"

int SetUpParticles(pd3d_object& set, int32_t objectIndex);
void StepParticleObject(pd3d_object& set, int32_t objectIndex, float time, bool tracksPlay);
void DrawParticleObject(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
void InitParticles(ParticleSystem& system);
void StepParticles(ParticleSystem& system);
void StepParticlesAt(pd3d_object& set, int32_t objectIndex, float time);
void DrawParticles(uint32_t* frame, ParticleSystem& system);
