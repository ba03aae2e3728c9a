// PNG through libpng: every colour type and depth as 8-bit BGRA, interlaced or not, with tRNS
// as alpha. libpng's errors end the decode through longjmp; data that ends early is one.
#include <png.h>

#include <cstring>

#include "platform/gpukit/image_decoders.h"

namespace pgpukit {
namespace {

// Deflate turns one byte into at most 1032; a PNG pixel of b bits becomes 32.
constexpr std::uint64_t kDeflateRatio = 1100;

struct Source {
  const std::uint8_t* data;
  std::size_t size, at;
};

void Read(png_structp png, png_bytep out, png_size_t count) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (count > s->size - s->at) png_error(png, "the data ends early");
  std::memcpy(out, s->data + s->at, count);
  s->at += count;
}

void Quiet(png_structp, png_const_charp) {}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The row pointers are made before setjmp and handed in, so that no destructor is skipped.
bool Run(png_structp png, png_infop info, bool header_only, std::size_t size, DecodedImage* out,
         std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxImageEdge, kMaxImageEdge);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const std::uint64_t bits = std::uint64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info);
  if (w == 0 || h == 0 || bits == 0 ||
      !DecodedSizeAllowed(w, h, size, kDeflateRatio * 32 / bits + 1))
    return false;
  out->width = w, out->height = h;
  if (header_only) return true;
  png_set_expand(png);  // palettes, low grey depths and tRNS
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{w} * 4) return false;
  out->argb.resize(std::size_t{w} * h);
  rows->resize(h);
  for (std::size_t y = 0; y < h; ++y) (*rows)[y] = reinterpret_cast<png_bytep>(out->argb.data() + y * w);
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  Source source{data, size, 0};
  std::vector<png_bytep> rows;
  bool ok = false;
  if (info) {
    png_set_read_fn(png, &source, Read);
    ok = Run(png, info, header_only, size, out, &rows);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) *out = DecodedImage{};
  return ok;
}

}  // namespace pgpukit
