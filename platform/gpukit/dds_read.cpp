#include "platform/gpukit/dds.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gpukit/image_pixels.h"

namespace pgpukit {

namespace {

// Header flags and capabilities of the format.
constexpr std::uint32_t kMagic = 0x20534444;  // "DDS "
constexpr std::uint32_t kHeaderSize = 124, kPixelFormatSize = 32;
constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                        DDPF_LUMINANCE = 0x20000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

// Beyond what any device in reach can hold; refusing them keeps every size below in 64 bits
// and every allocation bounded by the file's own length.
constexpr std::uint32_t kMaxEdge = 16384, kMaxDepth = 2048;

// The bounded cursor every read goes through: a read past the end fails and moves nothing.
class Cursor {
 public:
  Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool U32(std::uint32_t* v) {
    const std::uint8_t* p;
    if (!Take(4, &p)) return false;
    *v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
    return true;
  }
  bool Take(std::uint64_t n, const std::uint8_t** p) {
    if (n > size_ - pos_) return false;
    *p = data_ + pos_;
    pos_ += static_cast<std::size_t>(n);
    return true;
  }
  bool Skip(std::uint64_t n) {
    const std::uint8_t* p;
    return Take(n, &p);
  }
  std::uint64_t Left() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

struct Header {
  std::uint32_t flags = 0, height = 0, width = 0, depth = 0, mip_count = 0;
  std::uint32_t pf_flags = 0, four_cc = 0, bit_count = 0, r = 0, g = 0, b = 0, a = 0;
  std::uint32_t caps = 0, caps2 = 0;
};

bool ReadHeader(Cursor& in, Header* h) {
  std::uint32_t magic, size, pf_size, skip;
  if (!in.U32(&magic) || magic != kMagic || !in.U32(&size) || size != kHeaderSize) return false;
  if (!in.U32(&h->flags) || !in.U32(&h->height) || !in.U32(&h->width) || !in.U32(&skip) ||
      !in.U32(&h->depth) || !in.U32(&h->mip_count) || !in.Skip(11 * 4))
    return false;
  if (!in.U32(&pf_size) || pf_size != kPixelFormatSize || !in.U32(&h->pf_flags) || !in.U32(&h->four_cc) ||
      !in.U32(&h->bit_count) || !in.U32(&h->r) || !in.U32(&h->g) || !in.U32(&h->b) || !in.U32(&h->a))
    return false;
  return in.U32(&h->caps) && in.U32(&h->caps2) && in.Skip(3 * 4);
}

struct Layout {
  D3DFORMAT format = pgpu::D3DFMT_UNKNOWN;       // what the image holds
  D3DFORMAT file_format = pgpu::D3DFMT_UNKNOWN;  // what the file holds
  PixelLayout pixels;                            // for uncompressed files
  std::uint32_t block_bytes = 0;                 // for DXT files
};

D3DFORMAT NameOf(const PixelLayout& p) {
  using namespace pgpu;
  struct Known {
    D3DFORMAT format;
    PixelLayout layout;
  };
  static constexpr Known kKnown[] = {
      {D3DFMT_A8R8G8B8, {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0}},
      {D3DFMT_X8R8G8B8, {4, 0xFF0000, 0xFF00, 0xFF, 0, 0}},
      {D3DFMT_A8B8G8R8, {4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, 0}},
      {D3DFMT_X8B8G8R8, {4, 0xFF, 0xFF00, 0xFF0000, 0, 0}},
      {D3DFMT_R8G8B8, {3, 0xFF0000, 0xFF00, 0xFF, 0, 0}},
      {D3DFMT_R5G6B5, {2, 0xF800, 0x07E0, 0x001F, 0, 0}},
      {D3DFMT_X1R5G5B5, {2, 0x7C00, 0x03E0, 0x001F, 0, 0}},
      {D3DFMT_A1R5G5B5, {2, 0x7C00, 0x03E0, 0x001F, 0x8000, 0}},
      {D3DFMT_A4R4G4B4, {2, 0x0F00, 0x00F0, 0x000F, 0xF000, 0}},
      {D3DFMT_L8, {1, 0, 0, 0, 0, 0xFF}},
      {D3DFMT_A8L8, {2, 0, 0, 0, 0xFF00, 0xFF}},
      {D3DFMT_A8, {1, 0, 0, 0, 0xFF, 0}},
  };
  for (const Known& k : kKnown) {
    const PixelLayout& q = k.layout;
    if (q.bytes == p.bytes && q.r == p.r && q.g == p.g && q.b == p.b && q.a == p.a && q.l == p.l) return k.format;
  }
  return D3DFMT_UNKNOWN;
}

bool LayoutOf(const Header& h, Layout* out) {
  if (h.pf_flags & DDPF_FOURCC) {
    switch (h.four_cc) {
      case pgpu::D3DFMT_DXT1: out->block_bytes = 8; break;
      case pgpu::D3DFMT_DXT2:
      case pgpu::D3DFMT_DXT3:
      case pgpu::D3DFMT_DXT4:
      case pgpu::D3DFMT_DXT5: out->block_bytes = 16; break;
      default: return false;
    }
    out->format = out->file_format = static_cast<D3DFORMAT>(h.four_cc);
    return true;
  }
  if (!(h.pf_flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA))) return false;
  if (h.bit_count == 0 || h.bit_count % 8 != 0 || h.bit_count > 32) return false;
  PixelLayout& p = out->pixels;
  p.bytes = h.bit_count / 8;
  const std::uint64_t limit = (std::uint64_t{1} << h.bit_count) - 1;
  const bool has_alpha = (h.pf_flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) != 0;
  if (h.pf_flags & DDPF_RGB) {
    p.r = h.r, p.g = h.g, p.b = h.b;
  } else if (h.pf_flags & DDPF_LUMINANCE) {
    p.l = h.r;
  }
  if (has_alpha) p.a = h.a;
  if (p.r > limit || p.g > limit || p.b > limit || p.l > limit || p.a > limit) return false;
  if (!p.r && !p.g && !p.b && !p.l && !p.a) return false;
  out->format = pgpu::D3DFMT_A8R8G8B8;
  out->file_format = NameOf(p);
  return true;
}

std::uint32_t Half(std::uint32_t v) { return std::max(1u, v / 2); }

std::uint32_t FullChain(std::uint32_t w, std::uint32_t h, std::uint32_t d) {
  std::uint32_t levels = 1;
  while (w > 1 || h > 1 || d > 1) w = Half(w), h = Half(h), d = Half(d), ++levels;
  return levels;
}

}  // namespace

bool LooksLikeDds(const std::uint8_t* data, std::size_t size) {
  return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

HRESULT ReadDds(const std::uint8_t* data, std::size_t size, Image* out, D3DFORMAT* file_format,
                bool header_only) {
  *out = Image{};
  if (file_format) *file_format = pgpu::D3DFMT_UNKNOWN;
  Cursor in(data, size);
  Header h;
  Layout layout;
  if (!data || !ReadHeader(in, &h) || !LayoutOf(h, &layout)) return D3DXERR_INVALIDDATA;

  const bool cube = (h.caps2 & DDSCAPS2_CUBEMAP) != 0;
  const bool volume = (h.caps2 & DDSCAPS2_VOLUME) != 0;
  // Partial cube maps have no place in a Direct3D 9 cube texture.
  if (cube && (volume || (h.caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)) return D3DXERR_INVALIDDATA;
  const std::uint32_t depth = volume ? h.depth : 1;
  if (h.width == 0 || h.height == 0 || h.width > kMaxEdge || h.height > kMaxEdge || depth == 0 ||
      depth > kMaxDepth || (cube && h.width != h.height))
    return D3DXERR_INVALIDDATA;
  std::uint32_t levels = (h.flags & DDSD_MIPMAPCOUNT) && h.mip_count > 0 ? h.mip_count : 1;
  if (levels > FullChain(h.width, h.height, depth)) return D3DXERR_INVALIDDATA;

  Image& img = *out;
  img.Format = layout.format;
  img.Kind = cube ? ImageKind::Cube : (volume ? ImageKind::Volume : ImageKind::Texture2D);
  img.Width = h.width, img.Height = h.height, img.Depth = depth;
  img.Levels = levels;
  img.Faces = cube ? 6 : 1;

  // Every size is checked against the bytes left before anything is allocated.
  std::uint64_t needed = 0;
  for (std::uint32_t face = 0; face < img.Faces; ++face) {
    std::uint32_t w = h.width, ht = h.height, d = depth;
    for (std::uint32_t level = 0; level < levels; ++level, w = Half(w), ht = Half(ht), d = Half(d)) {
      const std::uint64_t row = layout.block_bytes ? std::uint64_t{(w + 3) / 4} * layout.block_bytes
                                                   : std::uint64_t{w} * layout.pixels.bytes;
      const std::uint64_t rows = layout.block_bytes ? (ht + 3) / 4 : ht;
      needed += row * rows * d;
    }
  }
  if (needed > in.Left()) return D3DXERR_INVALIDDATA;
  if (file_format) *file_format = layout.file_format;
  if (header_only) return pgpu::D3D_OK;

  img.Surfaces.resize(std::size_t{img.Faces} * levels);
  for (std::uint32_t face = 0; face < img.Faces; ++face) {
    std::uint32_t w = h.width, ht = h.height, d = depth;
    for (std::uint32_t level = 0; level < levels; ++level, w = Half(w), ht = Half(ht), d = Half(d)) {
      ImageSurface& s = img.Surface(face, level);
      s.Width = w, s.Height = ht, s.Depth = d;
      const std::uint8_t* src;
      if (layout.block_bytes) {
        s.RowPitch = ((w + 3) / 4) * layout.block_bytes;
        s.SlicePitch = s.RowPitch * ((ht + 3) / 4);
        if (!in.Take(std::uint64_t{s.SlicePitch} * d, &src)) return D3DXERR_INVALIDDATA;
        s.Bytes.assign(src, src + std::size_t{s.SlicePitch} * d);
        continue;
      }
      s.RowPitch = w * 4;
      s.SlicePitch = s.RowPitch * ht;
      s.Bytes.resize(std::size_t{s.SlicePitch} * d);
      const std::uint32_t file_row = w * layout.pixels.bytes;
      std::vector<std::uint32_t> argb(w);
      for (std::uint32_t row = 0; row < ht * d; ++row) {
        if (!in.Take(file_row, &src)) return D3DXERR_INVALIDDATA;
        DecodeMaskedRow(layout.pixels, src, w, argb.data());
        std::memcpy(s.Bytes.data() + std::size_t{row} * s.RowPitch, argb.data(), s.RowPitch);
      }
    }
  }
  return pgpu::D3D_OK;
}

}  // namespace pgpukit
