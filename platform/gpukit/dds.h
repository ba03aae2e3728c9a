// The DDS reader: 2D textures, cube maps and volumes with their mip levels, as the DirectDraw
// Surface format documents them. DXT1..5 levels keep their blocks; every uncompressed layout
// (any channel masks of 8 to 32 bits, luminance, alpha only) is decoded into A8R8G8B8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpukit/image.h"

namespace pgpukit {

bool LooksLikeDds(const std::uint8_t* data, std::size_t size);

// Reads the whole file into `out` (surfaces face-major, cube faces in D3DCUBEMAP_FACES order).
// `file_format` receives the file's own pixel format (D3DFMT_UNKNOWN for masks without a
// Direct3D name). With `header_only` the surfaces stay empty but the sizes are still checked
// against the file's length. Fails with D3DXERR_INVALIDDATA for a malformed or truncated file.
HRESULT ReadDds(const std::uint8_t* data, std::size_t size, Image* out, D3DFORMAT* file_format,
                bool header_only = false);

}  // namespace pgpukit
