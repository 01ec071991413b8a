// PARTICLE: a particle system born at a source, moved once per element step
// and drawn in pass 3 as additive crosses coloured by their remaining life.
//
// Kinds 0 to 8 have a birth rule, a motion and a colour ramp; the other kinds
// ("Green", "Blue", "Expl" and anything unknown) are inert: their particles
// keep their zeroed state and are never drawn.

#include "core/fixmath.h"
#include "core/pixels.h"
#include "pd3d/blit.h"
#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/random.h"
#include "pd3d/transform_chain.h"
#include "raster/raster.h"

namespace {

constexpr int32_t LAST_LIVING_KIND = 8;
constexpr int RAMP_SIZE = 256;

bool KindLives(int32_t kind) { return kind >= 0 && kind <= LAST_LIVING_KIND; }

float R(int32_t n) { return static_cast<float>(RandomBelow(n)); }

// The source plus one draw per axis of R(spread), less offset.
void BirthPosition(Particle& p, const float* source, int32_t spread, float offset) {
  for (int c = 0; c < 3; ++c) p.position[c] = source[c] + (R(spread) - offset);
}

void SpawnParticle(ParticleSystem& system, Particle& p) {
  const float* source = system.source;
  float* v = p.velocity;
  switch (system.kind) {
    case 0:
      BirthPosition(p, source, 10, 0);
      for (int c = 0; c < 3; ++c) v[c] = R(100) / 100 - 0.5f;
      p.life = RandomBelow(250);
      break;
    case 1: {
      const float s = R(100) / 20 + 2;
      BirthPosition(p, source, 4, 0);
      for (int c = 0; c < 3; ++c) v[c] = s * system.direction[c];
      p.life = RandomBelow(200);
      break;
    }
    case 2:
      BirthPosition(p, source, 10, 0);
      v[0] = R(100) / 100 - 0.5f;
      v[1] = R(100) / 50 + 1;
      v[2] = R(100) / 100 - 0.5f;
      p.life = RandomBelow(200);
      break;
    case 3:
      BirthPosition(p, source, 5, 0);
      v[0] = R(100) / 1000 - 0.05f;
      v[1] = R(100) / 300 + 0.1f;
      v[2] = R(100) / 1000 - 0.05f;
      p.life = RandomBelow(100);
      break;
    case 4:
      BirthPosition(p, source, 5, 0);
      for (int c = 0; c < 3; ++c) v[c] = R(100) / 1000 - 0.05f;
      p.life = RandomBelow(255);
      break;
    case 5:
    case 6:
    case 7:
      BirthPosition(p, source, 10, 5);
      v[0] = R(100) / 1000 - 0.05f;
      v[1] = R(100) / 1000 - 0.1f;
      v[2] = R(100) / 1000 - 0.05f;
      p.life = RandomBelow(255);
      break;
    case 8:
      BirthPosition(p, source, 10, 5);
      v[0] = R(100) / 100 - 0.5f;
      v[1] = R(100) / 100;
      v[2] = R(100) / 100 - 0.5f;
      p.life = RandomBelow(255);
      break;
    default:
      break;
  }
}

uint32_t Colour(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}

struct Rgb {
  float red, green, blue;
};

// count entries from start towards end: each channel grows by (end - start)
// / count after each entry, so the last entry stops one step short of end.
void FillRamp(uint32_t* ramp, int count, Rgb start, Rgb end) {
  const Rgb step{(end.red - start.red) / static_cast<float>(count),
                 (end.green - start.green) / static_cast<float>(count),
                 (end.blue - start.blue) / static_cast<float>(count)};
  Rgb at = start;
  for (int k = 0; k < count; ++k) {
    ramp[k] = Colour(TruncToInt(at.red), TruncToInt(at.green), TruncToInt(at.blue));
    at.red += step.red;
    at.green += step.green;
    at.blue += step.blue;
  }
}

void FillColourRamp(ParticleSystem& system) {
  uint32_t* ramp = system.colourRamp;
  auto scaled = [](float channel, int i) { return TruncToInt(channel * (static_cast<float>(i) / 255.0f)); };
  switch (system.kind) {
    case 0:
      for (int i = 0; i < RAMP_SIZE; ++i) ramp[i] = Colour(scaled(250, i), scaled(250, i), scaled(170, i));
      break;
    case 1:
      for (int i = 0; i < RAMP_SIZE; ++i) {
        const int32_t red = scaled(200 + R(30), i);
        const int32_t green = scaled(200 + R(30), i);
        ramp[i] = Colour(red, green, scaled(240, i));
      }
      break;
    case 2:
      for (int i = 0; i < RAMP_SIZE; ++i) ramp[i] = Colour(scaled(220, i), scaled(120, i), scaled(50, i));
      break;
    case 3:
      // Kind-3 lives stay below 100: the entries above are never read.
      for (int i = 60; i < 100; ++i) {
        const int32_t v = TruncToInt(200 - static_cast<float>(99 - i) / 40 * 100);
        ramp[i] = Colour(v, v, 255);
      }
      for (int i = 0; i < 60; ++i) {
        const float s = static_cast<float>(59 - i) / 70;
        ramp[i] = Colour(TruncToInt(130 * s + 100), TruncToInt(70 * s + 100), TruncToInt(255 - 200 * s));
      }
      break;
    case 4:
      FillRamp(ramp, 64, {255, 0, 0}, {0, 255, 0});
      FillRamp(ramp + 64, 64, {0, 255, 0}, {0, 0, 255});
      FillRamp(ramp + 128, 64, {0, 0, 255}, {255, 0, 255});
      FillRamp(ramp + 192, 64, {255, 0, 255}, {0, 255, 0});
      break;
    case 5:
      FillRamp(ramp, RAMP_SIZE, {0, 0, 0}, {255, 64, 64});
      break;
    case 6:
      FillRamp(ramp, RAMP_SIZE, {0, 0, 0}, {64, 255, 64});
      break;
    case 7:
      FillRamp(ramp, RAMP_SIZE, {0, 0, 0}, {64, 64, 255});
      break;
    case 8:
      FillRamp(ramp, RAMP_SIZE, {64, 0, 0}, {255, 208, 64});
      break;
    default:
      break;
  }
}

// r = R(100)/100 - 0.5, drawn afresh at each use.
float Jitter() { return R(100) / 100 - 0.5f; }

void ChangeVelocity(int32_t kind, float* v) {
  switch (kind) {
    case 0:
      v[0] = v[0] * 0.9f + Jitter() * 0.3f;
      v[2] = v[2] * 0.9f + Jitter() * 0.3f;
      v[1] -= 0.01f;
      break;
    case 1:
      v[0] *= 0.98f;
      v[2] *= 0.98f;
      v[1] -= 0.06f;
      break;
    case 2:
      v[0] = v[0] * 0.96f + Jitter() * 0.2f;
      v[2] = v[2] * 0.96f + Jitter() * 0.2f;
      v[1] -= 0.01f;
      break;
    case 3:
      v[0] *= 0.99f;
      v[2] *= 0.99f;
      v[1] += 0.001f;
      break;
    default:  // 4 to 8: straight lines
      break;
  }
}

// Each colour byte of add saturating into the pixel; the top byte becomes 0.
void AddToPixel(uint32_t& pixel, uint32_t add) { pixel = AddSatRGB(pixel, add) & PIXEL_RGB_MASK; }

ParticleSystem& SystemOf(pd3d_object& set, int32_t objectIndex) {
  return *static_cast<ParticleSystem*>(set.objects[objectIndex].data);
}

}  // namespace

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

