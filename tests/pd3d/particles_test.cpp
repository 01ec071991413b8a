// Particle systems: birth, motion, colour ramps and the additive cross drawn
// behind the depth buffer.

#include <cmath>
#include <vector>

#include "pd3d/matrix.h"
#include "pd3d/particles.h"
#include "pd3d/transform_chain.h"
#include "pd3d_fixture.h"

namespace {

// The projection centre is at column 160, row 120; XAt and YAt reckon from it.
constexpr int WIDTH = 320, HEIGHT = 240;

// Most tests skip the loader: Make sets up a system over the fixture's own particle vector,
// InitParticles or the test itself fills the colour ramp, and StepParticles or DrawParticles is
// then called directly. Tests of loaded sets use Load, StepSet and FreeSet instead.
class ParticlesTest : public Pd3dFixture {
 protected:
  std::vector<Particle> particles;
  ParticleSystem system{};
  std::vector<uint32_t> frame = std::vector<uint32_t>(WIDTH * HEIGHT, 0);

  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine(WIDTH, HEIGHT);
    // With the camera at the origin and not turned, the coordinates given to Place are
    // camera-space ones.
    BuildViewMatrix(0, 0, 0, 0, 0, 0);
  }

  // The engine is shut down before the base fixture is taken down, the reverse of the order in
  // SetUp.
  void TearDown() override {
    Pd3dShutdown();
    Pd3dFixture::TearDown();
  }

  // Everything from an earlier call is reset, including direction and colour ramp, so tests set
  // those afterwards. The pointer is stored after assign, which may move the vector's memory;
  // system does not own the particles.
  void Make(int32_t kind, int32_t count, float sx = 0, float sy = 0, float sz = 0) {
    particles.assign(static_cast<size_t>(count), Particle{});
    system = ParticleSystem{};
    system.kind = kind;
    system.count = count;
    system.source[0] = sx;
    system.source[1] = sy;
    system.source[2] = sz;
    system.particles = particles.data();
  }

  // One particle of the system at camera-space (x, y, z) with a life; the
  // ramp holds colour for every entry unless told otherwise.
  void Place(int i, float x, float y, float z, int32_t life) {
    particles[static_cast<size_t>(i)] = Particle{{x, y, z}, {0, 0, 0}, life};
  }

  // Camera-space x, y at depth z that project to pixel column sx, row sy.
  static float XAt(int sx, float z) { return (static_cast<float>(sx - WIDTH / 2) + 0.5f) * z / (WIDTH / 2); }
  // Rows count downwards while y points up, hence the minus. The half pixel aims at the pixel's
  // middle, so rounding cannot slip into a neighbour. Both axes scale by WIDTH / 2: row 50 at
  // depth 30 gives 69.5 * 30 / 160 = 13.03.
  static float YAt(int sy, float z) {
    return -(static_cast<float>(sy - HEIGHT / 2) + 0.5f) * z / (WIDTH / 2);
  }

  uint32_t& Pixel(int x, int y) { return frame[static_cast<size_t>(y) * WIDTH + x]; }
  uint16_t& Depth(int x, int y) { return CurrentDepthBuffer()[y * WIDTH + x]; }

  // The count is of pixels that are not 0, so it holds only for a frame that was cleared to 0
  // before drawing.
  int ChangedPixels() const {
    int n = 0;
    for (uint32_t p : frame) n += p != 0;
    return n;
  }
};

