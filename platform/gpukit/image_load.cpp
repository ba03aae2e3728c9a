// Image information and texture loading with the D3DX options: files decode into ARGB (or
// keep their DXT blocks), the colour key applies to the file's texels, then sizes, mip levels
// and formats follow the options.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gpukit/dds.h"
#include "platform/gpukit/image_decoders.h"
#include "platform/gpukit/image.h"
#include "platform/gpukit/image_file.h"
#include "platform/gpukit/image_pixels.h"
#include "platform/gpukit/image_resample.h"

namespace pgpukit {

namespace {

using pgpu::D3D_OK;
using pgpu::D3DERR_INVALIDCALL;
using pgpu::D3DX_DEFAULT;
using pgpu::D3DX_DEFAULT_NONPOW2;
using pgpu::D3DX_FROM_FILE;

// No texture of a Direct3D 9 device is larger; refusing bigger files before decoding them
// keeps a hostile header from asking for gigabytes.
constexpr std::uint32_t kMaxEdge = 16384;
constexpr std::uint32_t kMaxDepth = 2048;

bool Starts(const std::uint8_t* data, std::size_t size, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return size >= n && std::memcmp(data, magic, n) == 0;
}

bool SpaceAt(const std::uint8_t* data, std::size_t size, std::size_t i) {
  return i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r');
}

D3DXIMAGE_FILEFORMAT SniffFileFormat(const std::uint8_t* data, std::size_t size) {
  if (Starts(data, size, "BM")) return D3DXIFF_BMP;
  if (Starts(data, size, "\x89PNG")) return D3DXIFF_PNG;
  if (Starts(data, size, "\xFF\xD8\xFF")) return D3DXIFF_JPG;
  if (Starts(data, size, "DDS ")) return D3DXIFF_DDS;
  if ((Starts(data, size, "PF") || Starts(data, size, "Pf")) && SpaceAt(data, size, 2)) return D3DXIFF_PFM;
  if (size > 2 && data[0] == 'P' && (data[1] == '2' || data[1] == '3' || data[1] == '5' || data[1] == '6') &&
      SpaceAt(data, size, 2))
    return D3DXIFF_PPM;
  if (Starts(data, size, "#?")) return D3DXIFF_HDR;
  return D3DXIFF_TGA;  // the one format without a signature
}

bool Decode(D3DXIMAGE_FILEFORMAT format, const std::uint8_t* data, std::size_t size, bool header_only,
            DecodedImage* out) {
  switch (format) {
    case D3DXIFF_BMP: return DecodeBmp(data, size, header_only, out);
    case D3DXIFF_PNG: return DecodePng(data, size, header_only, out);
    case D3DXIFF_JPG: return DecodeJpeg(data, size, header_only, out);
    case D3DXIFF_PFM: return DecodePfm(data, size, header_only, out);
    case D3DXIFF_PPM: return DecodePnm(data, size, header_only, out);
    case D3DXIFF_HDR: return DecodeRadiance(data, size, header_only, out);
    default: return DecodeTga(data, size, header_only, out);
  }
}

pgpu::D3DRESOURCETYPE ResourceOf(ImageKind kind) {
  switch (kind) {
    case ImageKind::Cube: return pgpu::D3DRTYPE_CUBETEXTURE;
    case ImageKind::Volume: return pgpu::D3DRTYPE_VOLUMETEXTURE;
    default: return pgpu::D3DRTYPE_TEXTURE;
  }
}

// The file's own image: DDS as read, anything else decoded as one ARGB level.
HRESULT ReadSource(const std::uint8_t* data, std::size_t size, bool header_only, Image* image,
                   D3DXIMAGE_INFO* info) {
  *info = D3DXIMAGE_INFO{};
  *image = Image{};
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  const D3DXIMAGE_FILEFORMAT file_format = SniffFileFormat(data, size);
  if (file_format == D3DXIFF_DDS) {
    if (const HRESULT hr = ReadDds(data, size, image, nullptr, header_only); pgpu::Failed(hr)) return hr;
  } else {
    DecodedImage decoded;
    if (!Decode(file_format, data, size, header_only, &decoded)) {
      *image = Image{};
      return D3DXERR_INVALIDDATA;
    }
    image->Format = pgpu::D3DFMT_A8R8G8B8;
    image->Width = decoded.width, image->Height = decoded.height;
    image->Levels = 1;
    if (!header_only) {
      ImageSurface s;
      s.Width = image->Width, s.Height = image->Height;
      s.RowPitch = s.Width * 4, s.SlicePitch = s.RowPitch * s.Height;
      s.Bytes.resize(s.SlicePitch);
      std::memcpy(s.Bytes.data(), decoded.argb.data(), s.Bytes.size());
      image->Surfaces.push_back(std::move(s));
    }
  }
  info->Width = image->Width;
  info->Height = image->Height;
  info->Depth = image->Depth;
  info->MipLevels = image->Levels;
  info->Format = image->Format;
  info->ResourceType = ResourceOf(image->Kind);
  info->ImageFileFormat = file_format;
  return D3D_OK;
}

std::uint32_t NextPowerOfTwo(std::uint32_t v) {
  std::uint32_t p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}

std::uint32_t SizeFor(pgpu::DWORD requested, std::uint32_t file, pgpu::DWORD cap) {
  std::uint32_t size;
  if (requested == 0 || requested == D3DX_DEFAULT) size = NextPowerOfTwo(file);
  else if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) size = file;
  else size = requested;
  return cap && size > cap ? cap : size;
}

std::uint32_t Half(std::uint32_t v) { return std::max(1u, v / 2); }

std::uint32_t FullChain(std::uint32_t w, std::uint32_t h, std::uint32_t d) {
  std::uint32_t levels = 1;
  while (w > 1 || h > 1 || d > 1) w = Half(w), h = Half(h), d = Half(d), ++levels;
  return levels;
}

bool FilterFor(pgpu::DWORD requested, pgpu::DWORD fallback, pgpu::DWORD* filter) {
  if (requested == D3DX_DEFAULT || requested == 0) requested = fallback;
  const pgpu::DWORD type = requested & 0xFF;
  if (type < D3DX_FILTER_NONE || type > D3DX_FILTER_BOX) return false;
  *filter = requested;
  return true;
}

// One level of one face of the file as ARGB, `slices` deep (1 takes the first slice only).
ArgbVolume DecodeLevel(const Image& file, std::uint32_t face, std::uint32_t level, std::uint32_t slices) {
  const ImageSurface& s = file.Surface(face, level);
  ArgbVolume v{s.Width, s.Height, slices, std::vector<std::uint32_t>(std::size_t{s.Width} * s.Height * slices)};
  for (std::uint32_t z = 0; z < slices; ++z)
    DecodeToArgb(file.Format, s.Bytes.data() + std::size_t{z} * s.SlicePitch, s.SlicePitch, s.RowPitch, s.Width,
                 s.Height, v.pixels.data() + std::size_t{z} * s.Width * s.Height);
  return v;
}

void ApplyColorKey(ArgbVolume* v, D3DCOLOR key) {
  if (key == 0) return;
  for (std::uint32_t& p : v->pixels)
    if (p == key) p = 0;
}

ImageSurface SurfaceOf(const ArgbVolume& v, bool opaque) {
  ImageSurface s;
  s.Width = v.width, s.Height = v.height, s.Depth = v.depth;
  s.RowPitch = v.width * 4, s.SlicePitch = s.RowPitch * v.height;
  s.Bytes.resize(std::size_t{s.SlicePitch} * v.depth);
  if (!opaque) {
    std::memcpy(s.Bytes.data(), v.pixels.data(), s.Bytes.size());
  } else {
    for (std::size_t i = 0; i < v.pixels.size(); ++i) {
      const std::uint32_t p = v.pixels[i] | 0xFF000000u;
      std::memcpy(&s.Bytes[i * 4], &p, 4);
    }
  }
  return s;
}

// The part of a file surface a texture of `slices` slices keeps.
ImageSurface KeptSurface(const ImageSurface& s, std::uint32_t slices) {
  ImageSurface out = s;
  out.Depth = slices;
  out.Bytes.resize(std::size_t{s.SlicePitch} * slices);
  return out;
}

HRESULT Load(const std::uint8_t* data, std::size_t size, ImageKind kind, const LoadOptions& o, Image* out,
             D3DXIMAGE_INFO* source_info) {
  *out = Image{};
  Image file;
  D3DXIMAGE_INFO info;
  HRESULT hr = ReadSource(data, size, false, &file, &info);
  if (source_info) *source_info = info;
  if (pgpu::Failed(hr)) return hr;
  if (kind == ImageKind::Cube && file.Kind != ImageKind::Cube) return D3DXERR_INVALIDDATA;

  const std::uint32_t width = SizeFor(o.Width, file.Width, o.MaxWidth);
  const std::uint32_t height = kind == ImageKind::Cube ? width : SizeFor(o.Height, file.Height, o.MaxHeight);
  const std::uint32_t slices = kind == ImageKind::Volume && file.Kind == ImageKind::Volume ? file.Depth : 1;
  const std::uint32_t depth = kind == ImageKind::Volume ? SizeFor(o.Depth, slices, 0) : 1;
  if (width == 0 || height == 0 || depth == 0 || width > kMaxEdge || height > kMaxEdge || depth > kMaxDepth)
    return D3DERR_INVALIDCALL;

  const std::uint32_t full = FullChain(width, height, depth);
  std::uint32_t levels;
  if (o.MipLevels == 0 || o.MipLevels == D3DX_DEFAULT) levels = full;
  else if (o.MipLevels == D3DX_FROM_FILE) levels = std::min(file.Levels, full);
  else levels = std::min(o.MipLevels, full);

  pgpu::DWORD filter, mip_filter;
  if (!FilterFor(o.Filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &filter) ||
      !FilterFor(o.MipFilter, D3DX_FILTER_BOX, &mip_filter))
    return D3DERR_INVALIDCALL;

  const bool same_size = width == file.Width && height == file.Height && depth == slices;
  const bool file_levels_suffice = same_size && levels <= file.Levels;
  const bool untouched = o.ColorKey == 0 && file_levels_suffice;

  const bool keep_format = o.Format == pgpu::D3DFMT_FROM_FILE || o.Format == pgpu::D3DFMT_UNKNOWN;
  D3DFORMAT format = keep_format ? file.Format : o.Format;
  if (IsCompressed(format)) {
    // Blocks are kept as they are; once texels change they stay decoded.
    if (!untouched || format != file.Format) {
      if (!keep_format) return D3DERR_INVALIDCALL;
      format = pgpu::D3DFMT_A8R8G8B8;
    }
  } else if (format != pgpu::D3DFMT_A8R8G8B8 && format != pgpu::D3DFMT_X8R8G8B8) {
    return D3DERR_INVALIDCALL;
  }

  out->Format = format;
  out->Kind = kind;
  out->Width = width, out->Height = height, out->Depth = depth;
  out->Levels = levels;
  out->Faces = kind == ImageKind::Cube ? 6 : 1;
  out->Surfaces.reserve(std::size_t{out->Faces} * levels);
  for (std::uint32_t face = 0; face < out->Faces; ++face) {
    if (IsCompressed(format)) {
      for (std::uint32_t level = 0; level < levels; ++level)
        out->Surfaces.push_back(KeptSurface(file.Surface(face, level), std::min(file.Surface(face, level).Depth, slices)));
      continue;
    }
    ArgbVolume level0 = DecodeLevel(file, face, 0, slices);
    ApplyColorKey(&level0, o.ColorKey);
    ArgbVolume current = Resample(level0, width, height, depth, filter);
    out->Surfaces.push_back(SurfaceOf(current, format == pgpu::D3DFMT_X8R8G8B8));
    for (std::uint32_t level = 1; level < levels; ++level) {
      if (file_levels_suffice) {
        current = DecodeLevel(file, face, level, kind == ImageKind::Volume ? file.Surface(face, level).Depth : 1);
        ApplyColorKey(&current, o.ColorKey);
      } else {
        current = NextMipLevel(current, mip_filter);
      }
      out->Surfaces.push_back(SurfaceOf(current, format == pgpu::D3DFMT_X8R8G8B8));
    }
  }
  return D3D_OK;
}

HRESULT LoadFile(const char* file, ImageKind kind, const LoadOptions& options, Image* out,
                 D3DXIMAGE_INFO* source_info) {
  std::vector<std::uint8_t> bytes;
  if (!ReadImageFile(file, &bytes)) {
    *out = Image{};
    if (source_info) *source_info = D3DXIMAGE_INFO{};
    return D3DERR_INVALIDCALL;
  }
  return Load(bytes.data(), bytes.size(), kind, options, out, source_info);
}

}  // namespace

