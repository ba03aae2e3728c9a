// Image files for the graphics device: what a file holds (D3DXGetImageInfoFromFile), a file
// turned into the CPU image a texture is made from (D3DXCreateTextureFromFileEx and its volume
// and cube siblings), and the pixels of a surface saved as BMP (D3DXSaveSurfaceToFile).
//
// The device uploads these images; nothing here touches GL. Every image keeps row 0 at the
// top. 32-bit pixels are ARGB uint32 values (memory B, G, R, A); DXT levels hold their 4x4
// blocks as the file stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/types.h"

namespace pgpukit {

using pgpu::D3DCOLOR;
using pgpu::D3DFORMAT;
using pgpu::DWORD;
using pgpu::HRESULT;

// ---- D3DX names -------------------------------------------------------------------------
enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
};

// Filter codes: the low byte picks the filter, the high bits (mirroring, dithering) are
// accepted and have no effect here.
inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;
inline constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

inline constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

struct D3DXIMAGE_INFO {
  DWORD Width = 0;
  DWORD Height = 0;
  DWORD Depth = 0;
  DWORD MipLevels = 0;
  // The format a texture loaded with D3DFMT_FROM_FILE gets: D3DFMT_DXT1/3/5 for compressed
  // DDS files, D3DFMT_A8R8G8B8 for everything else (all other pixel layouts are decoded).
  D3DFORMAT Format = pgpu::D3DFMT_UNKNOWN;
  pgpu::D3DRESOURCETYPE ResourceType = static_cast<pgpu::D3DRESOURCETYPE>(0);
  D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

// ---- CPU images -------------------------------------------------------------------------
enum class ImageKind { Texture2D, Cube, Volume };

// One mip level of one face: depth slices of height rows. For DXT formats a row is a row of
// 4x4 blocks (RowPitch bytes) and there are (height + 3) / 4 of them.
struct ImageSurface {
  std::uint32_t Width = 0, Height = 0, Depth = 1;
  std::uint32_t RowPitch = 0, SlicePitch = 0;
  std::vector<std::uint8_t> Bytes;
};

struct Image {
  D3DFORMAT Format = pgpu::D3DFMT_UNKNOWN;
  ImageKind Kind = ImageKind::Texture2D;
  std::uint32_t Width = 0, Height = 0, Depth = 1;
  std::uint32_t Levels = 0;  // mip levels per face
  std::uint32_t Faces = 1;   // 6 for cube maps, in D3DCUBEMAP_FACES order
  // Faces x Levels surfaces, face-major: Surface(face, level).
  std::vector<ImageSurface> Surfaces;

