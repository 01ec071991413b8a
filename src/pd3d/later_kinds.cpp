#include "pd3d/later_kinds.h"

#include "pd3d/pd3d.h"
#include "pd3d/pipeline.h"

// Not built yet: particle systems keep their zeroed particles, bump maps get
// no buffers, and the lights, shadows, particles and bump maps draw nothing.
void InitParticles(ParticleSystem&) {}
int PrepareBump(pd3d_object&, BumpData&, int32_t) { return 1; }
void StepParticles(ParticleSystem&) {}
void StepParticlesAt(pd3d_object&, int32_t, float) {}
void SetSunWorldLight(const SunData&) {}
void BuildZShadow(pd3d_object&, int32_t) {}
void DrawLightMap(uint32_t*, pd3d_object&, int32_t, int32_t, const float*) {}
void DrawBump(uint32_t*, pd3d_object&, BumpData&) {}
void DrawZShadow(uint32_t*, pd3d_object&, int32_t) {}
void DrawParticles(uint32_t*, ParticleSystem&) {}
void DrawSunFlare(uint32_t*, SunData&) {}

// Not built yet: key-track animation; a set whose tracks play is drawn at
// its resting place.
void DrawSetAnimated(uint32_t* frame, pd3d_object& set, float, const float*) {
  TransformSet(&set);
  DrawSet(frame, &set);
}

// Not built yet: texture-space shadows are not cast; the face itself is
// drawn as it is when no caster reaches it.
void DrawShadowedFace(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  DrawTexturedFace(frame, mesh, mesh.faces[faceIndex].texture, faceIndex, mesh.faces[faceIndex].flags);
}