TEST_F(ParticlesTest, LoadedParticlesHaveLifeZeroAndAreRebornWithoutMovingAtTheFirstStep) {
  pd3d_object set{};
  P3dOutObject o;
  o.kind = KIND_PARTICLE;
  o.mode = 0;
  o.strength = 200;
  o.vectorA[0] = 3;
  o.vectorA[1] = -4;
  o.vectorA[2] = 40;
  ASSERT_EQ(Load(set, FileOf({o})), 1);
  ParticleSystem& s = *static_cast<ParticleSystem*>(set.objects[0].data);
  for (int32_t i = 0; i < s.count; ++i) ASSERT_EQ(s.particles[i].life, 0) << i;

  // Kind 0's ramp entry 0 is black: drawn now, the particles add nothing.
  ClearZBuffer();
  DrawParticles(frame.data(), s);
  EXPECT_EQ(ChangedPixels(), 0);

  // A life of 0 means due for rebirth, so this first step gives each particle a new place,
  // velocity and life.
  StepSet(&set, 0, false);
  for (int32_t i = 0; i < s.count; ++i) {
    const Particle& p = s.particles[i];
    ASSERT_GE(p.life, 0);
    ASSERT_LT(p.life, 250);
    // Born at the source plus whole offsets 0 .. 9: no velocity was added yet.
    for (int c = 0; c < 3; ++c) {
      // The source has whole coordinates, so the subtraction is exact and a fraction could only
      // come from a velocity already added.
      const float offset = p.position[c] - s.source[c];
      ASSERT_EQ(offset, std::floor(offset)) << i;
      ASSERT_GE(offset, 0);
      ASSERT_LE(offset, 9);
      ASSERT_GE(p.velocity[c], -0.5f);
      ASSERT_LT(p.velocity[c], 0.5f);
    }
  }
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(ParticlesTest, ColourRampsAtAFewAges) {
  // Kind 0 scales (250, 250, 170) by entry / 255: entry 51 is a fifth, giving 50, 50, 34 or
  // 0x323222. Kind 4 blends over 64 entries: 32 is halfway from red to green, 0x7F7F00, and at 63
  // the red left is 255 / 64, cut to 3.
  const struct {
    int32_t kind;
    int entry;
    uint32_t colour;  // 0xRRGGBB
  } cases[] = {
      {0, 0, 0x000000},
      {0, 51, 0x323222},
      {0, 255, 0xFAFAAA},
      {2, 255, 0xDC7832},
      {2, 0, 0},
      {3, 99, 0xC8C8FF},
      {3, 60, 0x6666FF},
      {3, 59, 0x6464FF},
      {3, 24, 0xA5879B},
      // Four ramps of 64 entries; each starts at its colour and stops one step short of the next.
      {4, 0, 0xFF0000},
      {4, 32, 0x7F7F00},
      {4, 63, 0x03FB00},
      {4, 64, 0x00FF00},
      {4, 128, 0x0000FF},
      {4, 192, 0xFF00FF},
      {4, 255, 0x03FB03},
      {5, 0, 0x000000},
      {5, 128, 0x7F2020},
      {5, 255, 0xFE3F3F},
      {6, 255, 0x3FFE3F},
      {7, 255, 0x3F3FFE},
      {8, 0, 0x400000},
      {8, 128, 0x9F6820},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " entry " << c.entry);
    // Make clears the ramp and InitParticles builds it from the kind, so they must run in this
    // order.
    Make(c.kind, 1);
    InitParticles(system);
    EXPECT_EQ(system.colourRamp[c.entry], c.colour);
  }
}

// Red and green are random, so they are held to a range: at entry i each lies between 200 and 229
// times i / 255. Blue is fixed at 240 times i / 255.
TEST_F(ParticlesTest, KindOneRampDrawsTwoShadesPerEntry) {
  Make(1, 1);
  InitParticles(system);
  bool varied = false;
  for (int i = 0; i < 256; ++i) {
    const float t = static_cast<float>(i) / 255.0f;
    const uint32_t c = system.colourRamp[i];
    const int red = static_cast<int>(c >> 16 & 0xFF), green = static_cast<int>(c >> 8 & 0xFF);
    ASSERT_GE(red, static_cast<int>(200 * t)) << i;
    ASSERT_LE(red, static_cast<int>(229 * t)) << i;
    ASSERT_GE(green, static_cast<int>(200 * t)) << i;
    ASSERT_LE(green, static_cast<int>(229 * t)) << i;
    ASSERT_EQ(static_cast<int>(c & 0xFF), static_cast<int>(240 * t)) << i;
    // One entry where red and green differ is enough to show that they are not one shared draw.
    varied = varied || red != green;
  }
  EXPECT_TRUE(varied);
}

