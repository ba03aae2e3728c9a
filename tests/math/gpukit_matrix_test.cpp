#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/gpukit/math.h"
#include "reference.h"

namespace {

using mathref::Near;
using mathref::Rotate;
using mathref::V3;
using pgpu::D3DMATRIX;
using pgpu::D3DVECTOR;
using namespace pgpukit;

D3DMATRIX Identity() {
  D3DMATRIX m;
  return *MatrixIdentity(&m);
}

::testing::AssertionResult IsIdentity(const D3DMATRIX& m, double tolerance) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(m.m[i][j] - (i == j ? 1.0 : 0.0)) > tolerance)
        return ::testing::AssertionFailure() << "element " << i << "," << j << " is " << m.m[i][j];
  return ::testing::AssertionSuccess();
}

// Well-conditioned but otherwise arbitrary: a diagonal that dominates random entries.
D3DMATRIX RandomMatrix(std::mt19937& random) {
  std::uniform_real_distribution<float> entry(-1, 1);
  D3DMATRIX m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = entry(random) + (i == j ? (entry(random) < 0 ? -4.0f : 4.0f) : 0.0f);
  return m;
}

TEST(GpukitMatrix, InverseTimesMatrixIsTheIdentityEitherWay) {
  std::mt19937 random(11);
  for (int n = 0; n < 20; ++n) {
    D3DMATRIX m = RandomMatrix(random), inverse, product;
    float determinant = 0;
    ASSERT_EQ(MatrixInverse(&inverse, &determinant, &m), &inverse);
    EXPECT_TRUE(IsIdentity(*MatrixMultiply(&product, &inverse, &m), 1e-5)) << n;
    EXPECT_TRUE(IsIdentity(*MatrixMultiply(&product, &m, &inverse), 1e-5)) << n;
    EXPECT_NEAR(determinant * MatrixDeterminant(&inverse), 1, 1e-4) << n;
    EXPECT_FLOAT_EQ(determinant, MatrixDeterminant(&m)) << n;
    // In place gives the same.
    D3DMATRIX same = m;
    MatrixInverse(&same, nullptr, &same);
    EXPECT_EQ(std::memcmp(&same, &inverse, sizeof same), 0) << n;
  }
}

TEST(GpukitMatrix, InverseOfATransformUndoesIt) {
  D3DMATRIX s, r, t, world, inverse;
  D3DVECTOR axis{1, 2, -0.5f};
  MatrixScaling(&s, 2, 0.5f, -3);
  MatrixRotationAxis(&r, &axis, 0.7f);
  MatrixTranslation(&t, 10, -4, 7);
  MatrixMultiply(&world, MatrixMultiply(&world, &s, &r), &t);
  ASSERT_NE(MatrixInverse(&inverse, nullptr, &world), nullptr);
  V3 p{0.3, -8, 2.5};
  EXPECT_TRUE(Near(mathref::ApplyPoint(inverse, mathref::ApplyPoint(world, p)), p, 1e-5));
  float determinant;
  MatrixInverse(&inverse, &determinant, &s);
  EXPECT_FLOAT_EQ(determinant, -3);
}

