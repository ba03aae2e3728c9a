// JPEG through libjpeg-turbo. Its errors end the decode through longjmp; data that ends early
// (libjpeg's "premature end" warning, after which it would pad with grey) is a failure; a
// header asking for more pixels than the data can hold is refused before decoding.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/gpukit/image_decoders.h"

namespace pgpukit {
namespace {

// Huffman-coded data spends at least one bit on every 8x8 block: 256 ARGB bytes a bit.
constexpr std::uint64_t kHuffmanRatio = 2048;
// Progressive files may have many scans; past this many, decoding is mostly a way to burn time.
constexpr int kMaxScans = 1000;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && e->base.msg_code == JWRN_JPEG_EOF) e->truncated = true;
}

void OnProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxScans) OnError(info);
}

// Everything the decode touches lives here, so that nothing with a destructor sits between
// setjmp and longjmp.
struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager error;
  jpeg_progress_mgr progress;
};

bool Run(Decoder* d, const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out,
         std::vector<std::uint8_t>* cmyk) {
  if (setjmp(d->error.jump)) return false;
  jpeg_create_decompress(&d->info);
  d->info.progress = &d->progress;
  jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) return false;
  // Arithmetic coding can describe a block in a fraction of a bit; D3DX never read it either.
  if (d->info.arith_code) return false;
  const std::uint32_t w = d->info.image_width, h = d->info.image_height;
  if (w == 0 || h == 0 || w > kMaxImageEdge || h > kMaxImageEdge ||
      !DecodedSizeAllowed(w, h, size, kHuffmanRatio))
    return false;
  out->width = w, out->height = h;
  if (header_only) return true;
  const bool four = d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK;
  d->info.out_color_space = four ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA bytes are ARGB values
  jpeg_start_decompress(&d->info);
  out->argb.resize(std::size_t{w} * h);
  if (four) cmyk->resize(std::size_t{w} * 4);
  while (d->info.output_scanline < h && !d->error.truncated) {
    const std::size_t y = d->info.output_scanline;
    JSAMPROW row = four ? cmyk->data() : reinterpret_cast<JSAMPROW>(out->argb.data() + y * w);
    if (jpeg_read_scanlines(&d->info, &row, 1) != 1) return false;
    if (four) {
      // Adobe's files store CMYK inverted, which makes the product the colour.
      const bool inverted = d->info.saw_Adobe_marker;
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint32_t c[4];
        for (int i = 0; i < 4; ++i) c[i] = inverted ? (*cmyk)[x * 4 + i] : 255u - (*cmyk)[x * 4 + i];
        out->argb[y * w + x] = 0xFF000000u | (c[0] * c[3] / 255) << 16 | (c[1] * c[3] / 255) << 8 | (c[2] * c[3] / 255);
      }
    }
  }
  if (d->error.truncated) return false;
  jpeg_finish_decompress(&d->info);
  return !d->error.truncated;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  if (!data || size < 4) return false;
  Decoder d{};
  d.info.err = jpeg_std_error(&d.error.base);
  d.error.base.error_exit = OnError;
  d.error.base.emit_message = OnMessage;
  d.progress.progress_monitor = OnProgress;
  std::vector<std::uint8_t> cmyk;
  const bool ok = Run(&d, data, size, header_only, out, &cmyk);
  jpeg_destroy_decompress(&d.info);
  if (!ok) *out = DecodedImage{};
  return ok;
}

}  // namespace pgpukit