  ImageSurface& Surface(std::uint32_t face, std::uint32_t level) { return Surfaces[face * Levels + level]; }
  const ImageSurface& Surface(std::uint32_t face, std::uint32_t level) const {
    return Surfaces[face * Levels + level];
  }
};

// The options of D3DXCreateTextureFromFileEx. Sizes: D3DX_DEFAULT (or 0) rounds the file's
// size up to powers of two, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep it, any other value is
// the exact size. Mip levels: D3DX_DEFAULT or 0 is the full chain down to 1x1, D3DX_FROM_FILE
// the file's own levels, n at most n. Format: D3DFMT_FROM_FILE and D3DFMT_UNKNOWN keep the
// file's (see D3DXIMAGE_INFO::Format), except that DXT blocks whose texels must change (a
// colour key, a new size, mip levels the file lacks) are decoded to A8R8G8B8, as nothing here
// compresses; D3DFMT_A8R8G8B8 and D3DFMT_X8R8G8B8 decode; a DXT format is accepted for a file
// of that format needing no change; other formats fail. Filters: D3DX_DEFAULT (or 0) is the
// triangle filter for the image and the box filter for the mip levels; mip levels the file
// holds are used when the size is kept. Colour key: every source pixel whose ARGB value
// (alpha 0xFF when the file has none) equals it becomes 0x00000000 before any resampling; 0 is
// no key. MaxWidth/MaxHeight (0: none) are the device's limits: larger sizes are reduced.
struct LoadOptions {
  DWORD Width = pgpu::D3DX_DEFAULT;
  DWORD Height = pgpu::D3DX_DEFAULT;
  DWORD Depth = pgpu::D3DX_DEFAULT;
  DWORD MipLevels = pgpu::D3DX_DEFAULT;
  D3DFORMAT Format = pgpu::D3DFMT_FROM_FILE;
  DWORD Filter = pgpu::D3DX_DEFAULT;
  DWORD MipFilter = pgpu::D3DX_DEFAULT;
  D3DCOLOR ColorKey = 0;
  DWORD MaxWidth = 0;
  DWORD MaxHeight = 0;
};

// What the file holds. Fails (the record zeroed) for a missing, unreadable or undecodable file.
HRESULT GetImageInfoFromFile(const char* file, D3DXIMAGE_INFO* info);
HRESULT GetImageInfoFromMemory(const void* data, std::size_t size, D3DXIMAGE_INFO* info);

// A 2D texture from a file (a cube or volume DDS gives its first face or slice). `sourceInfo`
// (may be null) receives the file's information.
HRESULT LoadTextureFromFile(const char* file, const LoadOptions& options, Image* out,
                            D3DXIMAGE_INFO* sourceInfo = nullptr);
HRESULT LoadTextureFromMemory(const void* data, std::size_t size, const LoadOptions& options,
                              Image* out, D3DXIMAGE_INFO* sourceInfo = nullptr);
// A volume texture: a volume DDS, or any 2D image as a volume of depth 1.
HRESULT LoadVolumeTextureFromFile(const char* file, const LoadOptions& options, Image* out,
                                  D3DXIMAGE_INFO* sourceInfo = nullptr);
HRESULT LoadVolumeTextureFromMemory(const void* data, std::size_t size, const LoadOptions& options,
                                    Image* out, D3DXIMAGE_INFO* sourceInfo = nullptr);
// A cube texture from a cube DDS (six faces); Width is the edge, Height is ignored.
HRESULT LoadCubeTextureFromFile(const char* file, const LoadOptions& options, Image* out,
                                D3DXIMAGE_INFO* sourceInfo = nullptr);
HRESULT LoadCubeTextureFromMemory(const void* data, std::size_t size, const LoadOptions& options,
                                  Image* out, D3DXIMAGE_INFO* sourceInfo = nullptr);

// ---- Pixels -----------------------------------------------------------------------------
// Bytes of one row of `width` pixels (of 4x4 blocks for DXT); 0 for formats not handled here.
std::uint32_t RowPitchOf(D3DFORMAT format, std::uint32_t width);
// Rows of a level: height, or block rows for DXT.
std::uint32_t RowCountOf(D3DFORMAT format, std::uint32_t height);
bool IsCompressed(D3DFORMAT format);

// Decodes one surface (a 2D level or one slice of a volume level) of `format` into ARGB pixels,
// width x height, row 0 at the top. Handles A8R8G8B8, X8R8G8B8 (alpha 0xFF), R8G8B8, R5G6B5,
// X1R5G5B5, A1R5G5B5, A4R4G4B4, A8B8G8R8, X8B8G8R8, L8, A8, A8L8, R32F (grey of the clamped
// value) and DXT1..5. False for other formats or when `size` is too small.
bool DecodeToArgb(D3DFORMAT format, const std::uint8_t* bits, std::size_t size, std::uint32_t pitch,
                  std::uint32_t width, std::uint32_t height, std::uint32_t* out);

// ---- BMP --------------------------------------------------------------------------------
// Writes width x height pixels of `format` (any format DecodeToArgb takes), row 0 at the top,
// `pitch` bytes apart, as an uncompressed 32-bit BMP: B, G, R, A bytes, rows bottom-up as the
// format stores them, so common readers open it and alpha survives. Creates or replaces the
// file; fails when it cannot be written.
HRESULT SaveSurfaceToBmpFile(const char* file, D3DFORMAT format, const void* bits, std::uint32_t pitch,
                             std::uint32_t width, std::uint32_t height);
// The same file in memory.
std::vector<std::uint8_t> EncodeBmp(const std::uint32_t* argb, std::uint32_t width, std::uint32_t height);
// Level 0 of an image (face +X of a cube, slice 0 of a volume) as BMP.
HRESULT SaveImageToBmpFile(const char* file, const Image& image);

}  // namespace pgpukit