// Every particle gets a state and life 0, so each is reborn, without moving,
// at the first step.
void InitParticles(ParticleSystem& system) {
  if (!KindLives(system.kind)) return;
  for (int32_t i = 0; i < system.count; ++i) {
    SpawnParticle(system, system.particles[i]);
    system.particles[i].life = 0;
  }
  FillColourRamp(system);
}

void StepParticles(ParticleSystem& system) {
  if (!KindLives(system.kind)) return;
  for (int32_t i = 0; i < system.count; ++i) {
    Particle& p = system.particles[i];
    if (--p.life <= 0) {
      SpawnParticle(system, p);
      continue;
    }
    for (int c = 0; c < 3; ++c) p.position[c] += p.velocity[c];
    ChangeVelocity(system.kind, p.velocity);
  }
}

// Particles born in this step start from the source moved by the object's
// chain at time; those alive keep their set-space positions.
void StepParticlesAt(pd3d_object& set, int32_t objectIndex, float time) {
  ParticleSystem& system = SystemOf(set, objectIndex);
  if (set.objects[RootObject(set, objectIndex)].keyCount <= 0) {
    StepParticles(system);
    return;
  }
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  ApplyObjectChain(set, objectIndex, time);
  float source[3], direction[3];
  for (int c = 0; c < 3; ++c) {
    source[c] = system.source[c];
    direction[c] = system.direction[c];
  }
  // Both as points, translation included: that is how the direction moves too.
  TransformPoint(system.source, source);
  TransformPoint(system.direction, direction);
  StepParticles(system);
  for (int c = 0; c < 3; ++c) {
    system.source[c] = source[c];
    system.direction[c] = direction[c];
  }
}

// A cross of five pixels per particle in front of the near plane and not
// behind what the z-buffer holds; particles never write the z-buffer, so they
// never hide each other.
void DrawParticles(uint32_t* frame, ParticleSystem& system) {
  if (!KindLives(system.kind)) return;
  const int32_t width = raster.target.rasterWidth, height = raster.target.rasterHeight;
  const uint16_t* depth = reinterpret_cast<const uint16_t*>(raster.target.zBuffer);
  const float factor = raster.projectionFactor;
  for (int32_t i = 0; i < system.count; ++i) {
    const Particle& p = system.particles[i];
    float c[3];
    TransformPoint(c, p.position);
    if (!(c[2] > NEAR_Z)) continue;
    const int32_t sx = TruncToInt(c[0] * factor / c[2] + static_cast<float>(width / 2));
    const int32_t sy = TruncToInt(-c[1] * factor / c[2] + static_cast<float>(height / 2));
    if (sx < 2 || sx > width - 2 || sy < 2 || sy > height - 2) continue;
    const uint32_t d = static_cast<uint32_t>(TruncToInt(4194304.0f / c[2])) >> 4;
    if (depth[sy * width + sx] >= d) continue;
    if (p.life < 0 || p.life >= RAMP_SIZE) continue;
    const uint32_t centre = system.colourRamp[p.life];
    const uint32_t edge = system.colourRamp[p.life > 50 ? p.life - 50 : 0];
    uint32_t* row = frame + (sy - 1) * width + sx;
    AddToPixel(row[0], centre);
    AddToPixel(row[-1], edge);
    AddToPixel(row[1], edge);
    AddToPixel(row[-width], edge);
    AddToPixel(row[width], edge);
  }
}
