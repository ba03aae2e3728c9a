// The D3DX 9 matrix, vector, plane and bounding-volume helpers, computing what D3DX
// documents for them.
//
// Direct3D conventions throughout: left-handed coordinates, row vectors (a point is the row
// (x, y, z, 1) times the matrix), the translation in the fourth row, and the product a * b
// applies a first. Angles are radians. As in D3DX, every function writes through `out` and
// returns it, and `out` may be one of the inputs.
#pragma once

#include "platform/gpu/types.h"

namespace pgpukit {

using pgpu::D3DMATRIX;
using pgpu::D3DVECTOR;

struct Vector4 {
  float x, y, z, w;
};

// The plane a*x + b*y + c*z + d = 0.
struct Plane {
  float a, b, c, d;
};

// A rotation quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quat {
  float x, y, z, w;
};

// ---- Matrices ---------------------------------------------------------------------------
D3DMATRIX* MatrixIdentity(D3DMATRIX* out);
D3DMATRIX* MatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
D3DMATRIX* MatrixTranspose(D3DMATRIX* out, const D3DMATRIX* m);
float MatrixDeterminant(const D3DMATRIX* m);
// Null for a singular matrix (determinant 0), and `out` is then left as it was. The
// determinant goes to *determinant when it is given, singular or not.
D3DMATRIX* MatrixInverse(D3DMATRIX* out, float* determinant, const D3DMATRIX* m);

D3DMATRIX* MatrixTranslation(D3DMATRIX* out, float x, float y, float z);
D3DMATRIX* MatrixScaling(D3DMATRIX* out, float x, float y, float z);
// A positive angle turns, about X, +Y towards +Z; about Y, +Z towards +X; about Z, +X
// towards +Y.
D3DMATRIX* MatrixRotationX(D3DMATRIX* out, float angle);
D3DMATRIX* MatrixRotationY(D3DMATRIX* out, float angle);
D3DMATRIX* MatrixRotationZ(D3DMATRIX* out, float angle);
// About any axis (normalised here), with the same sense as the three above.
D3DMATRIX* MatrixRotationAxis(D3DMATRIX* out, const D3DVECTOR* axis, float angle);
// The rotation of a unit quaternion.
D3DMATRIX* MatrixRotationQuaternion(D3DMATRIX* out, const Quat* q);
// RotationZ(roll) * RotationX(pitch) * RotationY(yaw): roll first, then pitch, then yaw.
D3DMATRIX* MatrixRotationYawPitchRoll(D3DMATRIX* out, float yaw, float pitch, float roll);

// The view from `eye` towards `at`: eye goes to the origin and the line of sight to +Z.
D3DMATRIX* MatrixLookAtLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at,
                          const D3DVECTOR* up);
// Depth maps to 0 at the near distance and to 1 at the far one.
D3DMATRIX* MatrixPerspectiveFovLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DMATRIX* MatrixOrthoLH(D3DMATRIX* out, float width, float height, float zn, float zf);
D3DMATRIX* MatrixOrthoOffCenterLH(D3DMATRIX* out, float left, float right, float bottom,
                                  float top, float zn, float zf);

// ---- Vectors ----------------------------------------------------------------------------
// (v, 1) * m, divided by its w.
D3DVECTOR* Vec3TransformCoord(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);
// (v, 0) * m: a direction, untouched by the translation.
D3DVECTOR* Vec3TransformNormal(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);
// (v, 1) * m.
Vector4* Vec3Transform(Vector4* out, const D3DVECTOR* v, const D3DMATRIX* m);
// The zero vector stays zero.
D3DVECTOR* Vec3Normalize(D3DVECTOR* out, const D3DVECTOR* v);
D3DVECTOR* Vec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
float Vec3Dot(const D3DVECTOR* a, const D3DVECTOR* b);
float Vec3Length(const D3DVECTOR* v);
// v * world * view * projection (a null matrix counts as the identity), divided by w, then
// into the viewport: x = X + (1 + x) * Width / 2, y = Y + (1 - y) * Height / 2,
// z = MinZ + z * (MaxZ - MinZ).
D3DVECTOR* Vec3Project(D3DVECTOR* out, const D3DVECTOR* v, const pgpu::D3DVIEWPORT9* viewport,
                       const D3DMATRIX* projection, const D3DMATRIX* view, const D3DMATRIX* world);

// ---- Planes -----------------------------------------------------------------------------
// Normal = normalised (p1 - p0) x (p2 - p0), d = -normal . p0.
Plane* PlaneFromPoints(Plane* out, const D3DVECTOR* p0, const D3DVECTOR* p1, const D3DVECTOR* p2);
// All four numbers divided by the length of (a, b, c); a plane without normal becomes zero.
Plane* PlaneNormalize(Plane* out, const Plane* p);
float PlaneDotCoord(const Plane* p, const D3DVECTOR* v);

// ---- Bounding volumes over vertex data --------------------------------------------------
// `first` is the position of the first vertex; each next one lies `stride` bytes further.
// D3DERR_INVALIDCALL for a null pointer. No vertices give the point sphere and the point box
// at the origin.
//
// Centre = the mean of the positions, radius = the largest distance from it.
pgpu::HRESULT ComputeBoundingSphere(const D3DVECTOR* first, pgpu::DWORD count, pgpu::DWORD stride,
                                    D3DVECTOR* centre, float* radius);
// The component-wise minimum and maximum.
pgpu::HRESULT ComputeBoundingBox(const D3DVECTOR* first, pgpu::DWORD count, pgpu::DWORD stride,
                                 D3DVECTOR* min, D3DVECTOR* max);

}  // namespace pgpukit