TEST(GpukitMatrix, SingularInverseFailsAndLeavesTheOutputAlone) {
  D3DMATRIX flat, rank3 = Identity();
  MatrixScaling(&flat, 1, 0, 1);
  for (int j = 0; j < 4; ++j) rank3.m[2][j] = 2 * rank3.m[0][j] - rank3.m[1][j];  // row 3 from rows 1, 2
  for (const D3DMATRIX& m : {flat, rank3, D3DMATRIX{}}) {
    D3DMATRIX out;
    std::memset(&out, 0x5A, sizeof out);
    D3DMATRIX before = out;
    float determinant = 1;
    EXPECT_EQ(MatrixInverse(&out, &determinant, &m), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
  }
}

TEST(GpukitMatrix, ProductAppliesTheLeftFactorFirstAndMayAlias) {
  D3DMATRIX t, s, ts, st;
  MatrixTranslation(&t, 1, 0, 0);
  MatrixScaling(&s, 2, 2, 2);
  MatrixMultiply(&ts, &t, &s);
  MatrixMultiply(&st, &s, &t);
  EXPECT_TRUE(Near(mathref::ApplyPoint(ts, {1, 0, 0}), V3{4, 0, 0}, 0));
  EXPECT_TRUE(Near(mathref::ApplyPoint(st, {1, 0, 0}), V3{3, 0, 0}, 0));
  D3DMATRIX aliased = t;
  MatrixMultiply(&aliased, &aliased, &s);
  EXPECT_EQ(std::memcmp(&aliased, &ts, sizeof ts), 0);
  aliased = s;
  MatrixMultiply(&aliased, &t, &aliased);
  EXPECT_EQ(std::memcmp(&aliased, &ts, sizeof ts), 0);
}

TEST(GpukitMatrix, TransposeSwapsRowsAndColumns) {
  D3DMATRIX m, out;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = float(i);
  MatrixTranspose(&out, &m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out.m[i][j], m.m[j][i]);
  MatrixTranspose(&m, &m);
  EXPECT_EQ(std::memcmp(&out, &m, sizeof m), 0);
}

// Every rotation agrees with Rodrigues' formula for a positive angle about its axis (which for
// Y turns +Z towards +X, the left-handed sense of D3DX).
TEST(GpukitMatrix, RotationsMatchAxisAngleTurns) {
  const float angles[] = {0.3f, -1.2f, 2.9f};
  const V3 probes[] = {mathref::kX, mathref::kY, mathref::kZ, {0.5, -0.7, 0.2}};
  for (float a : angles) {
    D3DMATRIX rx, ry, rz;
    MatrixRotationX(&rx, a);
    MatrixRotationY(&ry, a);
    MatrixRotationZ(&rz, a);
    for (V3 v : probes) {
      EXPECT_TRUE(Near(mathref::ApplyPoint(rx, v), Rotate(v, mathref::kX, a), 1e-6));
      EXPECT_TRUE(Near(mathref::ApplyPoint(ry, v), Rotate(v, mathref::kY, a), 1e-6));
      EXPECT_TRUE(Near(mathref::ApplyPoint(rz, v), Rotate(v, mathref::kZ, a), 1e-6));
    }
    for (V3 axis : {V3{1, 1, 0}, V3{-0.3, 2, 5}}) {
      D3DMATRIX m;
      D3DVECTOR d{float(axis.x), float(axis.y), float(axis.z)};
      MatrixRotationAxis(&m, &d, a);
      double n = std::sqrt(mathref::Dot(axis, axis)), s = std::sin(a / 2.0);
      Quat q{float(axis.x / n * s), float(axis.y / n * s), float(axis.z / n * s), float(std::cos(a / 2.0))};
      D3DMATRIX mq;
      MatrixRotationQuaternion(&mq, &q);
      for (V3 v : probes) {
        EXPECT_TRUE(Near(mathref::ApplyPoint(m, v), Rotate(v, axis, a), 1e-6));
        EXPECT_TRUE(Near(mathref::ApplyPoint(mq, v), Rotate(v, axis, a), 1e-6));
      }
    }
  }
  // The screen-space sense the 2D code relies on: upper 2 by 2 of Z is [[c, s], [-s, c]].
  D3DMATRIX rz;
  MatrixRotationZ(&rz, 0.5f);
  EXPECT_FLOAT_EQ(rz.m[0][1], std::sin(0.5f));
  EXPECT_FLOAT_EQ(rz.m[1][0], -std::sin(0.5f));
}

TEST(GpukitMatrix, YawPitchRollRollsThenPitchesThenYaws) {
  const float angles[][3] = {{0.4f, -0.9f, 1.3f}, {-2.5f, 0.2f, 0}, {1, 1, -1}};
  for (const auto& a : angles) {
    D3DMATRIX m;
    MatrixRotationYawPitchRoll(&m, a[0], a[1], a[2]);
    for (V3 v : {mathref::kX, mathref::kY, V3{0.1, 0.6, -0.9}}) {
      V3 expected = Rotate(Rotate(Rotate(v, mathref::kZ, a[2]), mathref::kX, a[1]), mathref::kY, a[0]);
      EXPECT_TRUE(Near(mathref::ApplyPoint(m, v), expected, 1e-6));
    }
  }
  // The sphere rings: (0, 1, 0) with yaw a and pitch b is (sin b sin a, cos b, sin b cos a).
  D3DMATRIX m;
  MatrixRotationYawPitchRoll(&m, 0.7f, 0.3f, 0);
  EXPECT_TRUE(Near(mathref::ApplyPoint(m, mathref::kY),
                   V3{std::sin(0.3) * std::sin(0.7), std::cos(0.3), std::sin(0.3) * std::cos(0.7)}, 1e-6));
}

TEST(GpukitMatrix, PerspectiveMapsNearToZeroFarToOneAndTheFieldToTheEdges) {
  struct Case {
    float fovy, aspect, zn, zf;
  } cases[] = {{0.7853982f, 4.0f / 3, 1, 1000}, {1.2f, 1, 0.1f, 50}, {0.5f, 0.5f, 2, 3}};
  for (const Case& c : cases) {
    D3DMATRIX m;
    MatrixPerspectiveFovLH(&m, c.fovy, c.aspect, c.zn, c.zf);
    double t = std::tan(c.fovy / 2.0);
    for (double z : {double(c.zn), double(c.zf)}) {
      double depth = z == c.zn ? 0 : 1;
      EXPECT_TRUE(Near(mathref::ApplyPoint(m, {0, 0, z}), V3{0, 0, depth}, 1e-5));
      EXPECT_TRUE(Near(mathref::ApplyPoint(m, {z * t * c.aspect, -z * t, z}), V3{1, -1, depth}, 1e-5));
    }
    // Depth grows with distance.
    EXPECT_GT(mathref::ApplyPoint(m, {0, 0, (c.zn + c.zf) / 2.0}).z, 0.5);
  }
}

TEST(GpukitMatrix, OrthographicMapsTheBoxOntoClipSpace) {
  D3DMATRIX m;
  MatrixOrthoLH(&m, 640, 480, 1, 11);
  EXPECT_TRUE(Near(mathref::ApplyPoint(m, {320, -240, 1}), V3{1, -1, 0}, 1e-6));
  EXPECT_TRUE(Near(mathref::ApplyPoint(m, {-160, 120, 6}), V3{-0.5, 0.5, 0.5}, 1e-6));
  MatrixOrthoOffCenterLH(&m, 10, 30, -5, 15, 2, 4);
  EXPECT_TRUE(Near(mathref::ApplyPoint(m, {10, -5, 2}), V3{-1, -1, 0}, 1e-6));
  EXPECT_TRUE(Near(mathref::ApplyPoint(m, {30, 15, 4}), V3{1, 1, 1}, 1e-6));
}

TEST(GpukitMatrix, LookAtPutsTheEyeAtTheOriginAndTheTargetOnPlusZ) {
  struct Case {
    D3DVECTOR eye, at, up;
  } cases[] = {
      {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}},  // looking along +X
      {{3, 4, -10}, {-2, 1, 5}, {0, 1, 0}},
      {{1, 1, 1}, {1, -9, 1}, {0, 0, 1}},  // looking straight down
  };
  for (const Case& c : cases) {
    D3DMATRIX m, product, transposed;
    MatrixLookAtLH(&m, &c.eye, &c.at, &c.up);
    V3 eye{c.eye.x, c.eye.y, c.eye.z}, at{c.at.x, c.at.y, c.at.z}, d{at.x - eye.x, at.y - eye.y, at.z - eye.z};
    EXPECT_TRUE(Near(mathref::ApplyPoint(m, eye), V3{0, 0, 0}, 1e-5));
    EXPECT_TRUE(Near(mathref::ApplyPoint(m, at), V3{0, 0, std::sqrt(mathref::Dot(d, d))}, 1e-5));
    // Up stays up, and the rotation part is orthonormal.
    EXPECT_GT(mathref::ApplyDirection(m, {c.up.x, c.up.y, c.up.z}).y, 0);
    MatrixTranspose(&transposed, &m);
    for (int j = 0; j < 3; ++j) transposed.m[j][3] = transposed.m[3][j] = 0;
    MatrixMultiply(&product, &m, &transposed);
    product.m[3][3] = 1;
    for (int j = 0; j < 3; ++j) product.m[3][j] = 0;
    EXPECT_TRUE(IsIdentity(product, 1e-6));
    // A turn, not a mirror: the view keeps the left-handed axes.
    EXPECT_NEAR(MatrixDeterminant(&m), 1, 1e-5);
  }
}

}  // namespace
