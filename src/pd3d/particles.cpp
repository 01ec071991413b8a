// PARTICLE: a particle system born at a source, moved once per element step
// and drawn in pass 3 as additive points coloured by their remaining life.

#include "pd3d/object_kinds.h"

static ParticleSystem& SystemOf(pd3d_object& set, int32_t objectIndex) {
  return *static_cast<ParticleSystem*>(set.objects[objectIndex].data);
}

int SetUpParticles(pd3d_object& set, int32_t objectIndex) {
  InitParticles(SystemOf(set, objectIndex));
  return 1;
}

void StepParticleObject(pd3d_object& set, int32_t objectIndex, float time, bool tracksPlay) {
  if (tracksPlay)
    StepParticlesAt(set, objectIndex, time);
  else
    StepParticles(SystemOf(set, objectIndex));
}

void DrawParticleObject(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  DrawParticles(frame, SystemOf(set, objectIndex));
}

// Not built yet: the particles keep their zeroed state. Will give every
// particle its first state (reborn at the first step) and fill the colour
// ramp by the system's kind.
void InitParticles(ParticleSystem&) {}

// Not built yet. Will age every particle, respawn the dead at the source and
// move the living by their velocity.
void StepParticles(ParticleSystem&) {}

// Not built yet. Will step with the source and direction carried along by the
// key tracks of the object's hierarchy at time.
void StepParticlesAt(pd3d_object&, int32_t, float) {}

// Not built yet. Will add each living particle's ramp colour at its projected
// point where the z-buffer holds nothing nearer.
void DrawParticles(uint32_t*, ParticleSystem&) {}
