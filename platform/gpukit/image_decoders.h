// Readers of the image files textures are made from: BMP, TGA, PPM/PGM, PFM and Radiance HDR
// are read here; JPEG goes through libjpeg-turbo and PNG through libpng. Every reader takes the
// file as bytes and never reads past them; data that ends early is a failed load, never an
// image padded with grey.
//
// A file's size bounds what it may decode into: a header asking for far more pixels than the
// data could describe is refused before anything is allocated (see DecodedSizeAllowed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pgpukit {

// Row 0 at the top; ARGB values (memory B, G, R, A).
struct DecodedImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

// No Direct3D 9 texture has a longer edge.
inline constexpr std::uint32_t kMaxImageEdge = 16384;

// Whether a width x height image may be decoded from a file of `file_size` bytes whose format
// cannot describe more than `max_ratio` decoded bytes per file byte. Small images (up to
// 16 MB decoded) always may.
bool DecodedSizeAllowed(std::uint64_t width, std::uint64_t height, std::size_t file_size,
                        std::uint64_t max_ratio);

// Each: false for data that is not a whole, valid file of its format. With `header_only` only
// the size is filled in.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodeTga(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodePnm(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);  // P2, P3, P5, P6
bool DecodePfm(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodeRadiance(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodePng(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);

// A linear float channel as 8 bits: clamped to [0, 1] (NaN reads as 0), as a float texture
// converted to A8R8G8B8 would be.
std::uint32_t UnitFloatToByte(float v);

// Little-endian reads at an offset the caller has checked.
inline std::uint32_t ReadU16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
inline std::uint32_t ReadU32(const std::uint8_t* p) { return ReadU16(p) | ReadU16(p + 2) << 16; }

}  // namespace pgpukit
