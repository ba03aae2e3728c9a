#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gpukit/math.h"
#include "reference.h"

namespace {

using mathref::Near;
using mathref::V3;
using pgpu::D3DVECTOR;
using namespace pgpukit;

// An 84-byte vertex record with the position first, as the engine's surfaces store it.
struct Record {
  float position[3];
  unsigned char rest[72];
};
static_assert(sizeof(Record) == 84);

TEST(GpukitBounds, SphereAndBoxOverStridedPositions) {
  const float positions[][3] = {{1, 2, 3}, {-4, 0, 1}, {2, -6, 5}, {0, 1, -2}, {3, 3, 3}};
  std::vector<Record> records(5);
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (int k = 0; k < 3; ++k) records[i].position[k] = positions[i][k];
    std::fill(std::begin(records[i].rest), std::end(records[i].rest), 0xEE);
  }
  V3 mean{0.4, 0, 2};
  double largest = 0;
  for (const auto& p : positions) {
    V3 d{p[0] - mean.x, p[1] - mean.y, p[2] - mean.z};
    largest = std::max(largest, std::sqrt(mathref::Dot(d, d)));
  }
  D3DVECTOR centre, min, max;
  float radius = -1;
  auto* first = reinterpret_cast<const D3DVECTOR*>(records[0].position);
  ASSERT_EQ(ComputeBoundingSphere(first, 5, sizeof(Record), &centre, &radius), pgpu::D3D_OK);
  EXPECT_TRUE(Near(centre, mean, 1e-6));
  EXPECT_NEAR(radius, largest, 1e-5);
  ASSERT_EQ(ComputeBoundingBox(first, 5, sizeof(Record), &min, &max), pgpu::D3D_OK);
  EXPECT_TRUE(Near(min, V3{-4, -6, -2}, 0));
  EXPECT_TRUE(Near(max, V3{3, 3, 5}, 0));
  // A single vertex: a point.
  ASSERT_EQ(ComputeBoundingSphere(first, 1, sizeof(Record), &centre, &radius), pgpu::D3D_OK);
  EXPECT_TRUE(Near(centre, V3{1, 2, 3}, 0));
  EXPECT_EQ(radius, 0.0f);
}

TEST(GpukitBounds, NoVerticesReadNothingAndNullPointersFail) {
  // A position of no storage: with no vertices, nothing behind it may be read (ASan watches).
  std::vector<float> empty;
  empty.reserve(1);
  auto* first = reinterpret_cast<const D3DVECTOR*>(empty.data());
  D3DVECTOR centre{9, 9, 9}, min{9, 9, 9}, max{9, 9, 9};
  float radius = 9;
  EXPECT_EQ(ComputeBoundingSphere(first, 0, 84, &centre, &radius), pgpu::D3D_OK);
  EXPECT_TRUE(Near(centre, V3{0, 0, 0}, 0));
  EXPECT_EQ(radius, 0.0f);
  EXPECT_EQ(ComputeBoundingBox(first, 0, 84, &min, &max), pgpu::D3D_OK);
  EXPECT_TRUE(Near(min, V3{0, 0, 0}, 0));
  EXPECT_TRUE(Near(max, V3{0, 0, 0}, 0));
  EXPECT_EQ(ComputeBoundingSphere(nullptr, 3, 84, &centre, &radius), pgpu::D3DERR_INVALIDCALL);
  EXPECT_EQ(ComputeBoundingBox(nullptr, 3, 84, &min, &max), pgpu::D3DERR_INVALIDCALL);
  EXPECT_EQ(ComputeBoundingSphere(first, 0, 84, nullptr, &radius), pgpu::D3DERR_INVALIDCALL);
}

}  // namespace
