// How each Direct3D 9 format is stored in OpenGL and laid out in the CPU memory of a lock.
#pragma once

#include <cstddef>

#include "platform/gpu/types.h"

namespace pgpu {

struct FormatInfo {
  D3DFORMAT format;
  unsigned internal_format;  // GL internal format
  unsigned pixel_format;     // GL format of the lock memory (0 when compressed)
  unsigned pixel_type;       // GL type of the lock memory (0 when compressed)
  int bytes;                 // per pixel, or per 4x4 block when compressed
  bool compressed;
  bool depth;
  bool stencil;
  bool render_target;  // usable as a colour attachment
  unsigned swizzle[4];  // GL texture swizzle, what sampling reads for r, g, b, a
};

// Null for formats the device does not know.
const FormatInfo* FindFormat(D3DFORMAT format);

// Bytes of one row of a level (one row of blocks when compressed), and the number of rows.
std::size_t RowPitch(const FormatInfo& info, int width);
int RowCount(const FormatInfo& info, int height);
inline std::size_t LevelBytes(const FormatInfo& info, int width, int height) {
  return RowPitch(info, width) * static_cast<std::size_t>(RowCount(info, height));
}

// Reads one texel of an uncompressed colour format as ARGB (channels the format lacks read as
// Direct3D samples them); false for depth and compressed formats.
bool TexelToArgb(const FormatInfo& info, const void* texel, D3DCOLOR* argb);

}  // namespace pgpu
