// PARTICLE: a particle system born at a source, moved once per element step
// and drawn in pass 3 as additive crosses coloured by their remaining life.
//
// Kinds 0 to 8 are rows of a table: a birth rule, a motion and a colour ramp;
// the other kinds ("Green", "Blue", "Expl" and anything unknown) are inert:
// their particles keep their zeroed state and are never drawn.

#include "pd3d/particles.h"

#include <initializer_list>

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

constexpr int RAMP_SIZE = 256;

float R(int32_t n) { return static_cast<float>(RandomBelow(n)); }

struct Rgb {
  float red, green, blue;
};

// A value drawn at birth: R(100) / divisor + bias.
struct Draw {
  float divisor, bias;
};

// Birth: each position axis is the source's plus R(spread) - offset; the
// velocity is drawn per axis, or (alongDirection) one speed drawn before the
// position times the system's direction; then life = RandomBelow(lifeRange).
struct BirthRule {
  int32_t spread;
  float offset;
  bool alongDirection;
  Draw velocity[3];  // per axis; [0] is the speed when alongDirection
  int32_t lifeRange;
};

// Motion per step after the move: x and z are damped, plus jitter × (R(100) /
// 100 - 0.5) drawn afresh for each (none drawn when jitter is 0), and lift is
// added to y. Straight kinds keep their velocity.
struct MotionRule {
  bool straight;
  float damping, jitter, lift;
};

// One stretch of a ramp: count entries from start towards end, each channel
// growing by (end - start) / count after each entry, so that the last entry
// stops one step short of end.
struct RampSegment {
  int32_t count;
  Rgb start, end;
};

// The colour of each remaining life (0..255). A scaled ramp's entry i is
// top × i / 255 per channel, where a channel with a random range draws
// top + R(range) afresh for each entry (red before green); a segment ramp is
// its segments end to end; a kind with a ramp of its own fills it.
struct RampRule {
  Rgb top;
  int32_t randomRange[3];
  RampSegment segments[4];
  void (*fill)(uint32_t* ramp);
};

struct ParticleKind {
  BirthRule birth;
  MotionRule motion;
  RampRule ramp;
};

uint32_t Colour(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}

// Kind 3's blue flame: lives stay below 100, so the entries above are never read.
void FillFlameRamp(uint32_t* ramp) {
  for (int i = 60; i < 100; ++i) {
    const int32_t v = TruncToInt(200 - static_cast<float>(99 - i) / 40 * 100);
    ramp[i] = Colour(v, v, 255);
  }
  for (int i = 0; i < 60; ++i) {
    const float s = static_cast<float>(59 - i) / 70;
    ramp[i] = Colour(TruncToInt(130 * s + 100), TruncToInt(70 * s + 100), TruncToInt(255 - 200 * s));
  }
}

constexpr Draw SPREAD_1{100, -0.5f};      // -0.5 .. 0.49
constexpr Draw SPREAD_005{1000, -0.05f};  // -0.05 .. 0.049
constexpr MotionRule STRAIGHT{.straight = true, .damping = 1, .jitter = 0, .lift = 0};

// Kinds 0 to 8; the others ("Green", "Blue", "Expl" and anything unknown) are inert.
constexpr ParticleKind PARTICLE_KINDS[] = {
    {.birth = {.spread = 10,
               .offset = 0,
               .alongDirection = false,
               .velocity = {SPREAD_1, SPREAD_1, SPREAD_1},
               .lifeRange = 250},
     .motion = {.straight = false, .damping = 0.9f, .jitter = 0.3f, .lift = -0.01f},
     .ramp = {.top = {250, 250, 170}, .randomRange = {}, .segments = {}, .fill = nullptr}},
    {.birth =
         {.spread = 4, .offset = 0, .alongDirection = true, .velocity = {{20, 2}, {}, {}}, .lifeRange = 200},
     .motion = {.straight = false, .damping = 0.98f, .jitter = 0, .lift = -0.06f},
     .ramp = {.top = {200, 200, 240}, .randomRange = {30, 30, 0}, .segments = {}, .fill = nullptr}},
    {.birth = {.spread = 10,
               .offset = 0,
               .alongDirection = false,
               .velocity = {SPREAD_1, {50, 1}, SPREAD_1},
               .lifeRange = 200},
     .motion = {.straight = false, .damping = 0.96f, .jitter = 0.2f, .lift = -0.01f},
     .ramp = {.top = {220, 120, 50}, .randomRange = {}, .segments = {}, .fill = nullptr}},
    {.birth = {.spread = 5,
               .offset = 0,
               .alongDirection = false,
               .velocity = {SPREAD_005, {300, 0.1f}, SPREAD_005},
               .lifeRange = 100},
     .motion = {.straight = false, .damping = 0.99f, .jitter = 0, .lift = 0.001f},
     .ramp = {.top = {}, .randomRange = {}, .segments = {}, .fill = FillFlameRamp}},
    {.birth = {.spread = 5,
               .offset = 0,
               .alongDirection = false,
               .velocity = {SPREAD_005, SPREAD_005, SPREAD_005},
               .lifeRange = 255},
     .motion = STRAIGHT,
     .ramp = {.top = {},
              .randomRange = {},
              .segments = {{64, {255, 0, 0}, {0, 255, 0}},
                           {64, {0, 255, 0}, {0, 0, 255}},
                           {64, {0, 0, 255}, {255, 0, 255}},
                           {64, {255, 0, 255}, {0, 255, 0}}},
              .fill = nullptr}},
    {.birth = {.spread = 10,
               .offset = 5,
               .alongDirection = false,
               .velocity = {SPREAD_005, {1000, -0.1f}, SPREAD_005},
               .lifeRange = 255},
     .motion = STRAIGHT,
     .ramp = {.top = {},
              .randomRange = {},
              .segments = {{RAMP_SIZE, {0, 0, 0}, {255, 64, 64}}},
              .fill = nullptr}},
    {.birth = {.spread = 10,
               .offset = 5,
               .alongDirection = false,
               .velocity = {SPREAD_005, {1000, -0.1f}, SPREAD_005},
               .lifeRange = 255},
     .motion = STRAIGHT,
     .ramp = {.top = {},
              .randomRange = {},
              .segments = {{RAMP_SIZE, {0, 0, 0}, {64, 255, 64}}},
              .fill = nullptr}},
    {.birth = {.spread = 10,
               .offset = 5,
               .alongDirection = false,
               .velocity = {SPREAD_005, {1000, -0.1f}, SPREAD_005},
               .lifeRange = 255},
     .motion = STRAIGHT,
     .ramp = {.top = {},
              .randomRange = {},
              .segments = {{RAMP_SIZE, {0, 0, 0}, {64, 64, 255}}},
              .fill = nullptr}},
    {.birth = {.spread = 10,
               .offset = 5,
               .alongDirection = false,
               .velocity = {SPREAD_1, {100, 0}, SPREAD_1},
               .lifeRange = 255},
     .motion = STRAIGHT,
     .ramp = {.top = {},
              .randomRange = {},
              .segments = {{RAMP_SIZE, {64, 0, 0}, {255, 208, 64}}},
              .fill = nullptr}},
};
constexpr int32_t LIVING_KINDS = 9;
static_assert(sizeof PARTICLE_KINDS / sizeof PARTICLE_KINDS[0] == LIVING_KINDS, "kinds 0 to 8 live");

