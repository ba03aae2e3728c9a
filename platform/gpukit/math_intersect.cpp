#include "platform/gpukit/intersect.h"

#include "platform/gpukit/math.h"

namespace pgpukit {

namespace {

D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

bool IntersectRayTriangle(const D3DVECTOR& origin, const D3DVECTOR& direction, const D3DVECTOR& p0,
                          const D3DVECTOR& p1, const D3DVECTOR& p2, float* t, float* u, float* v) {
  D3DVECTOR e1 = Minus(p1, p0);
  D3DVECTOR e2 = Minus(p2, p0);
  D3DVECTOR q;
  Vec3Cross(&q, &direction, &e2);
  float det = Vec3Dot(&e1, &q);
  D3DVECTOR offset;
  if (det > 0) {
    offset = Minus(origin, p0);
  } else {
    offset = Minus(p0, origin);
    det = -det;
  }
  // Written as "not at least" so that a not-a-number anywhere misses.
  if (!(det >= 0.0001f)) return false;
  float uu = Vec3Dot(&offset, &q);
  if (!(uu >= 0 && uu <= det)) return false;
  D3DVECTOR r;
  Vec3Cross(&r, &offset, &e1);
  float vv = Vec3Dot(&direction, &r);
  if (!(vv >= 0 && uu + vv <= det)) return false;
  float inverse = 1.0f / det;
  float tt = Vec3Dot(&e2, &r) * inverse;
  // A ray, not a line: what lies behind its origin is not in its way.
  if (!(tt >= 0)) return false;
  *t = tt;
  *u = uu * inverse;
  *v = vv * inverse;
  return true;
}

}  // namespace pgpukit
