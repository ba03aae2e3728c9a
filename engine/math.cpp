#include "engine/math.h"

#include <cmath>

namespace pelm {

namespace {

constexpr float kDegreesToRadians = 0.017453293f;
constexpr float kRadiansToDegrees = 57.295776f;

float Square(float v) { return v * v; }

}  // namespace

// ---- Vector3 ----------------------------------------------------------------------------

void Vector3::Set(float x_, float y_, float z_) {
  x = Snap(x_);
  y = Snap(y_);
  z = Snap(z_);
}

void Vector3::Scale(float s) {
  x *= s;
  y *= s;
  z *= s;
}

Vector3 Vector3::Negated() const {
  Vector3 r;
  r.Set(-x, -y, -z);
  return r;
}

Vector3 Vector3::Add(const Vector3& b) const {
  Vector3 r;
  r.Set(x + b.x, y + b.y, z + b.z);
  return r;
}

Vector3 Vector3::Sub(const Vector3& b) const {
  Vector3 r;
  r.Set(x - b.x, y - b.y, z - b.z);
  return r;
}

Vector3 Vector3::Scaled(float s) const {
  Vector3 r;
  r.Set(x * s, y * s, z * s);
  return r;
}

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3::Normalize() {
  float length = Length();
  x /= length;
  y /= length;
  z /= length;
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
  Vector3 d = b.Sub(a);
  d = d.Scaled(t);
  return a.Add(d);
}

// ---- Matrix4 ----------------------------------------------------------------------------

void Matrix4::Set(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                  float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                  float m43, float m44) {
  *this = Matrix4(pgpu::D3DMATRIX{{{m11, m12, m13, m14}, {m21, m22, m23, m24},
                                   {m31, m32, m33, m34}, {m41, m42, m43, m44}}});
}

// ---- Quaternion -------------------------------------------------------------------------

void Quaternion::Set(float x_, float y_, float z_, float w_) {
  x = Snap(x_);
  y = Snap(y_);
  z = Snap(z_);
  w = Snap(w_);
}

void Quaternion::AssignFrom(const Quaternion& q) { Set(q.x, q.y, q.z, q.w); }

void Quaternion::Normalize() {
  float length = std::sqrt(x * x + y * y + z * z + w * w);
  if (length < 0.000001f) {
    // Squaring would lose these components; scale them up first.
    float sum = std::fabs(x) + std::fabs(y) + std::fabs(z) + std::fabs(w);
    if (!(sum > 0)) {
      *this = Quaternion();
    } else {
      Set(x / sum, y / sum, z / sum, w / sum);
    }
    length = std::sqrt(x * x + y * y + z * z + w * w);
  }
  float k = 1 / length;
  x *= k;
  y *= k;
  z *= k;
  w *= k;
}

Quaternion Quaternion::Multiply(const Quaternion& q) const {
  Quaternion r;
  r.Set(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
        w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z);
  return r;
}

Matrix4 Quaternion::ToMatrix() const {
  float e = 2 / (x * x + y * y + z * z + w * w);
  Matrix4 m;
  m.Set(1 - e * (y * y + z * z), e * (x * y + w * z), e * (x * z - w * y), 0,  //
        e * (x * y - w * z), 1 - e * (x * x + z * z), e * (y * z + w * x), 0,  //
        e * (x * z + w * y), e * (y * z - w * x), 1 - e * (x * x + y * y), 0,  //
        0, 0, 0, 1);
  return m;
}

void Quaternion::FromTwoVectors(const Vector3& from, const Vector3& to) {
  Set(from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z,
      from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y + from.z * to.z);
  Normalize();
  w += 1;
  if (w <= 0.000001f) {
    // Opposite vectors: any half turn about an axis across `from` will do.
    if (from.x * from.x < from.z * from.z) {
      Set(0, from.z, -from.y, w);
    } else {
      Set(from.y, -from.x, 0, w);
    }
  }
  Normalize();
}

void Quaternion::FromEuler(float pitch, float yaw, float roll) {
  float hp = pitch * -0.5f * kDegreesToRadians;
  float hy = yaw * 0.5f * kDegreesToRadians;
  float hr = roll * -0.5f * kDegreesToRadians;
  Quaternion qroll, qpitch, qyaw;
  qroll.Set(0, 0, std::sin(hr), -std::cos(hr));
  qpitch.Set(std::sin(hp), 0, 0, -std::cos(hp));
  qyaw.Set(0, std::sin(hy), 0, -std::cos(hy));
  *this = qyaw.Multiply(qpitch).Multiply(qroll);
}

float Quaternion::Pitch() const {
  Quaternion q = *this;
  q.Normalize();
  return -std::atan2(2 * (q.y * q.z - q.w * q.x),
                     std::sqrt(Square(1 - 2 * (q.x * q.x + q.y * q.y)) +
                               Square(2 * (q.x * q.z + q.w * q.y)))) *
         kRadiansToDegrees;
}

namespace {

// The normalised copy that yaw and roll are read from. At a pitch of +-90 both vanish into
// atan2(0, 0); a small turn about X moves the copy off that point.
Quaternion EulerSource(const Quaternion& q) {
  Quaternion n = q;
  n.Normalize();
  float pitch = q.Pitch();
  if ((pitch > 89.99f && pitch < 90.01f) || (pitch > -90.01f && pitch < -89.99f)) {
    Quaternion nudge;
    nudge.Set(0.0001f, 0, 0, 1);
    n = n.Multiply(nudge);
  }
  return n;
}

}  // namespace

float Quaternion::Yaw() const {
  Quaternion q = EulerSource(*this);
  return -std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) *
         kRadiansToDegrees;
}

