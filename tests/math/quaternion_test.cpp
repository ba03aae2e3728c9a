#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math.h"
#include "reference.h"

namespace {

using mathref::Near;
using mathref::Radians;
using mathref::Rotate;
using mathref::V3;
using pelm::Quaternion;

// The turns of the sign conventions, from Rodrigues' formula: pitch about +X (+Z towards -Y),
// yaw about -Y (+Z towards -X), roll about +Z (+X towards +Y); roll, then pitch, then yaw.
V3 EulerReference(V3 v, double pitch, double yaw, double roll) {
  v = Rotate(v, {0, 0, 1}, Radians(roll));
  v = Rotate(v, {1, 0, 0}, Radians(pitch));
  return Rotate(v, {0, -1, 0}, Radians(yaw));
}

Quaternion Euler(float pitch, float yaw, float roll) {
  Quaternion q;
  q.FromEuler(pitch, yaw, roll);
  return q;
}

V3 Turn(const Quaternion& q, V3 v) { return mathref::ApplyDirection(q.ToMatrix(), v); }

::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, double tolerance) {
  for (V3 axis : {mathref::kX, mathref::kY, mathref::kZ}) {
    auto r = Near(Turn(a, axis), Turn(b, axis), tolerance);
    if (!r) return r;
  }
  return ::testing::AssertionSuccess();
}

TEST(Quaternion, EulerAnglesTurnAsTheConventionsSay) {
  struct Case {
    float pitch, yaw, roll;
    V3 in, out;
  } cases[] = {
      {0, 90, 0, {0, 0, 1}, {-1, 0, 0}},  // positive yaw: +Z towards -X
      {90, 0, 0, {0, 0, 1}, {0, -1, 0}},  // positive pitch: +Z towards -Y
      {0, 0, 90, {1, 0, 0}, {0, 1, 0}},   // positive roll: +X towards +Y
      {0, 0, 90, {0, 0, 1}, {0, 0, 1}},
      // Roll first, then pitch, then yaw: +X rolls to +Y, pitches to +Z, yaws to -X.
      {90, 90, 90, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(Turn(Euler(c.pitch, c.yaw, c.roll), c.in), c.out, 1e-6))
        << c.pitch << " " << c.yaw << " " << c.roll;
}

TEST(Quaternion, FromEulerMatchesAxisAngleTurns) {
  const float angles[][3] = {{10, 20, 30}, {-45, 170, -100}, {89, -135, 5}, {-60, 0, 179}, {33, -77, -12}};
  for (const auto& a : angles) {
    Quaternion q = Euler(a[0], a[1], a[2]);
    for (V3 v : {mathref::kX, mathref::kY, mathref::kZ, V3{0.3, -0.5, 0.8}})
      EXPECT_TRUE(Near(Turn(q, v), EulerReference(v, a[0], a[1], a[2]), 2e-6))
          << a[0] << " " << a[1] << " " << a[2];
  }
}

TEST(Quaternion, RightFactorOfAProductTurnsFirst) {
  Quaternion a = Euler(0, 40, 0), b = Euler(25, 0, 60);
  Quaternion ab = a.Multiply(b);
  for (V3 v : {mathref::kX, V3{0.2, 0.9, -0.4}})
    EXPECT_TRUE(Near(Turn(ab, v), Turn(a, Turn(b, v)), 1e-6));
}

TEST(Quaternion, EulerAnglesComeBackInsideThePitchRange) {
  const float angles[][3] = {{0, 0, 0},     {0, 90, 0},     {10, 20, 30},     {-45, 170, -100},
                             {89, -135, 5}, {-89, 45, 120}, {30, -179, 179}, {-5, -90, -90},
                             {60, 180, 0},  {-70, 1, -1}};
  for (const auto& a : angles) {
    Quaternion q = Euler(a[0], a[1], a[2]);
    Quaternion before = q;
    EXPECT_NEAR(q.Pitch(), a[0], 2e-3) << a[0] << " " << a[1] << " " << a[2];
    // +-180 are the same angle; compare on the circle.
    EXPECT_NEAR(std::remainder(q.Yaw() - a[1], 360.0f), 0, 2e-3) << a[0] << " " << a[1] << " " << a[2];
    EXPECT_NEAR(std::remainder(q.Roll() - a[2], 360.0f), 0, 2e-3) << a[0] << " " << a[1] << " " << a[2];
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0) << "reading the angles changed the quaternion";
  }
}

TEST(Quaternion, YawAndRollNearAStraightUpPitchStayFiniteAndRebuildTheTurn) {
  const float angles[][3] = {{90, 30, 0}, {-90, 30, 0}, {90, -120, 40}, {89.995f, 10, 0}};
  for (const auto& a : angles) {
    Quaternion q = Euler(a[0], a[1], a[2]);
    float pitch = q.Pitch(), yaw = q.Yaw(), roll = q.Roll();
    ASSERT_TRUE(std::isfinite(yaw) && std::isfinite(roll)) << a[0] << " " << a[1];
    // Only the sum (or difference) of yaw and roll is defined here; the three angles read
    // back must still make the same turn, up to the small nudge.
    EXPECT_TRUE(SameRotation(Euler(pitch, yaw, roll), q, 1e-3)) << a[0] << " " << a[1] << " " << a[2];
  }
}

