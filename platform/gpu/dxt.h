// Decoding of DXT1/2/3/4/5 (S3TC) blocks, for GLs without compressed texture support.
#pragma once

#include <cstdint>

#include "platform/gpu/types.h"

namespace pgpu {

// Decodes a whole level (blocks of 4 x 4 texels, rows of blocks top to bottom) into ARGB
// texels, row 0 at the top. False for formats that are not DXTn.
bool DecodeDxt(D3DFORMAT format, const void* blocks, int width, int height, std::uint32_t* argb);

}  // namespace pgpu
