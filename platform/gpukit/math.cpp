// Matrices, vectors and planes. Each result is built in a local first, so that `out` may
// alias an input.
#include "platform/gpukit/math.h"

#include <cmath>

namespace pgpukit {

namespace {

D3DMATRIX Rows(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
               float m24, float m31, float m32, float m33, float m34, float m41, float m42,
               float m43, float m44) {
  return D3DMATRIX{{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34},
                    {m41, m42, m43, m44}}};
}

D3DMATRIX* Store(D3DMATRIX* out, const D3DMATRIX& value) {
  *out = value;
  return out;
}

D3DVECTOR* Store(D3DVECTOR* out, float x, float y, float z) {
  *out = D3DVECTOR{x, y, z};
  return out;
}

D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The six 2 by 2 minors of two rows, in the order (01, 02, 03, 12, 13, 23) of their columns.
struct Minors {
  double m[6];
};

Minors PairMinors(const float* r, const float* s) {
  return {{double(r[0]) * s[1] - double(r[1]) * s[0], double(r[0]) * s[2] - double(r[2]) * s[0],
           double(r[0]) * s[3] - double(r[3]) * s[0], double(r[1]) * s[2] - double(r[2]) * s[1],
           double(r[1]) * s[3] - double(r[3]) * s[1], double(r[2]) * s[3] - double(r[3]) * s[2]}};
}

// Laplace expansion by the first two rows (minors s) against the last two (minors c).
double Determinant(const Minors& s, const Minors& c) {
  return s.m[0] * c.m[5] - s.m[1] * c.m[4] + s.m[2] * c.m[3] + s.m[3] * c.m[2] - s.m[4] * c.m[1] +
         s.m[5] * c.m[0];
}

}  // namespace

// ---- Matrices ---------------------------------------------------------------------------

D3DMATRIX* MatrixIdentity(D3DMATRIX* out) {
  return Store(out, Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

D3DMATRIX* MatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  return Store(out, r);
}

D3DMATRIX* MatrixTranspose(D3DMATRIX* out, const D3DMATRIX* m) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  return Store(out, r);
}

float MatrixDeterminant(const D3DMATRIX* m) {
  return float(Determinant(PairMinors(m->m[0], m->m[1]), PairMinors(m->m[2], m->m[3])));
}

D3DMATRIX* MatrixInverse(D3DMATRIX* out, float* determinant, const D3DMATRIX* m) {
  const float* r0 = m->m[0];
  const float* r1 = m->m[1];
  const float* r2 = m->m[2];
  const float* r3 = m->m[3];
  // s: minors of rows 0 and 1; c: minors of rows 2 and 3 (column pairs 01 02 03 12 13 23).
  Minors s = PairMinors(r0, r1);
  Minors c = PairMinors(r2, r3);
  // In double precision: the cofactors of a float matrix then round only once.
  double det = Determinant(s, c);
  if (determinant != nullptr) *determinant = float(det);
  if (det == 0.0) return nullptr;
  double k = 1.0 / det;
  double inv[4][4] = {
      {(r1[1] * c.m[5] - r1[2] * c.m[4] + r1[3] * c.m[3]),
       (-r0[1] * c.m[5] + r0[2] * c.m[4] - r0[3] * c.m[3]),
       (r3[1] * s.m[5] - r3[2] * s.m[4] + r3[3] * s.m[3]),
       (-r2[1] * s.m[5] + r2[2] * s.m[4] - r2[3] * s.m[3])},
      {(-r1[0] * c.m[5] + r1[2] * c.m[2] - r1[3] * c.m[1]),
       (r0[0] * c.m[5] - r0[2] * c.m[2] + r0[3] * c.m[1]),
       (-r3[0] * s.m[5] + r3[2] * s.m[2] - r3[3] * s.m[1]),
       (r2[0] * s.m[5] - r2[2] * s.m[2] + r2[3] * s.m[1])},
      {(r1[0] * c.m[4] - r1[1] * c.m[2] + r1[3] * c.m[0]),
       (-r0[0] * c.m[4] + r0[1] * c.m[2] - r0[3] * c.m[0]),
       (r3[0] * s.m[4] - r3[1] * s.m[2] + r3[3] * s.m[0]),
       (-r2[0] * s.m[4] + r2[1] * s.m[2] - r2[3] * s.m[0])},
      {(-r1[0] * c.m[3] + r1[1] * c.m[1] - r1[2] * c.m[0]),
       (r0[0] * c.m[3] - r0[1] * c.m[1] + r0[2] * c.m[0]),
       (-r3[0] * s.m[3] + r3[1] * s.m[1] - r3[2] * s.m[0]),
       (r2[0] * s.m[3] - r2[1] * s.m[1] + r2[2] * s.m[0])}};
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = float(inv[i][j] * k);
  return Store(out, r);
}

D3DMATRIX* MatrixTranslation(D3DMATRIX* out, float x, float y, float z) {
  return Store(out, Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1));
}

D3DMATRIX* MatrixScaling(D3DMATRIX* out, float x, float y, float z) {
  return Store(out, Rows(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1));
}

