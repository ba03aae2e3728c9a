#include <gtest/gtest.h>

#include <cmath>

#include "platform/gpukit/math.h"
#include "reference.h"

namespace {

using mathref::Near;
using mathref::V3;
using pgpu::D3DMATRIX;
using pgpu::D3DVECTOR;
using namespace pgpukit;

// A projective matrix with a translation, so that w differs from 1.
D3DMATRIX Projective() {
  return D3DMATRIX{{{2, 0, 0, 0.5f}, {0, 3, 1, 0}, {0, 0, 1, 0.25f}, {5, -1, 2, 1}}};
}

TEST(GpukitVector, TransformsTreatPointsAndDirectionsApart) {
  D3DMATRIX m = Projective();
  D3DVECTOR v{1, 2, 4};
  Vector4 full;
  Vec3Transform(&full, &v, &m);
  // (1, 2, 4, 1) times m by hand.
  EXPECT_FLOAT_EQ(full.x, 7);
  EXPECT_FLOAT_EQ(full.y, 5);
  EXPECT_FLOAT_EQ(full.z, 8);
  EXPECT_FLOAT_EQ(full.w, 2.5f);
  D3DVECTOR out;
  EXPECT_TRUE(Near(*Vec3TransformCoord(&out, &v, &m), V3{7 / 2.5, 5 / 2.5, 8 / 2.5}, 1e-6));
  EXPECT_TRUE(Near(*Vec3TransformNormal(&out, &v, &m), V3{2, 6, 6}, 0));
  Vec3TransformCoord(&v, &v, &m);  // in place
  EXPECT_TRUE(Near(v, V3{2.8, 2, 3.2}, 1e-6));
}

TEST(GpukitVector, NormalizeKeepsZeroAndCrossDotLengthAreTheTextbookOnes) {
  D3DVECTOR v{0, -3, 4}, zero{0, 0, 0}, out;
  EXPECT_TRUE(Near(*Vec3Normalize(&out, &v), V3{0, -0.6, 0.8}, 1e-7));
  EXPECT_TRUE(Near(*Vec3Normalize(&out, &zero), V3{0, 0, 0}, 0));
  D3DVECTOR x{1, 0, 0}, y{0, 1, 0}, a{1, 2, 3}, b{-2, 0.5f, 4};
  EXPECT_TRUE(Near(*Vec3Cross(&out, &x, &y), V3{0, 0, 1}, 0));
  EXPECT_TRUE(Near(*Vec3Cross(&out, &a, &b), mathref::Cross({1, 2, 3}, {-2, 0.5, 4}), 1e-6));
  EXPECT_FLOAT_EQ(Vec3Dot(&a, &b), 11);
  EXPECT_FLOAT_EQ(Vec3Length(&v), 5);
}

TEST(GpukitVector, ProjectGoesThroughWorldViewProjectionIntoTheViewport) {
  pgpu::D3DVIEWPORT9 viewport{10, 20, 200, 100, 0.25f, 0.75f};
  D3DVECTOR out, centre{0, 0, 0.5f}, corner{1, 1, 0};
  // Identity everywhere: clip space straight into the viewport, y downwards.
  EXPECT_TRUE(Near(*Vec3Project(&out, &centre, &viewport, nullptr, nullptr, nullptr), V3{110, 70, 0.5}, 1e-6));
  EXPECT_TRUE(Near(*Vec3Project(&out, &corner, &viewport, nullptr, nullptr, nullptr), V3{210, 20, 0.25}, 1e-6));
  // A point on the line of sight at the near distance lands in the middle at MinZ.
  D3DMATRIX world, view, projection;
  D3DVECTOR eye{0, 0, -5}, at{0, 0, 0}, up{0, 1, 0}, local{0, 0, -3};
  MatrixTranslation(&world, 0, 0, 4);
  MatrixLookAtLH(&view, &eye, &at, &up);
  MatrixPerspectiveFovLH(&projection, 1, 2, 6, 100);
  EXPECT_TRUE(Near(*Vec3Project(&out, &local, &viewport, &projection, &view, &world), V3{110, 70, 0.25}, 1e-5));
}

TEST(GpukitVector, PlaneFromPointsFollowsTheWindingOfItsPoints) {
  struct Case {
    D3DVECTOR p0, p1, p2;
    float a, b, c, d;
  } cases[] = {
      {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}, 0, 0, -1, 5},  // (p1 - p0) x (p2 - p0) = y x x = -z
      {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, 0, 0, 1, -5},
      {{2, 0, 0}, {2, 0, 3}, {2, 3, 0}, -1, 0, 0, 2},
  };
  for (const Case& c : cases) {
    Plane p;
    PlaneFromPoints(&p, &c.p0, &c.p1, &c.p2);
    EXPECT_FLOAT_EQ(p.a, c.a);
    EXPECT_FLOAT_EQ(p.b, c.b);
    EXPECT_FLOAT_EQ(p.c, c.c);
    EXPECT_FLOAT_EQ(p.d, c.d);
    for (const D3DVECTOR& q : {c.p0, c.p1, c.p2}) EXPECT_FLOAT_EQ(PlaneDotCoord(&p, &q) + 1, 1);
  }
  Plane p{0, 3, 4, 10}, zero{0, 0, 0, 7};
  PlaneNormalize(&p, &p);
  EXPECT_FLOAT_EQ(p.b, 0.6f);
  EXPECT_FLOAT_EQ(p.d, 2);
  PlaneNormalize(&zero, &zero);
  EXPECT_EQ(zero.d, 0.0f);
}

}  // namespace