TEST_F(ParticlesTest, KindOneWithoutDirectionStartsAtRestAndFalls) {
  // Make leaves the direction at zero, which is what makes this kind start at rest.
  Make(1, 50, 10, 20, 30);
  InitParticles(system);
  StepParticles(system);
  for (const Particle& p : particles) {
    for (int c = 0; c < 3; ++c) {
      const float offset = p.position[c] - system.source[c];
      ASSERT_TRUE(offset == 0 || offset == 1 || offset == 2 || offset == 3) << offset;
      ASSERT_EQ(p.velocity[c], 0.0f);
    }
  }
  // Particles that live on fall ever faster; x and z stay at rest.
  const std::vector<Particle> born = particles;
  for (int step = 1; step <= 3; ++step) {
    StepParticles(system);
    for (size_t i = 0; i < particles.size(); ++i) {
      // A particle whose life has run out by this step may have been reborn, so its birth record
      // no longer applies.
      if (born[i].life <= step) continue;
      EXPECT_NEAR(particles[i].velocity[1], -0.06f * static_cast<float>(step), 1e-6);
      EXPECT_EQ(particles[i].velocity[0], 0.0f);
      EXPECT_EQ(particles[i].position[0], born[i].position[0]);
    }
  }
  const size_t i = 0;
  if (born[i].life > 3) {
    // Position moves before gravity changes the velocity: the three steps add 0, -0.06 and -0.12,
    // together -0.18. The other order would give -0.36.
    EXPECT_NEAR(particles[i].position[1], born[i].position[1] - 0.18f, 1e-5);
  }
}

TEST_F(ParticlesTest, KindFourMovesInStraightLines) {
  Make(4, 40);
  InitParticles(system);
  StepParticles(system);
  const std::vector<Particle> born = particles;
  for (int step = 1; step <= 20; ++step) StepParticles(system);
  int checked = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    if (born[i].life <= 20) continue;
    ++checked;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(particles[i].velocity[c], born[i].velocity[c]);
      // Twenty additions gather rounding error, so the position gets a tolerance, while the
      // untouched velocity must match exactly.
      EXPECT_NEAR(particles[i].position[c], born[i].position[c] + 20 * born[i].velocity[c], 1e-4);
    }
  }
  // Makes sure that the loop did not skip so many short-lived particles that it proved little.
  EXPECT_GT(checked, 20);
}