D3DMATRIX* MatrixRotationX(D3DMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return Store(out, Rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
}

D3DMATRIX* MatrixRotationY(D3DMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return Store(out, Rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
}

D3DMATRIX* MatrixRotationZ(D3DMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return Store(out, Rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

D3DMATRIX* MatrixRotationAxis(D3DMATRIX* out, const D3DVECTOR* axis, float angle) {
  D3DVECTOR n;
  Vec3Normalize(&n, axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return Store(out, Rows(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                         t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                         t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                         0, 0, 0, 1));
}

D3DMATRIX* MatrixRotationQuaternion(D3DMATRIX* out, const Quat* q) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  return Store(out, Rows(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
                         2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,
                         2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,
                         0, 0, 0, 1));
}

D3DMATRIX* MatrixRotationYawPitchRoll(D3DMATRIX* out, float yaw, float pitch, float roll) {
  D3DMATRIX z, x, y;
  MatrixRotationZ(&z, roll);
  MatrixRotationX(&x, pitch);
  MatrixRotationY(&y, yaw);
  MatrixMultiply(&z, &z, &x);
  return MatrixMultiply(out, &z, &y);
}

D3DMATRIX* MatrixLookAtLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at,
                          const D3DVECTOR* up) {
  D3DVECTOR zaxis = Minus(*at, *eye), xaxis, yaxis;
  Vec3Normalize(&zaxis, &zaxis);
  Vec3Cross(&xaxis, up, &zaxis);
  Vec3Normalize(&xaxis, &xaxis);
  Vec3Cross(&yaxis, &zaxis, &xaxis);
  return Store(out, Rows(xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z,
                         yaxis.z, zaxis.z, 0, -Vec3Dot(&xaxis, eye), -Vec3Dot(&yaxis, eye),
                         -Vec3Dot(&zaxis, eye), 1));
}

D3DMATRIX* MatrixPerspectiveFovLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf) {
  float ys = 1 / std::tan(fovy / 2);
  float xs = ys / aspect;
  float q = zf / (zf - zn);
  return Store(out, Rows(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0));
}

D3DMATRIX* MatrixOrthoLH(D3DMATRIX* out, float width, float height, float zn, float zf) {
  return Store(out, Rows(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0,
                         zn / (zn - zf), 1));
}

D3DMATRIX* MatrixOrthoOffCenterLH(D3DMATRIX* out, float left, float right, float bottom,
                                  float top, float zn, float zf) {
  return Store(out, Rows(2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0, 0, 0,
                         1 / (zf - zn), 0, (left + right) / (left - right),
                         (top + bottom) / (bottom - top), zn / (zn - zf), 1));
}

// ---- Vectors ----------------------------------------------------------------------------

Vector4* Vec3Transform(Vector4* out, const D3DVECTOR* v, const D3DMATRIX* m) {
  const auto& a = m->m;
  Vector4 r{v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + a[3][0],
            v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + a[3][1],
            v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + a[3][2],
            v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + a[3][3]};
  *out = r;
  return out;
}

D3DVECTOR* Vec3TransformCoord(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m) {
  Vector4 r;
  Vec3Transform(&r, v, m);
  return Store(out, r.x / r.w, r.y / r.w, r.z / r.w);
}

D3DVECTOR* Vec3TransformNormal(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m) {
  const auto& a = m->m;
  return Store(out, v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0],
               v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1],
               v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2]);
}

D3DVECTOR* Vec3Normalize(D3DVECTOR* out, const D3DVECTOR* v) {
  float length = Vec3Length(v);
  if (length == 0) return Store(out, 0, 0, 0);
  return Store(out, v->x / length, v->y / length, v->z / length);
}

D3DVECTOR* Vec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
  return Store(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
               a->x * b->y - a->y * b->x);
}

float Vec3Dot(const D3DVECTOR* a, const D3DVECTOR* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

float Vec3Length(const D3DVECTOR* v) { return std::sqrt(Vec3Dot(v, v)); }

D3DVECTOR* Vec3Project(D3DVECTOR* out, const D3DVECTOR* v, const pgpu::D3DVIEWPORT9* viewport,
                       const D3DMATRIX* projection, const D3DMATRIX* view, const D3DMATRIX* world) {
  D3DMATRIX m;
  MatrixIdentity(&m);
  if (world != nullptr) m = *world;
  if (view != nullptr) MatrixMultiply(&m, &m, view);
  if (projection != nullptr) MatrixMultiply(&m, &m, projection);
  D3DVECTOR p;
  Vec3TransformCoord(&p, v, &m);
  float width = float(viewport->Width), height = float(viewport->Height);
  return Store(out, float(viewport->X) + (1 + p.x) * width / 2,
               float(viewport->Y) + (1 - p.y) * height / 2,
               viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ));
}

// ---- Planes -----------------------------------------------------------------------------

Plane* PlaneFromPoints(Plane* out, const D3DVECTOR* p0, const D3DVECTOR* p1, const D3DVECTOR* p2) {
  D3DVECTOR e1 = Minus(*p1, *p0), e2 = Minus(*p2, *p0), n;
  Vec3Cross(&n, &e1, &e2);
  Vec3Normalize(&n, &n);
  *out = Plane{n.x, n.y, n.z, -Vec3Dot(&n, p0)};
  return out;
}

Plane* PlaneNormalize(Plane* out, const Plane* p) {
  float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (length == 0) {
    *out = Plane{0, 0, 0, 0};
  } else {
    *out = Plane{p->a / length, p->b / length, p->c / length, p->d / length};
  }
  return out;
}

float PlaneDotCoord(const Plane* p, const D3DVECTOR* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

}  // namespace pgpukit