float Quaternion::Roll() const {
  Quaternion q = EulerSource(*this);
  return std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) *
         kRadiansToDegrees;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  Quaternion c = b;
  if (d < 0) {
    d = -d;
    c = Quaternion(-b.x, -b.y, -b.z, -b.w);
  }
  float wa = 1 - t, wb = t;
  if (1 - d > 0.0001f) {
    float angle = std::acos(d);
    float s = std::sin(angle);
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  Quaternion r;
  r.Set(wa * a.x + wb * c.x, wa * a.y + wb * c.y, wa * a.z + wb * c.z, wa * a.w + wb * c.w);
  return r;
}

// ---- Frustum ----------------------------------------------------------------------------

void Frustum::Update(const Matrix4& view, const Matrix4& projection) {
  Matrix4 m;
  pgpukit::MatrixMultiply(&m, &view, &projection);
  // A clip-space bound such as -w < x is a plane in world space: a column combination of m.
  auto column = [&m](int c) { return FrustumPlane{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
  FrustumPlane x = column(0), y = column(1), z = column(2), w = column(3);
  auto sum = [](const FrustumPlane& p, const FrustumPlane& q, float sign) {
    return FrustumPlane{p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
  };
  planes[kLeft] = sum(w, x, 1);
  planes[kRight] = sum(w, x, -1);
  planes[kTop] = sum(w, y, -1);
  planes[kBottom] = sum(w, y, 1);
  planes[kNear] = z;
  planes[kFar] = sum(w, z, -1);
  for (FrustumPlane& p : planes) {
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    p = FrustumPlane{p.a / length, p.b / length, p.c / length, p.d / length};
  }
}

bool Frustum::ContainsPoint(float x, float y, float z) const {
  for (const FrustumPlane& p : planes)
    if (!(p.Distance(x, y, z) > 0)) return false;
  return true;
}

bool Frustum::ContainsSphere(float x, float y, float z, float radius) const {
  for (const FrustumPlane& p : planes)
    if (p.Distance(x, y, z) <= -radius) return false;
  return true;
}

bool Frustum::ContainsBox(float min_x, float min_y, float min_z, float max_x, float max_y,
                          float max_z) const {
  for (const FrustumPlane& p : planes) {
    bool any_inside = false;
    for (int corner = 0; corner < 8 && !any_inside; ++corner) {
      float cx = (corner & 1) ? max_x : min_x;
      float cy = (corner & 2) ? max_y : min_y;
      float cz = (corner & 4) ? max_z : min_z;
      any_inside = !(p.Distance(cx, cy, cz) <= 0);
    }
    if (!any_inside) return false;
  }
  return true;
}

}  // namespace pelm
