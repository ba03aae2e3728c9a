// Bounding volumes over strided vertex positions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpukit/math.h"

namespace pgpukit {

namespace {

// Vertex records are read byte-wise: a stride need not keep the floats aligned.
D3DVECTOR PositionAt(const D3DVECTOR* first, pgpu::DWORD index, pgpu::DWORD stride) {
  D3DVECTOR p;
  std::memcpy(&p, reinterpret_cast<const unsigned char*>(first) + std::size_t(index) * stride,
              sizeof p);
  return p;
}

}  // namespace

pgpu::HRESULT ComputeBoundingSphere(const D3DVECTOR* first, pgpu::DWORD count, pgpu::DWORD stride,
                                    D3DVECTOR* centre, float* radius) {
  if (first == nullptr || centre == nullptr || radius == nullptr) return pgpu::D3DERR_INVALIDCALL;
  // The mean of no positions would be 0 / 0.
  if (count == 0) {
    *centre = D3DVECTOR{0, 0, 0};
    *radius = 0;
    return pgpu::D3D_OK;
  }
  D3DVECTOR sum{0, 0, 0};
  for (pgpu::DWORD i = 0; i < count; ++i) {
    D3DVECTOR p = PositionAt(first, i, stride);
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
  }
  D3DVECTOR c{sum.x / float(count), sum.y / float(count), sum.z / float(count)};
  float largest = 0;
  for (pgpu::DWORD i = 0; i < count; ++i) {
    D3DVECTOR p = PositionAt(first, i, stride);
    D3DVECTOR d{p.x - c.x, p.y - c.y, p.z - c.z};
    largest = std::max(largest, Vec3Dot(&d, &d));
  }
  *centre = c;
  *radius = std::sqrt(largest);
  return pgpu::D3D_OK;
}

pgpu::HRESULT ComputeBoundingBox(const D3DVECTOR* first, pgpu::DWORD count, pgpu::DWORD stride,
                                 D3DVECTOR* min, D3DVECTOR* max) {
  if (first == nullptr || min == nullptr || max == nullptr) return pgpu::D3DERR_INVALIDCALL;
  // No positions: nothing may be read, not even the first.
  if (count == 0) {
    *min = *max = D3DVECTOR{0, 0, 0};
    return pgpu::D3D_OK;
  }
  D3DVECTOR lo = PositionAt(first, 0, stride), hi = lo;
  for (pgpu::DWORD i = 1; i < count; ++i) {
    D3DVECTOR p = PositionAt(first, i, stride);
    lo = D3DVECTOR{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = D3DVECTOR{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  *min = lo;
  *max = hi;
  return pgpu::D3D_OK;
}

}  // namespace pgpukit
