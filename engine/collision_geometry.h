// The geometric tests behind collisions: a sphere against a triangle, a sphere against an
// oriented box, and two triangles against each other. Pure functions of their arguments, in
// world space; the collision manager decides what a result means for its entities.
#pragma once

#include "engine/math.h"

namespace pelm {

// A sphere (centre p, radius r) against the triangle k0, k0 + e1, k0 + e2, seen from the front
// only: a centre behind the plane of e1 x e2 never hits. On a hit `depth` is how far the centre
// must move along the plane normal to sit r in front of the plane, and (s, t) place the
// triangle's nearest point at k0 + s e1 + t e2. A triangle without area gives no hit (its plane
// and its pushes would depend on where the world origin is).
struct SphereTriangleHit {
  float depth = 0;
  float s = 0, t = 0;
};
bool TestSphereTriangle(const Vector3& p, float r, const Vector3& k0, const Vector3& e1, const Vector3& e2,
                        SphereTriangleHit* hit);

// The nearest point of the triangle k0, k0 + e1, k0 + e2 to p, as (s, t) with the squared
// distance; a degenerate triangle whose nearest point falls in its interior answers the
// largest float.
float PointTriangleSquaredDistance(const Vector3& p, const Vector3& k0, const Vector3& e1, const Vector3& e2, float* s,
                                   float* t);

// A sphere whose centre lies at `offset` from the centre of a box with half sizes `half` along
// the axes of the rotation matrix `rotation` (rows are the box's axes in world space, for row
// vectors). On contact: the unit normal pointing out of the box towards the sphere, the depth
// the sphere must move along it to clear the box (touching counts, at depth 0), and the point
// of the box surface nearest the centre, relative to the box centre.
struct SphereBoxHit {
  Vector3 normal;
  float depth = 0;
  Vector3 point;
};
bool TestSphereBox(const Vector3& offset, float r, const Matrix4& rotation, const Vector3& half, SphereBoxHit* hit);

// Whether two triangles (corners in world space) share a point: the interval test on the line
// where their planes meet, with touching counting as an intersection, and for triangles in one
// plane the edge and containment test of TestCoplanarTriangles.
bool TestTrianglesIntersect(const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                            const Vector3& b1, const Vector3& b2);
// Both triangles in the plane of normal `n`: projected onto the coordinate plane that drops
// n's largest component, an edge of one crosses an edge of the other or a corner of one lies
// inside the other.
bool TestCoplanarTriangles(const Vector3& n, const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                           const Vector3& b1, const Vector3& b2);

}  // namespace pelm
