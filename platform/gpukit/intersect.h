// Ray against triangle, two-sided.
#pragma once

#include "platform/gpu/types.h"

namespace pgpukit {

// The ray origin + t * direction against the triangle p0, p1, p2, from either side. On a hit
// gives t (in units of the direction's length) and the barycentric u (towards p1) and v
// (towards p2). Triangles behind the origin (t below 0), rays nearly parallel to the plane
// (scaled determinant below 0.0001) and not-a-number inputs miss.
bool IntersectRayTriangle(const pgpu::D3DVECTOR& origin, const pgpu::D3DVECTOR& direction,
                          const pgpu::D3DVECTOR& p0, const pgpu::D3DVECTOR& p1,
                          const pgpu::D3DVECTOR& p2, float* t, float* u, float* v);

}  // namespace pgpukit
