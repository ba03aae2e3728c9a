// Netpbm grey and colour maps (P2, P3 as text, P5, P6 as bytes, 8 or 16 bits a sample) and
// portable float maps (PF colour, Pf grey; rows bottom-up, byte order from the scale's sign).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gpukit/image_decoders.h"

namespace pgpukit {
namespace {

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Header fields: numbers between white space and #-comments.
class Tokens {
 public:
  Tokens(const std::uint8_t* d, std::size_t size, std::size_t at) : d_(d), size_(size), at_(at) {}
  void Skip() {
    while (at_ < size_) {
      if (IsSpace(d_[at_])) {
        ++at_;
      } else if (d_[at_] == '#') {
        while (at_ < size_ && d_[at_] != '\n' && d_[at_] != '\r') ++at_;
      } else {
        return;
      }
    }
  }
  bool Unsigned(std::uint32_t* v) {
    Skip();
    std::uint64_t n = 0;
    const std::size_t begin = at_;
    while (at_ < size_ && d_[at_] >= '0' && d_[at_] <= '9' && at_ - begin < 10) n = n * 10 + (d_[at_++] - '0');
    if (at_ == begin || n > 0xFFFFFFFFu) return false;
    *v = static_cast<std::uint32_t>(n);
    return true;
  }
  bool Real(double* v) {
    Skip();
    char text[64];
    std::size_t n = 0;
    while (at_ < size_ && !IsSpace(d_[at_]) && n + 1 < sizeof text) text[n++] = static_cast<char>(d_[at_++]);
    text[n] = 0;
    char* end = nullptr;
    *v = std::strtod(text, &end);
    return n > 0 && end == text + n && std::isfinite(*v);
  }
  // The single white-space byte that ends a binary header.
  bool EndOfHeader() {
    if (at_ >= size_ || !IsSpace(d_[at_])) return false;
    ++at_;
    return true;
  }
  std::size_t at() const { return at_; }

 private:
  const std::uint8_t* d_;
  std::size_t size_, at_;
};

bool SizeOk(std::uint32_t w, std::uint32_t h) { return w > 0 && h > 0 && w <= kMaxImageEdge && h <= kMaxImageEdge; }

}  // namespace

bool DecodePnm(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  if (!data || size < 3 || data[0] != 'P') return false;
  const char kind = static_cast<char>(data[1]);
  if (kind != '2' && kind != '3' && kind != '5' && kind != '6') return false;
  const bool colour = kind == '3' || kind == '6', text = kind == '2' || kind == '3';
  Tokens t(data, size, 2);
  std::uint32_t w, h, max;
  if (!t.Unsigned(&w) || !t.Unsigned(&h) || !t.Unsigned(&max) || !SizeOk(w, h) || max == 0 || max > 65535)
    return false;
  const std::uint64_t samples = std::uint64_t{w} * h * (colour ? 3 : 1);
  const std::uint32_t sample_bytes = max > 255 ? 2 : 1;
  if (!text && (!t.EndOfHeader() || t.at() + samples * sample_bytes > size)) return false;
  // A text sample is at least one digit and one space.
  if (text && samples * 2 > size - t.at() + 1) return false;
  out->width = w, out->height = h;
  if (header_only) return true;
  out->argb.resize(std::size_t{w} * h);
  std::size_t at = t.at();
  auto sample = [&](std::uint32_t* v) {
    if (text) return t.Unsigned(v) && *v <= max;
    *v = sample_bytes == 1 ? data[at] : std::uint32_t{data[at]} << 8 | data[at + 1];  // big-endian
    at += sample_bytes;
    if (*v > max) *v = max;
    return true;
  };
  for (std::uint32_t& p : out->argb) {
    std::uint32_t c[3];
    for (int i = 0; i < (colour ? 3 : 1); ++i) {
      if (!sample(&c[i])) {
        *out = DecodedImage{};
        return false;
      }
      c[i] = (c[i] * 255 + max / 2) / max;
    }
    if (!colour) c[1] = c[2] = c[0];
    p = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
  }
  return true;
}

bool DecodePfm(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  if (!data || size < 3 || data[0] != 'P' || (data[1] != 'F' && data[1] != 'f')) return false;
  const bool colour = data[1] == 'F';
  Tokens t(data, size, 2);
  std::uint32_t w, h;
  double scale;
  if (!t.Unsigned(&w) || !t.Unsigned(&h) || !t.Real(&scale) || scale == 0 || !SizeOk(w, h) || !t.EndOfHeader())
    return false;
  const std::uint32_t channels = colour ? 3 : 1;
  if (t.at() + std::uint64_t{w} * h * channels * 4 > size) return false;
  out->width = w, out->height = h;
  if (header_only) return true;
  out->argb.resize(std::size_t{w} * h);
  const bool little = scale < 0;
  const std::uint8_t* p = data + t.at();
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint32_t* row = out->argb.data() + std::size_t{h - 1 - y} * w;  // stored bottom-up
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c[3];
      for (std::uint32_t i = 0; i < channels; ++i, p += 4) {
        const std::uint32_t bits = little ? ReadU32(p)
                                          : std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                                std::uint32_t{p[2]} << 8 | p[3];
        float v;
        std::memcpy(&v, &bits, 4);
        c[i] = UnitFloatToByte(v);
      }
      if (!colour) c[1] = c[2] = c[0];
      row[x] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    }
  }
  return true;
}

}  // namespace pgpukit