HRESULT GetImageInfoFromMemory(const void* data, std::size_t size, D3DXIMAGE_INFO* info) {
  if (!info) return D3DERR_INVALIDCALL;
  Image header;
  return ReadSource(static_cast<const std::uint8_t*>(data), size, true, &header, info);
}

HRESULT GetImageInfoFromFile(const char* file, D3DXIMAGE_INFO* info) {
  if (!info) return D3DERR_INVALIDCALL;
  *info = D3DXIMAGE_INFO{};
  std::vector<std::uint8_t> bytes;
  if (!ReadImageFile(file, &bytes)) return D3DERR_INVALIDCALL;
  return GetImageInfoFromMemory(bytes.data(), bytes.size(), info);
}

HRESULT LoadTextureFromMemory(const void* data, std::size_t size, const LoadOptions& options, Image* out,
                              D3DXIMAGE_INFO* source_info) {
  return Load(static_cast<const std::uint8_t*>(data), size, ImageKind::Texture2D, options, out, source_info);
}
HRESULT LoadVolumeTextureFromMemory(const void* data, std::size_t size, const LoadOptions& options, Image* out,
                                    D3DXIMAGE_INFO* source_info) {
  return Load(static_cast<const std::uint8_t*>(data), size, ImageKind::Volume, options, out, source_info);
}
HRESULT LoadCubeTextureFromMemory(const void* data, std::size_t size, const LoadOptions& options, Image* out,
                                  D3DXIMAGE_INFO* source_info) {
  return Load(static_cast<const std::uint8_t*>(data), size, ImageKind::Cube, options, out, source_info);
}

HRESULT LoadTextureFromFile(const char* file, const LoadOptions& options, Image* out, D3DXIMAGE_INFO* source_info) {
  return LoadFile(file, ImageKind::Texture2D, options, out, source_info);
}
HRESULT LoadVolumeTextureFromFile(const char* file, const LoadOptions& options, Image* out,
                                  D3DXIMAGE_INFO* source_info) {
  return LoadFile(file, ImageKind::Volume, options, out, source_info);
}
HRESULT LoadCubeTextureFromFile(const char* file, const LoadOptions& options, Image* out,
                                D3DXIMAGE_INFO* source_info) {
  return LoadFile(file, ImageKind::Cube, options, out, source_info);
}

}  // namespace pgpukit
