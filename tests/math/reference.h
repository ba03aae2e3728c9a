// Reference geometry for the math tests, written from the textbook formulas and sharing no
// code with the engine: Rodrigues' rotation, the row-vector product and a point check.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace mathref {

struct V3 {
  double x, y, z;
};

inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// v turned by `radians` about the axis k (any length) by Rodrigues' formula:
// v cos t + (k x v) sin t + k (k . v)(1 - cos t). About +Y a positive angle turns +Z towards +X.
inline V3 Rotate(V3 v, V3 k, double radians) {
  double n = std::sqrt(Dot(k, k));
  k = {k.x / n, k.y / n, k.z / n};
  double c = std::cos(radians), s = std::sin(radians);
  V3 kv = Cross(k, v);
  double kd = Dot(k, v) * (1 - c);
  return {v.x * c + kv.x * s + k.x * kd, v.y * c + kv.y * s + k.y * kd, v.z * c + kv.z * s + k.z * kd};
}

inline double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The row (v, 1) times a 4 by 4 matrix given as m[row][column], divided by w.
template <class Matrix>
V3 ApplyPoint(const Matrix& matrix, V3 v) {
  const auto& m = matrix.m;
  double r[4];
  for (int c = 0; c < 4; ++c) r[c] = v.x * m[0][c] + v.y * m[1][c] + v.z * m[2][c] + m[3][c];
  return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

// The direction v times the upper 3 by 3 part.
template <class Matrix>
V3 ApplyDirection(const Matrix& matrix, V3 v) {
  const auto& m = matrix.m;
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

template <class A, class B>
::testing::AssertionResult Near(const A& actual, const B& expected, double tolerance) {
  double dx = actual.x - expected.x, dy = actual.y - expected.y, dz = actual.z - expected.z;
  if (std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance && std::fabs(dz) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") is not (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ") within " << tolerance;
}

inline constexpr V3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

}  // namespace mathref