TEST(Quaternion, NormalizeHandlesZeroAndTinyQuaternions) {
  struct Case {
    Quaternion in, out;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 1}},
      {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
      {{1e-8f, 0, 0, -1e-8f}, {0.70710678f, 0, 0, -0.70710678f}},
      {{1e-30f, 0, 0, 0}, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Quaternion q = c.in;
    q.Normalize();
    EXPECT_FLOAT_EQ(q.x, c.out.x);
    EXPECT_FLOAT_EQ(q.y, c.out.y);
    EXPECT_FLOAT_EQ(q.z, c.out.z);
    EXPECT_FLOAT_EQ(q.w, c.out.w);
  }
}

TEST(Quaternion, SetAndAssignFromSnap) {
  Quaternion q;
  q.Set(0.000009f, -0.000009f, 0.00001f, 1);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.00001f);
  Quaternion raw(0.000001f, 0.5f, 0, 1), copy, assigned;
  copy.AssignFrom(raw);
  assigned.Assign(raw);
  EXPECT_EQ(copy.x, 0.0f);
  EXPECT_EQ(assigned.x, 0.000001f);
}

TEST(Quaternion, ToMatrixDoesNotNeedUnitLength) {
  Quaternion unit = Euler(20, -50, 70);
  Quaternion scaled(unit.x * 3, unit.y * 3, unit.z * 3, unit.w * 3);
  EXPECT_TRUE(SameRotation(scaled, unit, 1e-6));
  pelm::Matrix4 m = unit.ToMatrix();
  EXPECT_EQ(m.m[3][3], 1.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.m[i][3], 0.0f);
    EXPECT_EQ(m.m[3][i], 0.0f);
  }
}

TEST(Quaternion, FromTwoVectorsTurnsFromOntoTo) {
  const double r = 1 / std::sqrt(3.0);
  struct Case {
    V3 from, to;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0.6, 0.8}},
      {{r, r, r}, {0, -1, 0}}, {{0, 0, 1}, {0, 0, 1}},
      // Opposite vectors take the half-turn branch.
      {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}},
      {{0.6, 0, 0.8}, {-0.6, 0, -0.8}},
  };
  for (const Case& c : cases) {
    Quaternion q;
    q.FromTwoVectors(pelm::Vector3(float(c.from.x), float(c.from.y), float(c.from.z)),
                     pelm::Vector3(float(c.to.x), float(c.to.y), float(c.to.z)));
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-6);
    EXPECT_TRUE(Near(Turn(q, c.from), c.to, 1e-6))
        << "from " << c.from.x << " " << c.from.y << " " << c.from.z;
  }
}

TEST(Quaternion, SlerpFollowsTheShorterArc) {
  auto about_x = [](double radians) {
    return Quaternion(float(std::sin(radians / 2)), 0, 0, float(std::cos(radians / 2)));
  };
  Quaternion a = about_x(0.2), b = about_x(1.4);
  Quaternion b_negated(-b.x, -b.y, -b.z, -b.w);
  struct Case {
    Quaternion from, to;
    float t;
    Quaternion expected;
  } cases[] = {
      {a, b, 0, a},
      {a, b, 1, b},
      {a, b, 0.5f, about_x(0.8)},
      {a, b, 0.25f, about_x(0.5)},
      {a, b_negated, 0.5f, about_x(0.8)},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::Slerp(c.from, c.to, c.t);
    EXPECT_NEAR(q.x, c.expected.x, 1e-6) << c.t;
    EXPECT_NEAR(q.w, c.expected.w, 1e-6) << c.t;
  }
  // A tiny end result snaps: t = 0 from a quaternion with a component below the threshold.
  Quaternion nearly_identity(0.000005f, 0, 0, 1);
  EXPECT_EQ(Quaternion::Slerp(nearly_identity, b, 0).x, 0.0f);
}

TEST(Quaternion, SlerpOfNearlyEqualQuaternionsIsLinearAndNotRenormalised) {
  // A 4D angle of 0.014 leaves 1 - cos below the 0.0001 threshold; the plain mean of the two
  // unit quaternions is shorter than 1 by about 2.5e-5, which a spherical step would not be.
  Quaternion a, b(float(std::sin(0.014)), 0, 0, float(std::cos(0.014)));
  Quaternion q = Quaternion::Slerp(a, b, 0.5f);
  EXPECT_FLOAT_EQ(q.x, b.x / 2);
  EXPECT_FLOAT_EQ(q.w, (1 + b.w) / 2);
  EXPECT_LT(std::sqrt(q.x * q.x + q.w * q.w), 1 - 1e-5);
}

}  // namespace
