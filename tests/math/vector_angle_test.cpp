// The vector angle exports, called as a host calls them.
#include <gtest/gtest.h>

#include <cmath>

#include "pelm3d.h"
#include "reference.h"

namespace {

TEST(VectorAngles, AxesGiveTheAnglesOfTheConventions) {
  struct Case {
    float x, y, z, pitch, yaw;
  } cases[] = {
      {0, 0, 1, 0, 0},   {1, 0, 0, 0, -90}, {-1, 0, 0, 0, 90},   {0, 1, 0, -90, 0},
      {3, 0, 3, 0, -45}, {0, 5, 5, -45, 0}, {0, 0, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(pVectorPitch(c.x, c.y, c.z), c.pitch, 1e-4) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(pVectorYaw(c.x, c.y, c.z), c.yaw, 1e-4) << c.x << " " << c.y << " " << c.z;
  }
}

TEST(VectorAngles, ReadBackTheAnglesThatTurnedTheForwardAxis) {
  const float angles[][2] = {{10, 20}, {-30, 150}, {60, -100}, {-85, 5}, {45, -170}, {0, 179}};
  for (const auto& a : angles) {
    // Forward (0, 0, 1) pitched, then yawed, by Rodrigues' formula.
    mathref::V3 d = mathref::Rotate(mathref::kZ, {1, 0, 0}, mathref::Radians(a[0]));
    d = mathref::Rotate(d, {0, -1, 0}, mathref::Radians(a[1]));
    float x = float(d.x) * 7, y = float(d.y) * 7, z = float(d.z) * 7;  // any length
    EXPECT_NEAR(pVectorPitch(x, y, z), a[0], 2e-3) << a[0] << " " << a[1];
    EXPECT_NEAR(pVectorYaw(x, y, z), a[1], 2e-3) << a[0] << " " << a[1];
  }
}

TEST(VectorAngles, StraightDownHasNoDefinedYawButAFiniteOne) {
  EXPECT_NEAR(pVectorPitch(0, -1, 0), 90, 1e-4);
  EXPECT_TRUE(std::isfinite(pVectorYaw(0, -1, 0)));
}

TEST(VectorAngles, BackwardsTakesTheHalfTurnAndStaysFinite) {
  float pitch = pVectorPitch(0, 0, -1), yaw = pVectorYaw(0, 0, -1);
  EXPECT_TRUE(std::isfinite(pitch));
  EXPECT_NEAR(pitch, 0, 1e-4);
  EXPECT_NEAR(std::fabs(yaw), 180, 1e-4);
}

TEST(VectorAngles, NoDirectionGivesZeroAngles) {
  for (float tiny : {0.0f, 0.000009f, -0.000009f}) {
    EXPECT_EQ(pVectorPitch(tiny, tiny, tiny), 0.0f) << tiny;
    EXPECT_EQ(pVectorYaw(tiny, -tiny, tiny), 0.0f) << tiny;
  }
}

}  // namespace
