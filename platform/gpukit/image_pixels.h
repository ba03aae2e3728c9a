// Pixel layouts shared by the DDS reader, the loaders and the BMP writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pgpukit {

// An uncompressed layout as channel masks over a little-endian pixel of 1..4 bytes. A channel
// without a mask reads as 0 (colour) or 0xFF (alpha); luminance, when present, feeds R, G, B.
struct PixelLayout {
  std::uint32_t bytes = 4;
  std::uint32_t r = 0, g = 0, b = 0, a = 0, l = 0;
};

// Row `y` of `width` pixels of `layout` into ARGB. `row` holds width x bytes bytes.
void DecodeMaskedRow(const PixelLayout& layout, const std::uint8_t* row, std::uint32_t width,
                     std::uint32_t* out);

// One 4x4 block of DXT1 (8 bytes) or DXT3/DXT5 (16 bytes) into 16 ARGB pixels, row-major.
// `opaque_colour_block` forces the four-colour mode, as DXT3 and DXT5 colour blocks use.
void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t* out, bool opaque_colour_block = false);
void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t* out);
void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t* out);

// A whole DXT surface of width x height pixels (`pitch` bytes per row of blocks) into ARGB.
// `block_bytes` 8 decodes DXT1; 16 with `dxt5` false decodes DXT3, true DXT5.
void DecodeDxtSurface(const std::uint8_t* bits, std::uint32_t pitch, std::uint32_t width,
                      std::uint32_t height, std::uint32_t block_bytes, bool dxt5, std::uint32_t* out);

}  // namespace pgpukit
