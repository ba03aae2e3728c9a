// Particles stepped by draws and drawn as additive point sprites, read back from the frame.
#include <climits>
#include <cmath>

#include "engine/psystem.h"
#include "particles_fixture.h"
#include "platform/window/clock.h"

namespace particles_test {
namespace {

constexpr int kCx = kWidth / 2, kCy = kHeight / 2;

std::uint32_t Blue(std::uint32_t argb) { return argb & 0xFF; }

int LitPixels(const std::vector<std::uint32_t>& pixels) {
  int n = 0;
  for (std::uint32_t p : pixels) n += (p & 0xFFFFFF) != 0;
  return n;
}

TEST_F(Particles, StepsFollowDirectionVelocityAndAccelerationOncePerDraw) {
  struct Case {
    float p[3], d[3], velocity, acceleration;
    int draws;
  } cases[] = {
      {{0, 0, 11}, {1, 0, 0}, 0.0f, 0.5f, 3},
      {{1, 2, 3}, {0.5f, -1, 2}, 0.25f, 0.0f, 4},
      {{-1, 0, 20}, {0, 2, -1}, 1.0f, -0.25f, 6},
  };
  for (const Case& k : cases) {
    PHandle system = pCreateParticleSystem(0, 0, 1, 8, 0);
    int id = pCreateParticle(system, 100);
    pPositionParticle(system, id, k.p[0], k.p[1], k.p[2]);
    pParticleDirection(system, id, k.d[0], k.d[1], k.d[2]);
    pSetParticleVelocity(system, id, k.velocity);
    pSetParticleAcceleration(system, id, k.acceleration);
    for (int n = 1; n <= k.draws; ++n) {
      // Particle time is counted in draws: how much time passes between them does not matter.
      pwindow::AdvanceClockForTesting(static_cast<std::uint32_t>(7 * n * n));
      Draw();
      // The velocity grows before each move: after n draws the distance is
      // n*v0 + a*(1 + 2 + ... + n) direction lengths.
      const double travelled = n * double(k.velocity) + double(k.acceleration) * n * (n + 1) / 2;
      SCOPED_TRACE(n);
      EXPECT_NEAR(pParticleX(system, id), k.p[0] + k.d[0] * travelled, 1e-4);
      EXPECT_NEAR(pParticleY(system, id), k.p[1] + k.d[1] * travelled, 1e-4);
      EXPECT_NEAR(pParticleZ(system, id), k.p[2] + k.d[2] * travelled, 1e-4);
      EXPECT_FLOAT_EQ(pParticleVelocity(system, id), k.velocity + k.acceleration * n);
      EXPECT_EQ(pParticleAge(system, id), n);
    }
    pFreeEntity(system);
  }
}

TEST_F(Particles, UndrawnAndHiddenSystemsKeepTheirParticles) {
  PHandle system = pCreateParticleSystem(0, 0, 4, 4, 0);
  int id = pCreateParticle(system, 1);
  pPositionParticle(system, id, 0, 0, 11);
  pParticleDirection(system, id, 1, 0, 0);
  pSetParticleVelocity(system, id, 1);
  pMoveParticle(system, id, 0.5f, 0, 0);
  pHideEntity(system);
  Draw();
  pFlip();
  EXPECT_EQ(LitPixels(ReadBackBuffer()), 0);
  EXPECT_EQ(pParticleAge(system, id), 0);
  EXPECT_FLOAT_EQ(pParticleX(system, id), 0.5f);
  pShowEntity(system);
  Draw();
  EXPECT_GT(LitPixels(ReadBackBuffer()), 0);
  EXPECT_FLOAT_EQ(pParticleX(system, id), 1.5f);
}

TEST_F(Particles, LifeCountsDrawsAndExpiredParticlesLeaveOnTheNextDraw) {
  PHandle system = pCreateParticleSystem(0, 0, 4, 4, 0);
  const int lives[] = {0, 1, 3};
  int ids[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = pCreateParticle(system, lives[i]);
    pPositionParticle(system, ids[i], 0, 0, 11);
    pParticleColor(system, ids[i], 0, 0, 10);
  }
  // Set beyond its life, an age never equals it again.
  int immortal = pCreateParticle(system, 2);
  pSetParticleAge(system, immortal, 5);
  pPositionParticle(system, immortal, 0, 0, -11);  // behind the camera

  // A particle created with life L shows in the first L draws; the draw after removes it, so
  // until then the counter still has it.
  const int expected_counter_after[] = {3, 2, 2, 1, 1};
  for (int draw = 0; draw < 5; ++draw) {
    Draw();
    int shown = 0;
    for (int life : lives) shown += draw < life;
    SCOPED_TRACE(draw);
    EXPECT_EQ(Blue(At(ReadBackBuffer(), kCx, kCy)), static_cast<std::uint32_t>(10 * shown));
    EXPECT_EQ(pParticlesCounter(system), expected_counter_after[draw]);
  }
  EXPECT_EQ(pParticleAge(system, immortal), 10);
}

// An age counts in 32 bits and wraps round at the top of the range (the sanitizer build reports
// a signed overflow): the particle lives on, drawn, until the count comes round to its life.
TEST_F(Particles, AnAgeAtTheTopOfTheRangeWrapsRound) {
  PHandle system = pCreateParticleSystem(0, 0, 4, 4, 0);
  const int id = pCreateParticle(system, 2);
  pSetParticleAge(system, id, INT_MAX);
  Draw();
  EXPECT_EQ(pParticleAge(system, id), INT_MIN);
  Draw();
  EXPECT_EQ(pParticleAge(system, id), INT_MIN + 1);
  EXPECT_EQ(pParticlesCounter(system), 1);
}

TEST_F(Particles, IdsAreNeverReused) {
  PHandle system = pCreateParticleSystem(0, 0, 1, 1, 0);
  EXPECT_EQ(pCreateParticle(system, 10), 1);
  EXPECT_EQ(pCreateParticle(system, 10), 2);
  pFreeParticle(system, 2);
  EXPECT_EQ(pParticlesCounter(system), 1);
  EXPECT_EQ(pCreateParticle(system, 10), 3);
  PHandle other = pCreateParticleSystem(0, 0, 1, 1, 0);
  EXPECT_EQ(pCreateParticle(other, 10), 1);
}

TEST_F(Particles, NewParticleDefaultsAndColourClamps) {
  PHandle system = pCreateParticleSystem(0, 0, 1, 1, 0);
  int id = pCreateParticle(system, 10);
  const float defaults[] = {pParticleX(system, id),  pParticleY(system, id),  pParticleZ(system, id),
                            pParticleDX(system, id), pParticleDY(system, id), pParticleDZ(system, id),
                            pParticleVelocity(system, id), pParticleAcceleration(system, id)};
  for (float v : defaults) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(pParticleAge(system, id), 0);
  EXPECT_EQ(pParticleRed(system, id), 255.0f);
  struct Case {
    float in[3], out[3];
  } cases[] = {
      {{300, -5, 128}, {255, 0, 128}},
      {{0.000005f, -0.000005f, 254.5f}, {0, 0, 254.5f}},
      // Not numbers: NaN takes the low end, infinities the nearer one.
      {{std::nanf(""), INFINITY, -INFINITY}, {0, 255, 0}},
  };
  for (const Case& k : cases) {
    pParticleColor(system, id, k.in[0], k.in[1], k.in[2]);
    EXPECT_EQ(pParticleRed(system, id), k.out[0]);
    EXPECT_EQ(pParticleGreen(system, id), k.out[1]);
    EXPECT_EQ(pParticleBlue(system, id), k.out[2]);
  }
}

// A particle given colours that are not numbers draws in their clamps.
TEST_F(Particles, NonNumberColoursDrawAsTheirClamps) {
  PHandle system = pCreateParticleSystem(0, 0, 1, 64, 0);
  const int id = pCreateParticle(system, 10);
  pPositionParticle(system, id, 0, 0, 11);
  pParticleColor(system, id, std::nanf(""), INFINITY, -INFINITY);
  Draw();
  EXPECT_EQ(At(ReadBackBuffer(), kCx, kCy) & 0xFFFFFF, 0x00FF00u);
}

// Direct3D's point scale with A = B = C = 1: height x size / sqrt(1 + De + De^2), clamped to
// the minimum (the point size) and the maximum.
TEST_F(Particles, PointSizeFollowsDistanceAndClamps) {
  struct Case {
    float size, max, distance;
  } cases[] = {
      {1, 64, 11},   // 120 / 12 = 10
      {2, 64, 11},   // 20
      {1, 4, 11},    // clamped to 4
      {1, 64, 4},    // 26.2
      {2, 64, 239},  // 1.0, raised to the minimum 2
  };
  for (const Case& k : cases) {
    PHandle system = pCreateParticleSystem(0, 0, k.size, k.max, 0);
    pPositionParticle(system, pCreateParticle(system, 10), 0, 0, k.distance);
    Draw();
    const double d = k.distance;
    const double side =
        std::clamp(kHeight * double(k.size) / std::sqrt(1 + d + d * d), double(k.size), double(k.max));
    std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int row = 0, column = 0;
    for (int x = 0; x < kWidth; ++x) row += (At(pixels, x, kCy) & 0xFFFFFF) != 0;
    for (int y = 0; y < kHeight; ++y) column += (At(pixels, kCx, y) & 0xFFFFFF) != 0;
    SCOPED_TRACE(side);
    EXPECT_NEAR(row, side, 1.0);
    EXPECT_NEAR(column, side, 1.0);
    EXPECT_NEAR(LitPixels(pixels), side * side, 2 * side + 1);
    pFreeEntity(system);
  }
}

TEST_F(Particles, DrawnAdditivelyAtThePositionBeforeTheStep) {
  pCameraClsColor(camera, 40, 80, 120);
  PHandle system = pCreateParticleSystem(0, 0, 1, 64, 0);
  for (int i = 0; i < 2; ++i) {
    int id = pCreateParticle(system, 10);
    pPositionParticle(system, id, 0, 0, 11);
    pParticleColor(system, id, 50, 25, 10);
    pParticleDirection(system, id, 1, 0, 0);
    pSetParticleVelocity(system, id, 5);
  }
  Draw();
  std::uint32_t centre = At(ReadBackBuffer(), kCx, kCy);
  // Two particles on one spot: background + 2 x colour.
  EXPECT_EQ(centre & 0xFFFFFF, (40u + 2 * 50) << 16 | (80u + 2 * 25) << 8 | (120u + 2 * 10)) << std::hex << centre;
  Draw();
  EXPECT_EQ(At(ReadBackBuffer(), kCx, kCy) & 0xFFFFFF, 40u << 16 | 80u << 8 | 120u) << "moved off the centre";
  // The states a particle draw turns on are off again for what is drawn next.
  const pgpu::D3DRENDERSTATETYPE states[] = {pgpu::D3DRS_ZWRITEENABLE, pgpu::D3DRS_LIGHTING,
                                             pgpu::D3DRS_ALPHABLENDENABLE, pgpu::D3DRS_POINTSPRITEENABLE,
                                             pgpu::D3DRS_POINTSCALEENABLE};
  const pgpu::DWORD expected[] = {1, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    pgpu::DWORD value = 7;
    pelm::Device->GetRenderState(states[i], &value);
    EXPECT_EQ(value, expected[i]) << states[i];
  }
}

// Three spots fed in ascending id: 1..first at the centre, the next `second` on the left,
// the rest on the right. Each particle adds 1 to blue, so a spot's blue counts its particles.
TEST_F(Particles, EveryParticleIsDrawnWhateverTheBatching) {
  struct Case {
    int centre, left, right;
  } cases[] = {{200, 200, 50}, {200, 0, 0}, {150, 51, 0}, {1, 0, 0}};
  for (const Case& k : cases) {
    PHandle system = pCreateParticleSystem(0, 0, 3, 3, 0);
    const int total = k.centre + k.left + k.right;
    for (int i = 0; i < total; ++i) {
      int id = pCreateParticle(system, 10);
      float x = i < k.centre ? 0.0f : (i < k.centre + k.left ? -3.0f : 3.0f);
      pPositionParticle(system, id, x, 0, 11);
      pParticleColor(system, id, 0, 0, 1);
    }
    Draw();
    std::vector<std::uint32_t> pixels = ReadBackBuffer();
    std::uint32_t left = 0, middle = 0, right = 0;
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t b = Blue(At(pixels, x, kCy));
      std::uint32_t& spot = x < kCx - 5 ? left : (x > kCx + 5 ? right : middle);
      spot = std::max(spot, b);
    }
    SCOPED_TRACE(total);
    EXPECT_EQ(middle, static_cast<std::uint32_t>(k.centre));
    EXPECT_EQ(left, static_cast<std::uint32_t>(k.left));
    EXPECT_EQ(right, static_cast<std::uint32_t>(k.right));
    pFreeEntity(system);
  }
}

// Particles live in the system's own space: the system's place and its parent's carry them.
TEST_F(Particles, DrawnInTheSystemsSpace) {
  PHandle pivot = pCreatePivot(0);
  pPositionEntity(pivot, 0, 0, 6, 0);
  PHandle system = pCreateParticleSystem(0, 0, 2, 2, pivot);
  pPositionEntity(system, 0, 0, 5, 0);
  int id = pCreateParticle(system, 10);
  // At the camera itself, where nothing is drawn, unless placed by the system and its parent.
  pPositionParticle(system, id, 0, 0, 0);
  Draw();
  EXPECT_NE(At(ReadBackBuffer(), kCx, kCy) & 0xFFFFFF, 0u);
  pPositionEntity(pivot, 0, 0, -20, 0);
  Draw();
  EXPECT_EQ(LitPixels(ReadBackBuffer()), 0);
}

TEST_F(Particles, TextureIsAFrameOfTheTexturesList) {
  PHandle texture = pCreateTexture(8, 8, 1, 0);
  auto* t = reinterpret_cast<pelm::Texture*>(texture);
  ASSERT_EQ(t->frames.size(), 1u);
  PHandle system = pCreateParticleSystem(texture, 0, 1, 1, 0);
  auto* s = reinterpret_cast<pelm::PSystem*>(system);
  EXPECT_EQ(s->texture, t->frames[0]);
  EXPECT_EQ(pEntityClass(system), std::string("PSystem"));
  // A frame the list does not have leaves the system untextured.
  pParticleSystemTexture(system, texture, 1);
  EXPECT_EQ(s->texture, nullptr);
  pParticleSystemTexture(system, texture, 0);
  EXPECT_EQ(s->texture, t->frames[0]);
  EXPECT_EQ(reinterpret_cast<pelm::PSystem*>(pCreateParticleSystem(0, 0, 1, 1, 0))->texture, nullptr);
}

// The system holds its frame: the texture freed, its particles are still drawn with it, and
// the frame goes with the system. A handle that names no texture any more gives none.
TEST_F(Particles, ASystemKeepsDrawingWithAFreedTexture) {
  PHandle texture = pCreateTexture(8, 8, 1, 0);
  auto* t = reinterpret_cast<pelm::Texture*>(texture);
  t->Lock(0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t->writePixel(x, y, 0xFF804020, 0);
  t->Unlock(0);
  const std::size_t live = pgpu::BaseTexture::LiveCount();
  PHandle system = pCreateParticleSystem(texture, 0, 1, 64, 0);
  pFreeTexture(texture);
  const int id = pCreateParticle(system, 10);
  pPositionParticle(system, id, 0, 0, 11);
  pParticleColor(system, id, 200, 100, 50);
  Draw();
  // Added to black: the particle's colour times the texel.
  const std::uint32_t centre = At(ReadBackBuffer(), kCx, kCy);
  EXPECT_NEAR(double((centre >> 16) & 0xFF), 200.0 * 0x80 / 255, 2.0) << std::hex << centre;
  EXPECT_NEAR(double((centre >> 8) & 0xFF), 100.0 * 0x40 / 255, 2.0) << std::hex << centre;
  EXPECT_NEAR(double(centre & 0xFF), 50.0 * 0x20 / 255, 2.0) << std::hex << centre;
  pFreeEntity(system);
  pelm::Device->SetTexture(0, nullptr);  // the stage kept what it last drew with
  EXPECT_EQ(pgpu::BaseTexture::LiveCount(), live - 1);
  EXPECT_EQ(reinterpret_cast<pelm::PSystem*>(pCreateParticleSystem(texture, 0, 1, 1, 0))->texture, nullptr);
}

}  // namespace
}  // namespace particles_test
