// The geometric tests on their own: point to triangle distances against a second, independent
// computation in double precision; sphere against triangle and against turned boxes, and
// triangle pairs, against answers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "engine/collision_geometry.h"

namespace {

using pelm::Matrix4;
using pelm::Quaternion;
using pelm::Vector3;

struct D3 {
  double x, y, z;
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 Of(const Vector3& v) { return {v.x, v.y, v.z}; }

D3 NearestOnSegment(D3 p, D3 a, D3 b) {
  D3 ab = b - a;
  double t = Dot(p - a, ab) / Dot(ab, ab);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + ab * t;
}

// Projection onto the plane when it falls inside, else the nearest of the three edges.
double SquaredDistanceToTriangle(D3 p, D3 a, D3 b, D3 c) {
  D3 n = Cross(b - a, c - a);
  D3 q = p - n * (Dot(p - a, n) / Dot(n, n));
  bool inside =
      Dot(Cross(b - a, q - a), n) >= 0 && Dot(Cross(c - b, q - b), n) >= 0 && Dot(Cross(a - c, q - c), n) >= 0;
  if (inside) return Dot(p - q, p - q);
  double best = 1e300;
  for (D3 e : {NearestOnSegment(p, a, b), NearestOnSegment(p, b, c), NearestOnSegment(p, c, a)})
    best = std::min(best, Dot(p - e, p - e));
  return best;
}

TEST(CollisionGeometry, PointTriangleDistanceMatchesAnIndependentComputation) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (int i = 0; i < 4000; ++i) {
    Vector3 k0(u(rng), u(rng), u(rng)), k1(u(rng), u(rng), u(rng)), k2(u(rng), u(rng), u(rng));
    Vector3 p(u(rng), u(rng), u(rng));
    Vector3 e1(k1.x - k0.x, k1.y - k0.y, k1.z - k0.z), e2(k2.x - k0.x, k2.y - k0.y, k2.z - k0.z);
    D3 n = Cross(Of(e1), Of(e2));
    if (Dot(n, n) < 1e-3) continue;
    float s = -1, t = -1;
    float sq = pelm::PointTriangleSquaredDistance(p, k0, e1, e2, &s, &t);
    double expected = SquaredDistanceToTriangle(Of(p), Of(k0), Of(k1), Of(k2));
    ASSERT_NEAR(sq, expected, 1e-3 * (1 + expected)) << i;
    // (s, t) names a point of the triangle at that distance.
    ASSERT_GE(s, -1e-5f);
    ASSERT_GE(t, -1e-5f);
    ASSERT_LE(s + t, 1 + 1e-5f);
    D3 q = Of(k0) + Of(e1) * s + Of(e2) * t;
    ASSERT_NEAR(Dot(Of(p) - q, Of(p) - q), expected, 1e-3 * (1 + expected)) << i;
  }
}

TEST(CollisionGeometry, PointTriangleRegions) {
  // The unit right triangle in z = 0: (0,0,0), (1,0,0), (0,1,0); one point per region.
  const Vector3 k0(0, 0, 0), e1(1, 0, 0), e2(0, 1, 0);
  struct Case {
    Vector3 p;
    float s, t, sq;
  } cases[] = {
      {{0.25f, 0.25f, 2}, 0.25f, 0.25f, 4},  // above the inside
      {{1, 1, 0}, 0.5f, 0.5f, 0.5f},         // beyond the long edge
      {{-1, 2, 0}, 0, 1, 2},                 // beyond the corner (0, 1)
      {{-1, 0.5f, 0}, 0, 0.5f, 1},           // beyond the edge s = 0
      {{-1, -1, 0}, 0, 0, 2},                // beyond the corner k0
      {{0.5f, -2, 0}, 0.5f, 0, 4},           // beyond the edge t = 0
      {{2, -1, 0}, 1, 0, 2},                 // beyond the corner (1, 0)
  };
  for (const Case& c : cases) {
    float s, t;
    float sq = pelm::PointTriangleSquaredDistance(c.p, k0, e1, e2, &s, &t);
    EXPECT_NEAR(s, c.s, 1e-6f) << c.p.x << "," << c.p.y;
    EXPECT_NEAR(t, c.t, 1e-6f) << c.p.x << "," << c.p.y;
    EXPECT_NEAR(sq, c.sq, 1e-5f) << c.p.x << "," << c.p.y;
  }
}

TEST(CollisionGeometry, SphereAgainstTriangle) {
  // The triangle faces +Z (e1 x e2 = +Z).
  const Vector3 k0(0, 0, 0), e1(2, 0, 0), e2(0, 2, 0);
  pelm::SphereTriangleHit hit;
  ASSERT_TRUE(pelm::TestSphereTriangle(Vector3(0.5f, 0.5f, 0.3f), 0.5f, k0, e1, e2, &hit));
  EXPECT_NEAR(hit.depth, 0.2f, 1e-6f);
  EXPECT_NEAR(hit.s, 0.25f, 1e-6f);
  EXPECT_NEAR(hit.t, 0.25f, 1e-6f);
  // Past the edge x = 0 by 0.3 and 0.3 above the plane: 0.42 from the edge, inside 0.5; the
  // depth is measured from the plane all the same.
  ASSERT_TRUE(pelm::TestSphereTriangle(Vector3(-0.3f, 0.5f, 0.3f), 0.5f, k0, e1, e2, &hit));
  EXPECT_NEAR(hit.depth, 0.2f, 1e-6f);
  EXPECT_NEAR(hit.s, 0, 1e-6f);
  // Exactly the radius away is not a hit; behind the triangle never is.
  EXPECT_FALSE(pelm::TestSphereTriangle(Vector3(0.5f, 0.5f, 0.5f), 0.5f, k0, e1, e2, &hit));
  EXPECT_FALSE(pelm::TestSphereTriangle(Vector3(0.5f, 0.5f, -0.3f), 0.5f, k0, e1, e2, &hit));
  // A triangle without area has no plane: no hit wherever the world origin lies.
  EXPECT_FALSE(pelm::TestSphereTriangle(Vector3(0.5f, 0.2f, 0), 0.5f, Vector3(0, 0, 0), Vector3(1, 0, 0),
                                        Vector3(2, 0, 0), &hit));
  EXPECT_FALSE(pelm::TestSphereTriangle(Vector3(5.5f, 0.2f, 0), 0.5f, Vector3(5, 0, 0), Vector3(1, 0, 0),
                                        Vector3(2, 0, 0), &hit));
}

Matrix4 Yaw(float degrees) {
  Quaternion q;
  q.FromEuler(0, degrees, 0);
  return q.ToMatrix();
}

// A positive yaw turns +Z towards -X: the box's own axes in the world.
Vector3 BoxX(float degrees) {
  float a = degrees * std::numbers::pi_v<float> / 180;
  return Vector3(std::cos(a), 0, std::sin(a));
}
Vector3 BoxZ(float degrees) {
  float a = degrees * std::numbers::pi_v<float> / 180;
  return Vector3(-std::sin(a), 0, std::cos(a));
}
Vector3 Along(const Vector3& x, float a, const Vector3& z, float b) {
  return Vector3(x.x * a + z.x * b, x.y * a + z.y * b, x.z * a + z.z * b);
}

void ExpectVector(const Vector3& v, const Vector3& expected, const char* what) {
  EXPECT_NEAR(v.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(v.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(v.z, expected.z, 1e-5f) << what;
}

TEST(CollisionGeometry, SphereAgainstTurnedBox) {
  // Box 4 x 1 x 1 (half sizes 2, 0.5, 0.5); cases in the box's own coordinates (x, z), placed
  // in the world by the turn, and the answers turned the same way.
  const Vector3 half(2, 0.5f, 0.5f);
  struct Case {
    const char* what;
    float cx, cz, r;
    bool hit;
    float depth;
    float nx, nz;  // normal in box coordinates
    float px, pz;  // nearest box point in box coordinates
  } cases[] = {
      {"past the end", 2.2f, 0, 0.5f, true, 0.3f, 1, 0, 2, 0},
      {"past the side", 0.3f, 0.8f, 0.5f, true, 0.2f, 0, 1, 0.3f, 0.5f},
      {"past the corner edge", 2.3f, 0.9f, 0.6f, true, 0.1f, 0.6f, 0.8f, 2, 0.5f},
      {"centre inside, nearest the end", 1.8f, 0, 0.5f, true, 0.7f, 1, 0, 2, 0},
      {"centre inside, nearest the -z side", 0, -0.3f, 0.5f, true, 0.7f, 0, -1, 0, -0.5f},
      {"touching", 2.5f, 0, 0.5f, true, 0, 1, 0, 2, 0},
      {"clear", 2.51f, 0, 0.5f, false, 0, 0, 0, 0, 0},
  };
  for (float yaw : {0.0f, 90.0f, 45.0f, -30.0f}) {
    const Matrix4 r = Yaw(yaw);
    const Vector3 bx = BoxX(yaw), bz = BoxZ(yaw);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " at yaw " << yaw);
      pelm::SphereBoxHit hit;
      ASSERT_EQ(pelm::TestSphereBox(Along(bx, c.cx, bz, c.cz), c.r, r, half, &hit), c.hit);
      if (!c.hit) continue;
      EXPECT_NEAR(hit.depth, c.depth, 1e-5f);
      ExpectVector(hit.normal, Along(bx, c.nx, bz, c.nz), "normal");
      ExpectVector(hit.point, Along(bx, c.px, bz, c.pz), "point");
    }
  }
  // The case of the long box yawed 90 degrees in world terms: along +Z, a sphere at z = 2.2.
  pelm::SphereBoxHit hit;
  ASSERT_TRUE(pelm::TestSphereBox(Vector3(0, 0, 2.2f), 0.5f, Yaw(90), half, &hit));
  EXPECT_NEAR(hit.depth, 0.3f, 1e-5f);
  ExpectVector(hit.normal, Vector3(0, 0, 1), "normal");
  // Across the box it is only half a unit wide.
  EXPECT_FALSE(pelm::TestSphereBox(Vector3(1.1f, 0, 0), 0.5f, Yaw(90), half, &hit));
}

TEST(CollisionGeometry, TrianglePairs) {
  struct Case {
    const char* what;
    Vector3 a0, a1, a2, b0, b1, b2;
    bool meet;
  } cases[] = {
      {"one pierces the other", {-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0.2f}, {0, 1, -0.2f}, true},
      {"parallel planes", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, false},
      {"crossing planes, apart along their line",
       {-1, 0, -1},
       {1, 0, -1},
       {0, 0, 1},
       {0, -1, 2.5f},
       {0, 1, 2},
       {0, 1, 3},
       false},
      {"a corner on the other's face",
       {0, 0, 0},
       {2, 0, 0},
       {0, 2, 0},
       {0.5f, 0.5f, 0},
       {0.5f, 0.5f, 1},
       {1, 0.5f, 1},
       true},
      {"corner to corner", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 1}, {2, 1, 1}, true},
      {"coplanar, edges crossing", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, -1, 0}, {1, 3, 0}, {3, 1, 0}, true},
      {"coplanar, one inside the other", {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}, true},
      {"coplanar, apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 0}, {3, 2, 0}, {2, 3, 0}, false},
      {"coplanar in y = 0, apart", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 2}, {2, 0, 3}, {3, 0, 2}, false},
      {"coplanar in y = 0, overlapping",
       {0, 0, 0},
       {0, 0, 2},
       {2, 0, 0},
       {0.5f, 0, 0.5f},
       {0.5f, 0, 3},
       {3, 0, 0.5f},
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pelm::TestTrianglesIntersect(c.a0, c.a1, c.a2, c.b0, c.b1, c.b2), c.meet) << c.what;
    EXPECT_EQ(pelm::TestTrianglesIntersect(c.b0, c.b1, c.b2, c.a0, c.a1, c.a2), c.meet) << c.what << " (swapped)";
  }
}

}  // namespace
