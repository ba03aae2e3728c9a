// The engine's own math types: a vector, a rotation quaternion with its Euler angles in
// degrees, the 4 by 4 matrix record and a camera's view volume. Matrix products, inverses,
// point transforms and projections come from platform/gpukit, which these types pass to
// directly: a Vector3 is a pgpu::D3DVECTOR, a Matrix4 a pgpu::D3DMATRIX and a Quaternion a
// pgpukit::Quat, with the same layout.
//
// Sign conventions of every angle at the export interface: a positive yaw (about Y) turns +Z
// towards -X, a positive pitch (about X) turns +Z towards -Y, a positive roll (about Z) turns
// +X towards +Y; three angles together apply roll first, then pitch, then yaw.
//
// "With the snap" below: each component whose magnitude is below 0.00001 is stored as 0, so
// that the rounding noise of rotations does not linger as tiny non-zero values.
#pragma once

#include <type_traits>

#include "platform/gpu/types.h"
#include "platform/gpukit/math.h"

namespace pelm {

// The snap of one component.
inline float Snap(float v) { return (v < 0.00001f && v > -0.00001f) ? 0.0f : v; }

// Three floats x, y, z (0 when not given); the constructors store values as given, without
// the snap.
struct Vector3 : pgpu::D3DVECTOR {
  constexpr Vector3() : D3DVECTOR{0, 0, 0} {}
  constexpr Vector3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
  constexpr Vector3(const pgpu::D3DVECTOR& other) : D3DVECTOR(other) {}  // implicit: the same record

  // Stores the three values with the snap.
  void Set(float x_, float y_, float z_);
  // Multiplies in place, no snap.
  void Scale(float s);
  // New vectors, with the snap.
  Vector3 Negated() const;
  Vector3 Add(const Vector3& b) const;
  Vector3 Sub(const Vector3& b) const;
  Vector3 Scaled(float s) const;
  float Length() const;
  // Divides by the length in place, without snap or guard: the zero vector becomes not-a-number.
  void Normalize();
  // a + (b - a) * t, each step with the snap.
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
};

// The factor by which a scale can stretch a bounding sphere: its largest component in
// magnitude, so that a mirroring (negative) scale culls with its full size.
inline float LargestScale(const Vector3& s) {
  const float x = s.x < 0 ? -s.x : s.x, y = s.y < 0 ? -s.y : s.y, z = s.z < 0 ? -s.z : s.z;
  return x > y ? (x > z ? x : z) : (y > z ? y : z);
}

// Sixteen floats row by row, for row vectors: a point is (x, y, z, 1) times the matrix and the
// translation lies in the fourth row. A new matrix is all zeros.
struct Matrix4 : pgpu::D3DMATRIX {
  constexpr Matrix4() : D3DMATRIX{} {}
  constexpr Matrix4(const pgpu::D3DMATRIX& other) : D3DMATRIX(other) {}  // implicit: the same record

  void Set(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
           float m24, float m31, float m32, float m33, float m34, float m41, float m42,
           float m43, float m44);
  void Copy(const Matrix4& other) { *this = other; }
};

// A rotation (x, y, z, w); a new quaternion is the identity (0, 0, 0, 1). The constructor
// stores values as given, without the snap.
struct Quaternion : pgpukit::Quat {
  constexpr Quaternion() : Quat{0, 0, 0, 1} {}
  constexpr Quaternion(float x_, float y_, float z_, float w_) : Quat{x_, y_, z_, w_} {}

  // Stores the four values with the snap.
  void Set(float x_, float y_, float z_, float w_);
  void Assign(const Quaternion& q) { *this = q; }
  // Copies q with the snap.
  void AssignFrom(const Quaternion& q);
  // To unit length; a quaternion too small to scale safely is first divided by the sum of its
  // magnitudes, and one of four zeros becomes the identity.
  void Normalize();
  // The product this * q, with the snap. In its matrix, q applies to a vector first.
  Quaternion Multiply(const Quaternion& q) const;
  // The rotation matrix for row vectors, valid also for a quaternion not of unit length.
  Matrix4 ToMatrix() const;
  // The rotation that turns `from` onto `to` (both of unit length).
  void FromTwoVectors(const Vector3& from, const Vector3& to);
  // From angles in degrees: roll first, then pitch, then yaw.
  void FromEuler(float pitch, float yaw, float roll);
  void AssignEuler(float pitch, float yaw, float roll) { FromEuler(pitch, yaw, roll); }
  // The angles in degrees; FromEuler (p, y, r) gives p, y and r back while p lies inside
  // -90..90. Near a pitch of +-90 the yaw and roll are taken from a slightly turned copy.
  float Pitch() const;
  float Yaw() const;
  float Roll() const;
  // Between a (t = 0) and b (t = 1) along the shorter arc, with the snap; linear when the two
  // are nearly equal.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
};

// A plane a*x + b*y + c*z + d = 0 with (a, b, c) of unit length; the inner side is where the
// expression is above 0.
struct FrustumPlane {
  float a = 0, b = 0, c = 0, d = 0;
  float Distance(float x, float y, float z) const { return a * x + b * y + c * z + d; }
};

// A camera's view volume.
struct Frustum {
  enum Side { kLeft, kRight, kTop, kBottom, kNear, kFar };
  FrustumPlane planes[6];

  // Extracts the six planes from view * projection.
  void Update(const Matrix4& view, const Matrix4& projection);
  // Strictly on the inner side of all six planes.
  bool ContainsPoint(float x, float y, float z) const;
  // False once one plane leaves the whole sphere outside or touching; true otherwise.
  bool ContainsSphere(float x, float y, float z, float radius) const;
  // False once one plane has all eight corners outside or on it; true otherwise.
  bool ContainsBox(float min_x, float min_y, float min_z, float max_x, float max_y,
                   float max_z) const;
};

static_assert(sizeof(Vector3) == 3 * sizeof(float) && alignof(Vector3) == alignof(float));
static_assert(sizeof(Matrix4) == sizeof(pgpu::D3DMATRIX) && sizeof(Matrix4) == 16 * sizeof(float));
static_assert(sizeof(Quaternion) == 4 * sizeof(float));
static_assert(std::is_standard_layout_v<Vector3> && std::is_standard_layout_v<Matrix4> &&
              std::is_standard_layout_v<Quaternion>);

}  // namespace pelm