TEST_F(ParticlesTest, EachKindIsBornByItsRule) {
  struct Range {
    float low, high;
  };
  // Offsets are whole numbers with both ends included. Kind 1 scales its direction by a factor
  // from 2 to 6.95, so 0.5 gives 1 to 3.475, 1 gives 2 to 6.95, and 0 stays 0.
  const struct {
    int32_t kind;
    Range offset;       // whole units from the source on each axis
    Range velocity[3];  // with direction (0.5, 1, 0) for kind 1
    int32_t lives;      // life below this
  } cases[] = {
      {0, {0, 9}, {{-0.5f, 0.49f}, {-0.5f, 0.49f}, {-0.5f, 0.49f}}, 250},
      {1, {0, 3}, {{1, 3.475f}, {2, 6.95f}, {0, 0}}, 200},
      {2, {0, 9}, {{-0.5f, 0.49f}, {1, 2.98f}, {-0.5f, 0.49f}}, 200},
      {3, {0, 4}, {{-0.05f, 0.049f}, {0.1f, 0.43f}, {-0.05f, 0.049f}}, 100},
      {4, {0, 4}, {{-0.05f, 0.049f}, {-0.05f, 0.049f}, {-0.05f, 0.049f}}, 255},
      {5, {-5, 4}, {{-0.05f, 0.049f}, {-0.1f, -0.001f}, {-0.05f, 0.049f}}, 255},
      {7, {-5, 4}, {{-0.05f, 0.049f}, {-0.1f, -0.001f}, {-0.05f, 0.049f}}, 255},
      {8, {-5, 4}, {{-0.5f, 0.49f}, {0, 0.99f}, {-0.5f, 0.49f}}, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The three source coordinates differ, so mixed-up axes would show, and they are whole, so the
    // offsets stay exact.
    Make(c.kind, 300, 7, -3, 11);
    system.direction[0] = 0.5f;
    system.direction[1] = 1;
    InitParticles(system);
    StepParticles(system);
    // The range starts inside out, so the first offset sets both ends.
    Range seen{1e9f, -1e9f};
    int32_t longest = 0;
    for (const Particle& p : particles) {
      for (int k = 0; k < 3; ++k) {
        const float offset = p.position[k] - system.source[k];
        ASSERT_EQ(offset, std::floor(offset));
        seen.low = std::min(seen.low, offset);
        seen.high = std::max(seen.high, offset);
        ASSERT_GE(p.velocity[k], c.velocity[k].low - 1e-6f) << k;
        ASSERT_LE(p.velocity[k], c.velocity[k].high + 1e-6f) << k;
      }
      ASSERT_GE(p.life, 0);
      longest = std::max(longest, p.life);
    }
    // 900 draws reach both ends of the spread; lives come close to their bound.
    EXPECT_EQ(seen.low, c.offset.low);
    EXPECT_EQ(seen.high, c.offset.high);
    EXPECT_LT(longest, c.lives);
    // For kind 0 the longest of 300 lives must lie above 250 * 9 / 10 = 225 and below 250.
    EXPECT_GT(longest, c.lives * 9 / 10);
  }
}

TEST_F(ParticlesTest, EachKindMovesThenChangesItsVelocityByItsRule) {
  // For kind 0 a new vx is the old one times 0.9 plus a random term of at most 0.15 either way,
  // while vy just loses 0.01.
  const struct {
    int32_t kind;
    float damping;  // of vx and vz
    float jitter;   // amplitude of the random term added to vx and vz: r x jitter, |r| <= 0.5
    float rise;     // added to vy
  } cases[] = {{0, 0.9f, 0.3f, -0.01f},
               {1, 0.98f, 0, -0.06f},
               {2, 0.96f, 0.2f, -0.01f},
               {3, 0.99f, 0, 0.001f},
               {4, 1, 0, 0},
               {5, 1, 0, 0},
               {6, 1, 0, 0},
               {7, 1, 0, 0},
               {8, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Make(c.kind, 60, 5, 5, 5);
    system.direction[0] = 0.5f;
    system.direction[1] = 1;
    InitParticles(system);
    StepParticles(system);
    // The first step only brings the particles to life. This copy is the state before the second
    // step, the one being measured.
    const std::vector<Particle> born = particles;
    StepParticles(system);
    int moved = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
      const Particle& b = born[i];
      const Particle& p = particles[i];
      if (b.life <= 1) continue;
      ++moved;
      EXPECT_EQ(p.life, b.life - 1);
      // The old velocity is what moves the particle; damping, random term and rise show up in the
      // position one step later. The match is exact because it is the same single addition.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(p.position[k], b.position[k] + b.velocity[k]);
      EXPECT_NEAR(p.velocity[1], b.velocity[1] + c.rise, 1e-6);
      for (int k : {0, 2}) {
        EXPECT_NEAR(p.velocity[k], b.velocity[k] * c.damping, c.jitter * 0.5f + 1e-6f);
        // Without a random term the product must match exactly, not just within the tolerance.
        if (c.jitter == 0) {
          EXPECT_EQ(p.velocity[k], b.velocity[k] * c.damping);
        }
      }
    }
    EXPECT_GT(moved, 40);
  }
}

TEST_F(ParticlesTest, KindsWithoutRulesNeitherMoveNorDraw) {
  // Kinds 9 to 11 are numbers a description may hold, while 12 and -1 lie outside that range. Both
  // groups must be harmless.
  for (int32_t kind : {9, 10, 11, 12, -1}) {
    SCOPED_TRACE(kind);
    Make(kind, 8, 0, 0, 40);
    InitParticles(system);
    for (int step = 0; step < 5; ++step) StepParticles(system);
    for (const Particle& p : particles) {
      EXPECT_EQ(p.life, 0);
      EXPECT_EQ(p.position[2], 0.0f);
    }
    for (uint32_t c : system.colourRamp) EXPECT_EQ(c, 0u);
    // Alive and in view, still nothing is drawn.
    system.colourRamp[10] = 0x808080;
    // Life 10 picks ramp entry 10, just set to grey, so a particle that was drawn would change
    // pixels.
    Place(0, 0, 0, 40, 10);
    ClearZBuffer();
    DrawParticles(frame.data(), system);
    EXPECT_EQ(ChangedPixels(), 0);
  }
}

TEST_F(ParticlesTest, CrossOfFivePixelsAddsCentreAndEdgeColours) {
  Make(5, 1);
  for (int i = 0; i < 256; ++i) system.colourRamp[i] = static_cast<uint32_t>(i);  // blue = entry
  // A particle of life 70 takes entry 70 for its centre and entry 70 - 50 = 20 for its four edge
  // pixels.
  system.colourRamp[70] = 0x00F01020;
  system.colourRamp[20] = 0x00204080;
  const int sx = 100, sy = 50;
  Place(0, XAt(sx, 30), YAt(sy, 30), 30, 70);
  for (uint32_t& p : frame) p = 0xFF202020;
  ClearZBuffer();
  DrawParticles(frame.data(), system);
  // Centre one row up; saturation per channel; the top byte cleared.
  EXPECT_EQ(Pixel(sx, sy - 1), 0x00FF3040u);
  // The arms surround the centre at row sy - 1, so the lower one falls on the projected pixel
  // itself: 0x20 plus 0x20, 0x40 and 0x80 gives 0x4060A0.
  for (auto [x, y] : {std::pair{sx - 1, sy - 1}, {sx + 1, sy - 1}, {sx, sy - 2}, {sx, sy}})
    EXPECT_EQ(Pixel(x, y), 0x004060A0u) << x << "," << y;
  int touched = 0;
  for (uint32_t p : frame) touched += p != 0xFF202020;
  EXPECT_EQ(touched, 5);
  // A life of 50 or less takes entry 0 for the edges.
  Place(0, XAt(sx, 30), YAt(sy, 30), 30, 40);
  for (uint32_t& p : frame) p = 0;
  DrawParticles(frame.data(), system);
  // Life 40 still takes entry 40 for the centre, while the edges take entry 0, which is black here
  // and adds nothing.
  EXPECT_EQ(Pixel(sx, sy - 1), 40u);
  EXPECT_EQ(Pixel(sx, sy), 0u);
}

TEST_F(ParticlesTest, NearPlaneAndBorderRowsAndColumnsAreSkipped) {
  // The limits apply to the projected pixel, but the cross reaches two rows above it and one
  // column to each side. Row 2 thus touches row 0 and column W - 2 touches the last column; at row
  // 1 the top arm would leave the frame.
  const struct {
    const char* what;
    float x, y, z;
    bool drawn;
  } cases[] = {
      {"depth 5.0", 0, 0, 5.0f, false},
      {"just past 5.0", 0, 0, 5.01f, true},
      {"behind the camera", 0, 0, -20, false},
      {"column 1", XAt(1, 20), YAt(100, 20), 20, false},
      {"column 2", XAt(2, 20), YAt(100, 20), 20, true},
      {"column W - 2", XAt(WIDTH - 2, 20), YAt(100, 20), 20, true},
      {"column W - 1", XAt(WIDTH - 1, 20), YAt(100, 20), 20, false},
      {"row 1", XAt(100, 20), YAt(1, 20), 20, false},
      {"row 2", XAt(100, 20), YAt(2, 20), 20, true},
      {"row H - 2", XAt(100, 20), YAt(HEIGHT - 2, 20), 20, true},
      {"row H - 1", XAt(100, 20), YAt(HEIGHT - 1, 20), 20, false},
  };
  Make(5, 1);
  for (uint32_t& c : system.colourRamp) c = 0x101010;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(0, c.x, c.y, c.z, 100);
    std::fill(frame.begin(), frame.end(), 0u);
    ClearZBuffer();
    DrawParticles(frame.data(), system);
    // The cross is drawn whole or not at all: a clipped one would give a count between 0 and 5.
    EXPECT_EQ(ChangedPixels(), c.drawn ? 5 : 0);
  }
}