const ParticleKind* KindOf(int32_t kind) {
  return kind >= 0 && kind < LIVING_KINDS ? &PARTICLE_KINDS[kind] : nullptr;
}

float DrawValue(const Draw& d) { return R(100) / d.divisor + d.bias; }

void SpawnParticle(const BirthRule& rule, ParticleSystem& system, Particle& p) {
  const float speed = rule.alongDirection ? DrawValue(rule.velocity[0]) : 0.0f;
  for (int c = 0; c < 3; ++c) p.position[c] = system.source[c] + (R(rule.spread) - rule.offset);
  for (int c = 0; c < 3; ++c)
    p.velocity[c] = rule.alongDirection ? speed * system.direction[c] : DrawValue(rule.velocity[c]);
  p.life = RandomBelow(rule.lifeRange);
}

void FillSegment(uint32_t* ramp, const RampSegment& segment) {
  const auto count = static_cast<float>(segment.count);
  const Rgb step{(segment.end.red - segment.start.red) / count,
                 (segment.end.green - segment.start.green) / count,
                 (segment.end.blue - segment.start.blue) / count};
  Rgb at = segment.start;
  for (int k = 0; k < segment.count; ++k) {
    ramp[k] = Colour(TruncToInt(at.red), TruncToInt(at.green), TruncToInt(at.blue));
    at.red += step.red;
    at.green += step.green;
    at.blue += step.blue;
  }
}

void FillColourRamp(const RampRule& rule, uint32_t* ramp) {
  if (rule.fill) {
    rule.fill(ramp);
    return;
  }
  if (rule.segments[0].count > 0) {
    for (const RampSegment& segment : rule.segments) {
      if (segment.count == 0) break;
      FillSegment(ramp, segment);
      ramp += segment.count;
    }
    return;
  }
  const float top[3] = {rule.top.red, rule.top.green, rule.top.blue};
  for (int i = 0; i < RAMP_SIZE; ++i) {
    int32_t channel[3];
    for (int c = 0; c < 3; ++c) {
      const float t = rule.randomRange[c] > 0 ? top[c] + R(rule.randomRange[c]) : top[c];
      channel[c] = TruncToInt(t * (static_cast<float>(i) / 255.0f));
    }
    ramp[i] = Colour(channel[0], channel[1], channel[2]);
  }
}

// r = R(100)/100 - 0.5, drawn afresh at each use.
float Jitter() { return R(100) / 100 - 0.5f; }

void ChangeVelocity(const MotionRule& rule, float* v) {
  if (rule.straight) return;
  for (int c : {0, 2})
    v[c] = rule.jitter != 0 ? v[c] * rule.damping + Jitter() * rule.jitter : v[c] * rule.damping;
  v[1] += rule.lift;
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
  const ParticleKind* kind = KindOf(system.kind);
  if (!kind) return;
  for (int32_t i = 0; i < system.count; ++i) {
    SpawnParticle(kind->birth, system, system.particles[i]);
    system.particles[i].life = 0;
  }
  FillColourRamp(kind->ramp, system.colourRamp);
}

void StepParticles(ParticleSystem& system) {
  const ParticleKind* kind = KindOf(system.kind);
  if (!kind) return;
  for (int32_t i = 0; i < system.count; ++i) {
    Particle& p = system.particles[i];
    if (--p.life <= 0) {
      SpawnParticle(kind->birth, system, p);
      continue;
    }
    for (int c = 0; c < 3; ++c) p.position[c] += p.velocity[c];
    ChangeVelocity(kind->motion, p.velocity);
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
  if (!KindOf(system.kind)) return;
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
