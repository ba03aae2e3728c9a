// Spheres resting on terrains by the polygon method while they move across them: on the
// ground at the terrain's height plus the radius, the height read back from the terrain itself.
#include <cmath>

#include "collisions_fixture.h"

namespace collisions_test {
namespace {

constexpr int kQuads = 32;  // 4 units a quad: 128 across

// A terrain of type 2 moved so that the world origin lies in its middle, heights scaled by 8.
PHandle Ground(float (*height)(int x, int z)) {
  PHandle terrain = pCreateTerrain(kQuads, 0);
  pPositionEntity(terrain, -64, 0, -64, 0);
  pScaleEntity(terrain, 1, 8, 1, 0);
  for (int z = 0; z < kQuads; ++z)
    for (int x = 0; x < kQuads; ++x) pModifyTerrain(terrain, x, z, height(x, z), 1);
  pEntityType(terrain, 2, 0);
  return terrain;
}

// Each step the sphere drifts across and falls a little; the update puts it back on the ground.
// Returns the largest distance of its height from the terrain height plus the radius.
float Roll(PHandle terrain, PHandle sphere, float radius, int steps) {
  float worst = 0;
  for (int i = 0; i < steps; ++i) {
    pMoveEntity(sphere, 0.5f, -0.3f, 0.3f, 0);
    pUpdateWorld(1);
    EXPECT_GE(pCountCollisions(sphere), 1) << "step " << i;
    EXPECT_EQ(pCollisionEntity(sphere, 0), terrain);
    const float x = pEntityX(sphere, 1), z = pEntityZ(sphere, 1);
    const float ground = pTerrainY(terrain, x, 0, z);
    worst = std::max(worst, std::fabs(pEntityY(sphere, 1) - (ground + radius)));
  }
  return worst;
}

TEST_F(Collide, ASphereRollsAcrossAFlatTerrainAtItsHeightPlusTheRadius) {
  pCollisions(1, 2, 2, 2);
  PHandle terrain = Ground([](int, int) { return 0.5f; });
  // Heights 0.5 scaled by 8: the ground is at 4 inside the grid's last row and column.
  EXPECT_NEAR(pTerrainY(terrain, 0, 0, 0), 4, 1e-5f);
  PHandle s = Ball(-40, 5.2f, -30, 1, 1);
  EXPECT_LT(Roll(terrain, s, 1, 120), 1e-4f);
  EXPECT_GT(pEntityX(s, 1), 15);
}

TEST_F(Collide, ASphereRollsAcrossRollingTerrainOnTheGround) {
  pCollisions(1, 2, 2, 2);
  // Gentle hills: from one grid point to the next (4 units) at most 0.4 of height along x and
  // 0.32 along z after the scale, so the ground is nowhere steeper than 0.13. A sphere pushed
  // out along a triangle's normal rests r / cos(slope) above the ground under its centre; where
  // the triangles bend it rests on two of them, a further hundredth at most at this size.
  PHandle terrain = Ground([](int x, int z) {
    return 0.5f + 0.2f * std::sin(static_cast<float>(x) * 0.25f) * std::cos(static_cast<float>(z) * 0.2f);
  });
  const float radius = 1.0f;
  const float slack = radius * (1 / std::cos(std::atan(0.13f)) - 1);
  PHandle s = Ball(-40, 8, -30, radius, 1);
  pUpdateWorld(1);
  // Let it land, then measure while it rolls.
  for (int i = 0; i < 20; ++i) {
    pMoveEntity(s, 0, -0.3f, 0, 0);
    pUpdateWorld(1);
  }
  EXPECT_LT(Roll(terrain, s, radius, 120), slack + 0.01f);
}

}  // namespace
}  // namespace collisions_test