TEST_F(ParticlesTest, DepthIsReadUnsignedAndNeverWritten) {
  // At z = 6 the depth value is trunc(4194304 / 6) >> 4 = 43690 (0xAAAA), above
  // what a signed 16-bit entry can hold.
  const struct {
    // The particle is drawn when its value, 43690, is greater than the entry, so an equal entry
    // hides it. Read as signed, 0xB000 would be negative and the particle would wrongly show.
    uint16_t entry;
    bool drawn;
  } cases[] = {{0, true}, {43689, true}, {43690, false}, {0xB000, false}, {0xFFFF, false}};
  Make(5, 2);
  for (uint32_t& c : system.colourRamp) c = 0x101010;
  const int sx = 160, sy = 120;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    Place(0, XAt(sx, 6), YAt(sy, 6), 6, 100);
    Place(1, XAt(sx, 6), YAt(sy, 6), 6, 100);
    std::fill(frame.begin(), frame.end(), 0u);
    ClearZBuffer();
    // Only the entry at the projected pixel is set. The centre, one row up, has depth 0 and still
    // vanishes with the rest, so this one entry decides for the whole cross.
    Depth(sx, sy) = c.entry;
    DrawParticles(frame.data(), system);
    // Two particles on one spot both add: neither hides the other.
    EXPECT_EQ(Pixel(sx, sy - 1), c.drawn ? 0x202020u : 0u);
    EXPECT_EQ(Depth(sx, sy), c.entry);
    EXPECT_EQ(Depth(sx, sy - 1), 0);
  }
}

