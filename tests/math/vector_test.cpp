#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math.h"

namespace {

using pelm::Vector3;

TEST(Vector3, SetSnapsOnlyMagnitudesStrictlyBelowTheThreshold) {
  Vector3 v;
  v.Set(0.000009f, -0.000009f, 0.00001f);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_FALSE(std::signbit(v.y));  // stored as exactly +0
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.00001f);
  v.Set(-0.00001f, 1e30f, NAN);
  EXPECT_EQ(v.x, -0.00001f);
  EXPECT_EQ(v.y, 1e30f);
  EXPECT_TRUE(std::isnan(v.z));
}

TEST(Vector3, NewVectorsSnapButScaleInPlaceDoesNot) {
  const Vector3 a(1, 2, 3), b(1 - 0.000004f, 5, -3 + 0.000004f);
  struct Case {
    const char* name;
    Vector3 result, expected;
  } cases[] = {
      {"Negated", Vector3(0.000001f, -4, 0).Negated(), Vector3(0, 4, 0)},
      {"Add", a.Add(b), Vector3(2 - 0.000004f, 7, 0)},
      {"Sub", a.Sub(b), Vector3(0, -3, 3 - b.z)},
      {"Scaled", a.Scaled(0.000004f), Vector3(0, 0, 0.000012f)},
      {"Lerp", Vector3::Lerp(a, b, 0.5f), Vector3(1, 3.5f, 0)},
      {"Lerp end", Vector3::Lerp(a, b, 1), Vector3(1, 5, b.z)},
      // The difference snaps before it is scaled: -0.000004 stays 0 even times 4.
      // ... and the scaled difference snaps before it is added: 0.0000075 is lost.
      {"Lerp small step", Vector3::Lerp(Vector3(1, 0, 0), Vector3(1.000015f, 0, 0), 0.5f), Vector3(1, 0, 0)},
      {"Lerp beyond", Vector3::Lerp(a, b, 4), Vector3(1, 14, 3 + (b.z - 3) * 4)},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.result.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(c.result.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(c.result.z, c.expected.z) << c.name;
  }
  EXPECT_EQ(a.Scaled(0.000001f).x, 0.0f);
  Vector3 in_place = a;
  in_place.Scale(0.000001f);
  EXPECT_FLOAT_EQ(in_place.x, 0.000001f);
}

TEST(Vector3, LengthAndNormalizeWithoutGuard) {
  Vector3 v(3, 0, -4);
  EXPECT_FLOAT_EQ(v.Length(), 5);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, -0.8f);
  EXPECT_FLOAT_EQ(v.Length(), 1);
  Vector3 zero;
  zero.Normalize();
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(Matrix4, SetIsRowByRowAndNewMatricesAreZero) {
  pelm::Matrix4 m;
  for (auto& row : m.m)
    for (float e : row) EXPECT_EQ(e, 0.0f);
  m.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(m.m[0][3], 4.0f);
  EXPECT_EQ(m.m[3][0], 13.0f);
  pelm::Matrix4 copy;
  copy.Copy(m);
  EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
}

}  // namespace
