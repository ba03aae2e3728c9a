#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/math.h"
#include "platform/gpukit/math.h"

namespace {

using pelm::Frustum;
using pelm::Matrix4;

// An identity view and a 90-degree square perspective from 1 to 100, written out: every side
// plane is at 45 degrees, so the planes are known by hand.
Frustum SquareFrustum() {
  const float q = 100.0f / 99;
  Matrix4 view, projection;
  view.Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  projection.Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0);
  Frustum f;
  f.Update(view, projection);
  return f;
}

TEST(Frustum, PlanesComeInOrderWithUnitNormalsPointingInwards) {
  const float h = float(std::sqrt(0.5));
  const float expected[6][4] = {
      {h, 0, h, 0},   // left: x > -z
      {-h, 0, h, 0},  // right: x < z
      {0, -h, h, 0},  // top: y < z
      {0, h, h, 0},   // bottom: y > -z
      {0, 0, 1, -1},  // near: z > 1
      {0, 0, -1, 100},  // far: z < 100
  };
  Frustum f = SquareFrustum();
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(f.planes[i].a, expected[i][0], 1e-6) << "plane " << i;
    EXPECT_NEAR(f.planes[i].b, expected[i][1], 1e-6) << "plane " << i;
    EXPECT_NEAR(f.planes[i].c, expected[i][2], 1e-6) << "plane " << i;
    // The far plane cancels 1 - 100/99 in floats.
    EXPECT_NEAR(f.planes[i].d, expected[i][3], 1e-3) << "plane " << i;
  }
}

TEST(Frustum, PointsAgreeWithTheClipSpaceBoundsOfAMovedCamera) {
  pgpu::D3DVECTOR eye{3, 4, -10}, at{-2, 1, 5}, up{0, 1, 0};
  Matrix4 view, projection, both;
  pgpukit::MatrixLookAtLH(&view, &eye, &at, &up);
  pgpukit::MatrixPerspectiveFovLH(&projection, 0.9f, 1.5f, 0.5f, 60);
  pgpukit::MatrixMultiply(&both, &view, &projection);
  Frustum f;
  f.Update(view, projection);

  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-40, 40);
  int inside = 0, tested = 0;
  while (tested < 2000) {
    float p[3] = {coordinate(random), coordinate(random), coordinate(random)};
    double c[4];
    for (int j = 0; j < 4; ++j)
      c[j] = p[0] * both.m[0][j] + p[1] * both.m[1][j] + p[2] * both.m[2][j] + both.m[3][j];
    // Points within rounding distance of a bound say nothing.
    double margin = 1e-3 * std::fabs(c[3]) + 1e-3;
    double bounds[6] = {c[3] + c[0], c[3] - c[0], c[3] - c[1], c[3] + c[1], c[2], c[3] - c[2]};
    bool in = true, close = false;
    for (double b : bounds) {
      in = in && b > 0;
      close = close || std::fabs(b) < margin;
    }
    if (close) continue;
    ++tested;
    inside += in;
    EXPECT_EQ(f.ContainsPoint(p[0], p[1], p[2]), in) << p[0] << " " << p[1] << " " << p[2];
  }
  EXPECT_GT(inside, 50);  // the sample reaches inside as well as outside
}

TEST(Frustum, BoundaryCasesCountAsOutside) {
  Frustum f = SquareFrustum();
  // Exactly on the left plane, otherwise well inside.
  EXPECT_FALSE(f.ContainsPoint(-5, 0, 5));
  EXPECT_TRUE(f.ContainsPoint(-4.9f, 0, 5));
  // A sphere behind the near plane z = 1, touching it at exactly its radius.
  EXPECT_FALSE(f.ContainsSphere(0, 0, 0.5f, 0.5f));
  EXPECT_TRUE(f.ContainsSphere(0, 0, 0.5f, 0.5625f));
  // Beyond the far plane by less than the radius.
  EXPECT_TRUE(f.ContainsSphere(0, 0, 102, 4));
  EXPECT_FALSE(f.ContainsSphere(0, 0, 105, 4));
}

TEST(Frustum, BoxesAreOutsideOnlyWhenOnePlaneHasEveryCorner) {
  Frustum f = SquareFrustum();
  struct Case {
    float box[6];
    bool expected;
  } cases[] = {
      {{-1, -1, 0, 1, 1, 2}, true},           // straddles the near plane
      {{-1, -1, 3, 1, 1, 4}, true},           // wholly inside
      {{-200, -200, 50, 200, 200, 60}, true},  // wider than the volume on every side
      {{-1, -1, 0, 1, 1, 1}, false},          // behind the near plane, the far face on it
      {{20, -1, 5, 30, 1, 6}, false},         // right of the right plane
      {{-1, 10, 2, 1, 12, 3}, false},         // above the top plane
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.ContainsBox(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]), c.expected)
        << c.box[0] << " " << c.box[1] << " " << c.box[2] << " .. " << c.box[3] << " " << c.box[4]
        << " " << c.box[5];
}

}  // namespace
