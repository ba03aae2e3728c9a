#include "engine/collision_geometry.h"

#include <cfloat>
#include <cmath>

namespace pelm {

namespace {

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3 Minus(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }

float At(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Row i of a rotation matrix: where the box's own axis i points in the world.
Vector3 Row(const Matrix4& m, int i) { return Vector3(m.m[i][0], m.m[i][1], m.m[i][2]); }

// A box-space point carried into world axes (row vector times the matrix, no translation).
Vector3 ToWorld(const Vector3& c, const Matrix4& m) {
  return Vector3(c.x * m.m[0][0] + c.y * m.m[1][0] + c.z * m.m[2][0],
                 c.x * m.m[0][1] + c.y * m.m[1][1] + c.z * m.m[2][1],
                 c.x * m.m[0][2] + c.y * m.m[1][2] + c.z * m.m[2][2]);
}

}  // namespace

float PointTriangleSquaredDistance(const Vector3& p, const Vector3& k0, const Vector3& e1, const Vector3& e2,
                                   float* s_out, float* t_out) {
  // The quadratic |k0 + s e1 + t e2 - p|^2 = a s^2 + 2 b s t + c t^2 + 2 d s + 2 e t + f over
  // the triangle s >= 0, t >= 0, s + t <= 1, minimised region by region.
  const Vector3 g = Minus(k0, p);
  const float a = Dot(e1, e1), b = Dot(e1, e2), c = Dot(e2, e2);
  const float d = Dot(e1, g), e = Dot(e2, g), f = Dot(g, g);
  const float det = std::fabs(a * c - b * b);
  float s = b * e - c * d;
  float t = b * d - a * e;
  float sq = 0;
  auto interior = [&] { return s * (a * s + b * t + 2 * d) + t * (b * s + c * t + 2 * e) + f; };
  // Along the edge t = 0 (from k0 towards k0 + e1).
  auto edge_s = [&] {
    t = 0;
    if (d >= 0) {
      s = 0;
      sq = f;
    } else if (-d >= a) {
      s = 1;
      sq = a + 2 * d + f;
    } else {
      s = -d / a;
      sq = d * s + f;
    }
  };
  // Along the edge s = 0 (from k0 towards k0 + e2).
  auto edge_t = [&] {
    s = 0;
    if (e >= 0) {
      t = 0;
      sq = f;
    } else if (-e >= c) {
      t = 1;
      sq = c + 2 * e + f;
    } else {
      t = -e / c;
      sq = e * t + f;
    }
  };
  // Along the edge s + t = 1, from (s, t) = (0, 1) by `numer` over its length.
  auto edge_st = [&](float numer) {
    const float denom = a - 2 * b + c;
    if (numer <= 0) {
      s = 0;
      t = 1;
      sq = c + 2 * e + f;
    } else if (numer >= denom) {
      s = 1;
      t = 0;
      sq = a + 2 * d + f;
    } else {
      s = numer / denom;
      t = 1 - s;
      sq = interior();
    }
  };

  if (s + t <= det) {
    if (s < 0) {
      if (t < 0) {
        // Beyond the corner k0: the nearer of its two edges.
        if (d < 0)
          edge_s();
        else
          edge_t();
      } else {
        edge_t();
      }
    } else if (t < 0) {
      edge_s();
    } else if (det == 0) {
      s = t = 0;
      sq = FLT_MAX;
    } else {
      const float inv = 1 / det;
      s *= inv;
      t *= inv;
      sq = interior();
    }
  } else {
    if (s < 0) {
      // Beyond the corner k0 + e2: the far edge or the edge s = 0.
      const float tmp0 = b + d, tmp1 = c + e;
      if (tmp1 > tmp0)
        edge_st(tmp1 - tmp0);
      else
        edge_t();
    } else if (t < 0) {
      // Beyond the corner k0 + e1: the far edge or the edge t = 0.
      const float tmp0 = b + e, tmp1 = a + d;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0, denom = a - 2 * b + c;
        if (numer >= denom) {
          t = 1;
          s = 0;
          sq = c + 2 * e + f;
        } else {
          t = numer / denom;
          s = 1 - t;
          sq = interior();
        }
      } else {
        edge_s();
      }
    } else {
      edge_st(c + e - b - d);
    }
  }
  *s_out = s;
  *t_out = t;
  return sq;
}

bool TestSphereTriangle(const Vector3& p, float r, const Vector3& k0, const Vector3& e1, const Vector3& e2,
                        SphereTriangleHit* hit) {
  const Vector3 n = Cross(e1, e2);
  const float length = std::sqrt(Dot(n, n));
  if (!(length > 0)) return false;
  const float h = Dot(Minus(p, k0), n) / length;
  if (h < 0) return false;
  float s = 0, t = 0;
  const float sq = PointTriangleSquaredDistance(p, k0, e1, e2, &s, &t);
  if (!(std::sqrt(std::fabs(sq)) < r)) return false;
  hit->depth = r - h;
  hit->s = s;
  hit->t = t;
  return true;
}

bool TestSphereBox(const Vector3& offset, float r, const Matrix4& rotation, const Vector3& half, SphereBoxHit* hit) {
  // The rows of a rotation are orthonormal, so its transpose undoes it: the box coordinates
  // of the centre are its dot products with the box's axes.
  const float c[3] = {Dot(offset, Row(rotation, 0)), Dot(offset, Row(rotation, 1)), Dot(offset, Row(rotation, 2))};
  const float h[3] = {half.x, half.y, half.z};
  float q[3];
  int clamped = -1;
  for (int i = 0; i < 3; ++i) {
    q[i] = c[i] < -h[i] ? -h[i] : (c[i] > h[i] ? h[i] : c[i]);
    if (q[i] != c[i] && clamped < 0) clamped = i;
  }
  auto face_normal = [&](int axis) {
    Vector3 n = Row(rotation, axis);
    n.Scale(c[axis] > 0 ? 1.0f : -1.0f);
    return n;
  };
  if (clamped < 0) {
    // Inside: out through the nearest face.
    int axis = 0;
    float least = h[0] - std::fabs(c[0]);
    for (int i = 1; i < 3; ++i) {
      const float penetration = h[i] - std::fabs(c[i]);
      if (penetration < least) {
        least = penetration;
        axis = i;
      }
    }
    float on_face[3] = {c[0], c[1], c[2]};
    on_face[axis] = c[axis] > 0 ? h[axis] : -h[axis];
    hit->normal = face_normal(axis);
    hit->depth = least + r;
    hit->point = ToWorld(Vector3(on_face[0], on_face[1], on_face[2]), rotation);
    return true;
  }
  const Vector3 s = ToWorld(Vector3(q[0], q[1], q[2]), rotation);
  Vector3 w;
  w.Set(offset.x - s.x, offset.y - s.y, offset.z - s.z);
  const float distance = w.Length();
  const float depth = r - distance;
  if (depth < 0) return false;
  if (distance > 0) {
    w.Scale(1 / distance);
    hit->normal = w;
  } else {
    // The centre lies on the box's surface: out through the face it is on.
    hit->normal = face_normal(clamped);
  }
  hit->depth = depth;
  hit->point = s;
  return true;
}

namespace {

constexpr float kPlaneEpsilon = 0.000001f;

float ZeroIfTiny(float v) { return std::fabs(v) < kPlaneEpsilon ? 0.0f : v; }

// The two ends, along the projection axis, of where a triangle crosses the other's plane.
// vv are its corners projected onto the axis, dd their signed distances from the plane. False
// when all three distances are 0 (the triangles share a plane).
bool PlaneCrossing(const float vv[3], const float dd[3], float* lo, float* hi) {
  const float d0d1 = dd[0] * dd[1], d0d2 = dd[0] * dd[2];
  // The corner alone on its side of the plane, then the other two.
  int lone, o1, o2;
  if (d0d1 > 0) {
    lone = 2, o1 = 0, o2 = 1;
  } else if (d0d2 > 0) {
    lone = 1, o1 = 0, o2 = 2;
  } else if (dd[1] * dd[2] > 0 || dd[0] != 0) {
    lone = 0, o1 = 1, o2 = 2;
  } else if (dd[1] != 0) {
    lone = 1, o1 = 0, o2 = 2;
  } else if (dd[2] != 0) {
    lone = 2, o1 = 0, o2 = 1;
  } else {
    return false;
  }
  float a = vv[lone] + (vv[o1] - vv[lone]) * dd[lone] / (dd[lone] - dd[o1]);
  float b = vv[lone] + (vv[o2] - vv[lone]) * dd[lone] / (dd[lone] - dd[o2]);
  *lo = a < b ? a : b;
  *hi = a < b ? b : a;
  return true;
}

struct Projection {
  int i0, i1;
  float u(const Vector3& v) const { return At(v, i0); }
  float w(const Vector3& v) const { return At(v, i1); }
};

// Whether the segment v0 v1 crosses the segment u0 u1 in the projection (touching counts).
bool EdgesCross(const Projection& pr, const Vector3& v0, const Vector3& v1, const Vector3& u0, const Vector3& u1) {
  const float ax = pr.u(v1) - pr.u(v0), ay = pr.w(v1) - pr.w(v0);
  const float bx = pr.u(u0) - pr.u(u1), by = pr.w(u0) - pr.w(u1);
  const float cx = pr.u(v0) - pr.u(u0), cy = pr.w(v0) - pr.w(u0);
  const float f = ay * bx - ax * by;
  const float d = by * cx - bx * cy;
  if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
    const float e = ax * cy - ay * cx;
    if (f > 0) return e >= 0 && e <= f;
    return e <= 0 && e >= f;
  }
  return false;
}

// Whether p lies strictly inside the projected triangle u0 u1 u2 (either winding).
bool PointInside(const Projection& pr, const Vector3& p, const Vector3& u0, const Vector3& u1, const Vector3& u2) {
  auto side = [&](const Vector3& from, const Vector3& to) {
    const float a = pr.w(to) - pr.w(from);
    const float b = -(pr.u(to) - pr.u(from));
    const float c = -a * pr.u(from) - b * pr.w(from);
    return a * pr.u(p) + b * pr.w(p) + c;
  };
  const float d0 = side(u0, u1), d1 = side(u1, u2), d2 = side(u2, u0);
  return d0 * d1 > 0 && d0 * d2 > 0;
}

}  // namespace

