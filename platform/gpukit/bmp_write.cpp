// The BMP writer: BITMAPFILEHEADER, BITMAPINFOHEADER (40 bytes, BI_RGB, 32 bits), then the
// rows bottom-up, each pixel B, G, R, A. 32 bits keep the alpha channel and need no row
// padding; the 40-byte header is the one every reader knows.
#include <cstring>

#include "platform/gpukit/image.h"
#include "platform/gpukit/image_file.h"

namespace pgpukit {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14, kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaxEdge = 32768;  // keeps the file size within 32 bits
constexpr std::int32_t kPixelsPerMetre = 2835;  // 72 dpi

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>* out) : out_(out) {}
  void U16(std::uint32_t v) { Bytes(v, 2); }
  void U32(std::uint32_t v) { Bytes(v, 4); }

 private:
  void Bytes(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out_->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t>* out_;
};

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const std::uint32_t* argb, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out;
  if (!argb || width == 0 || height == 0 || width > kMaxEdge || height > kMaxEdge) return out;
  const std::uint32_t pixel_bytes = width * height * 4;
  out.reserve(kFileHeaderBytes + kInfoHeaderBytes + pixel_bytes);
  Writer w(&out);
  w.U16('B' | ('M' << 8));
  w.U32(kFileHeaderBytes + kInfoHeaderBytes + pixel_bytes);
  w.U32(0);  // reserved
  w.U32(kFileHeaderBytes + kInfoHeaderBytes);
  w.U32(kInfoHeaderBytes);
  w.U32(width);
  w.U32(height);  // positive: bottom-up rows
  w.U16(1);       // planes
  w.U16(32);      // bits per pixel
  w.U32(0);       // BI_RGB
  w.U32(pixel_bytes);
  w.U32(kPixelsPerMetre);
  w.U32(kPixelsPerMetre);
  w.U32(0);  // palette colours
  w.U32(0);  // important colours
  const std::size_t start = out.size();
  out.resize(start + pixel_bytes);
  for (std::uint32_t row = 0; row < height; ++row) {
    // Little-endian ARGB values are B, G, R, A bytes already.
    const std::uint32_t* src = argb + std::size_t{height - 1 - row} * width;
    std::memcpy(&out[start + std::size_t{row} * width * 4], src, std::size_t{width} * 4);
  }
  return out;
}

HRESULT SaveSurfaceToBmpFile(const char* file, D3DFORMAT format, const void* bits, std::uint32_t pitch,
                             std::uint32_t width, std::uint32_t height) {
  if (!bits || width == 0 || height == 0 || width > kMaxEdge || height > kMaxEdge) return pgpu::D3DERR_INVALIDCALL;
  std::vector<std::uint32_t> argb(std::size_t{width} * height);
  const std::size_t size = std::size_t{pitch} * (RowCountOf(format, height) - 1) + RowPitchOf(format, width);
  if (!DecodeToArgb(format, static_cast<const std::uint8_t*>(bits), size, pitch, width, height, argb.data()))
    return pgpu::D3DERR_INVALIDCALL;
  const std::vector<std::uint8_t> bmp = EncodeBmp(argb.data(), width, height);
  return WriteImageFile(file, bmp.data(), bmp.size()) ? pgpu::D3D_OK : pgpu::E_FAIL;
}

HRESULT SaveImageToBmpFile(const char* file, const Image& image) {
  if (image.Surfaces.empty()) return pgpu::D3DERR_INVALIDCALL;
  const ImageSurface& s = image.Surfaces[0];  // face +X, level 0, slice 0
  return SaveSurfaceToBmpFile(file, image.Format, s.Bytes.data(), s.RowPitch, s.Width, s.Height);
}

}  // namespace pgpukit
