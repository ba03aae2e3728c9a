// Resampling ARGB volumes (a 2D image is a volume of depth 1) with the D3DX filters.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/types.h"

namespace pgpukit {

struct ArgbVolume {
  std::uint32_t width = 0, height = 0, depth = 1;
  std::vector<std::uint32_t> pixels;  // x fastest, then rows (top first), then slices
};

// The volume at a new size. `filter` is a D3DX filter code: NONE copies without scaling (what
// falls outside the source is transparent black), POINT takes the nearest texel, LINEAR
// interpolates the two nearest along each axis, TRIANGLE weighs by a tent as wide as the
// scale, BOX averages the covered area. Texels beyond an edge wrap around, or mirror where the
// filter's MIRROR_U/V/W bits say so. An axis whose size does not change is copied exactly.
ArgbVolume Resample(const ArgbVolume& source, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                    pgpu::DWORD filter);

// The next mip level: every size halved (at least 1), by `filter` (NONE acts as POINT there).
ArgbVolume NextMipLevel(const ArgbVolume& level, pgpu::DWORD filter);

}  // namespace pgpukit