bool TestCoplanarTriangles(const Vector3& n, const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                           const Vector3& b1, const Vector3& b2) {
  const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
  Projection pr{0, 1};
  if (nx > ny) {
    pr = nx > nz ? Projection{1, 2} : Projection{0, 1};
  } else {
    pr = nz > ny ? Projection{0, 1} : Projection{0, 2};
  }
  const Vector3* a[3] = {&a0, &a1, &a2};
  const Vector3* b[3] = {&b0, &b1, &b2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (EdgesCross(pr, *a[i], *a[(i + 1) % 3], *b[j], *b[(j + 1) % 3])) return true;
  return PointInside(pr, a0, b0, b1, b2) || PointInside(pr, b0, a0, a1, a2);
}

bool TestTrianglesIntersect(const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                            const Vector3& b1, const Vector3& b2) {
  const Vector3 na = Cross(Minus(a1, a0), Minus(a2, a0));
  const float da = -Dot(na, a0);
  const float db_[3] = {ZeroIfTiny(Dot(na, b0) + da), ZeroIfTiny(Dot(na, b1) + da), ZeroIfTiny(Dot(na, b2) + da)};
  if (db_[0] * db_[1] > 0 && db_[0] * db_[2] > 0) return false;

  const Vector3 nb = Cross(Minus(b1, b0), Minus(b2, b0));
  const float dbp = -Dot(nb, b0);
  const float da_[3] = {ZeroIfTiny(Dot(nb, a0) + dbp), ZeroIfTiny(Dot(nb, a1) + dbp), ZeroIfTiny(Dot(nb, a2) + dbp)};
  if (da_[0] * da_[1] > 0 && da_[0] * da_[2] > 0) return false;

  // Project onto the coordinate axis closest to the direction of the planes' common line.
  const Vector3 line = Cross(na, nb);
  int axis = 0;
  float largest = std::fabs(line.x);
  if (std::fabs(line.y) > largest) largest = std::fabs(line.y), axis = 1;
  if (std::fabs(line.z) > largest) axis = 2;
  const float va[3] = {At(a0, axis), At(a1, axis), At(a2, axis)};
  const float vb[3] = {At(b0, axis), At(b1, axis), At(b2, axis)};

  float a_lo, a_hi, b_lo, b_hi;
  if (!PlaneCrossing(va, da_, &a_lo, &a_hi)) return TestCoplanarTriangles(na, a0, a1, a2, b0, b1, b2);
  if (!PlaneCrossing(vb, db_, &b_lo, &b_hi)) return TestCoplanarTriangles(na, a0, a1, a2, b0, b1, b2);
  return !(a_hi < b_lo || b_hi < a_lo);
}

}  // namespace pelm
