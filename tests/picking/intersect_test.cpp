// The ray-triangle test against hits worked out by hand on the triangle (0,0,0) (1,0,0) (0,1,0)
// in the plane z = 0.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gpukit/intersect.h"

namespace {

struct RayCase {
  const char* name;
  pgpu::D3DVECTOR origin, direction;
  bool hit;
  float t, u, v;
};

TEST(IntersectRayTriangle, HitsAndMisses) {
  const pgpu::D3DVECTOR p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
  const float nan = std::nanf("");
  const RayCase cases[] = {
      {"front", {0.25f, 0.25f, -2}, {0, 0, 1}, true, 2, 0.25f, 0.25f},
      {"back side", {0.25f, 0.5f, 3}, {0, 0, -1}, true, 3, 0.25f, 0.5f},
      {"t in direction lengths", {0.25f, 0.25f, -2}, {0, 0, 2}, true, 1, 0.25f, 0.25f},
      // From (0.5, 0, -1) along (0, 0.5, 1): z = 0 at t = 1, at (0.5, 0.5).
      {"slanted, on the long edge", {0.5f, 0, -1}, {0, 0.5f, 1}, true, 1, 0.5f, 0.5f},
      {"outside past the long edge", {0.6f, 0.6f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"outside below", {0.5f, -0.1f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"parallel", {0.25f, 0.25f, -1}, {1, 0, 0}, false, 0, 0, 0},
      {"behind the origin", {0.25f, 0.25f, -2}, {0, 0, -1}, false, 0, 0, 0},
      {"not a number", {nan, 0.25f, -2}, {0, 0, 1}, false, 0, 0, 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    float t = -7, u = -7, v = -7;
    ASSERT_EQ(pgpukit::IntersectRayTriangle(c.origin, c.direction, p0, p1, p2, &t, &u, &v), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(t, c.t, 1e-5f);
    EXPECT_NEAR(u, c.u, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
  }
}

}  // namespace