TEST_F(ParticlesTest, AnimatedSourceBirthsFollowTheChainAndTheSourceIsKept) {
  P3dOutObject o;
  o.kind = KIND_PARTICLE;
  o.mode = 4;
  o.strength = 30;
  o.vectorA[2] = 50;
  // Two keys holding x = 100: the chain moves the source 100 units along x.
  o.keyCount = 2;
  o.linkWord = 0x42424242u;
  // The values are grouped by component, two for each of the two keys: x, y, z, three rotations,
  // and last the durations 0 and 10.
  o.keyArrays = {100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({o})), 1);
  // The tracks must be prepared before StepSet plays them.
  PrepareObjectTracks(set.objects[0]);
  StepSet(&set, 5.0f, true);
  ParticleSystem& s = *static_cast<ParticleSystem*>(set.objects[0].data);
  // The moved position serves the births alone. Were it written back to the source, the next step
  // would add the 100 units again.
  EXPECT_EQ(s.source[0], 0.0f);
  EXPECT_EQ(s.source[2], 50.0f);
  for (int32_t i = 0; i < s.count; ++i) {
    const float offset = s.particles[i].position[0] - 100;
    // Births spread 0 to 4 units from the moved source; the slack of 0.01 covers rounding in the
    // transforms.
    ASSERT_GE(offset, -0.01f) << i;
    ASSERT_LE(offset, 4.01f) << i;
    ASSERT_NEAR(s.particles[i].position[2], 52, 2.01f) << i;
  }
  // Without tracks playing the same set steps in place.
  const std::vector<Particle> before(s.particles, s.particles + s.count);
  // Living particles just add their velocity to where they are, so those born near x = 100 stay
  // there when the tracks stop playing.
  StepSet(&set, 5.0f, false);
  for (int32_t i = 0; i < s.count; ++i)
    if (before[static_cast<size_t>(i)].life > 1) {
      EXPECT_NEAR(s.particles[i].position[0],
                  before[static_cast<size_t>(i)].position[0] + before[static_cast<size_t>(i)].velocity[0],
                  1e-4);
    }
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(ParticlesTest, ASourceWithoutKeysFollowsItsAnimatedParent) {
  P3dOutObject parent = Triangle("plain");
  parent.keyCount = 2;
  parent.linkWord = 0x42424242u;
  parent.keyArrays = {0, 0, 30, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};  // y = 30 throughout
  P3dOutObject o;
  o.kind = KIND_PARTICLE;
  o.mode = 4;
  o.strength = 20;
  o.linkWord = 0x42420000u;  // parent 0, no keys of its own
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({parent, o})), 1);
  // Only the parent has keys, so its tracks are the ones to prepare.
  PrepareObjectTracks(set.objects[0]);
  StepSet(&set, 2.0f, true);
  const ParticleSystem& s = *static_cast<ParticleSystem*>(set.objects[1].data);
  for (int32_t i = 0; i < s.count; ++i) {
    // The source's own y is 0, so births between 30 and 34 can only come from the parent's y of 30
    // plus the usual spread of 0 to 4.
    ASSERT_GE(s.particles[i].position[1], 30 - 0.01f) << i;
    ASSERT_LE(s.particles[i].position[1], 34 + 0.01f) << i;
  }
  EXPECT_EQ(s.source[1], 0.0f);
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(ParticlesTest, FilesHoldingKindsWithoutRulesStillLoad) {
  P3dOutObject o;
  o.kind = KIND_PARTICLE;
  o.mode = 11;
  o.strength = 16;
  pd3d_object set{};
  testing::internal::CaptureStdout();
  ASSERT_EQ(Load(set, FileOf({o})), 1);
  // The kind is accepted silently: the load succeeds and prints nothing on standard output.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  StepSet(&set, 0, false);
  ClearZBuffer();
  DrawSet(frame.data(), &set);
  // The whole path through StepSet and DrawSet runs on such a system and leaves the frame
  // untouched.
  EXPECT_EQ(ChangedPixels(), 0);
  EXPECT_EQ(FreeSet(&set), 1);
}

}  // namespace
