// The memory device context: DIB sections, state, and text drawn with a font's coverage.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/fonts/font_internal.h"

namespace pfonts {

namespace {

constexpr int kDpi = 96;

// A DIB pixel (0x00RRGGBB) of a COLORREF (0x00BBGGRR).
std::uint32_t PixelOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

std::uint32_t Blend(std::uint32_t below, std::uint32_t colour, std::uint32_t coverage) {
  std::uint32_t out = below & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t d = (below >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
    out |= ((d * (255 - coverage) + s * coverage + 127) / 255) << shift;
  }
  return out;
}

// Rectangles in 64 bits: positions and text widths the host passes cannot overflow on the way
// to being clipped to the bitmap.
using Coord = long long;

struct Clip {
  Coord left, top, right, bottom;
  Clip Intersect(const Clip& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
};

void Fill(DibSection* bitmap, const Clip& clip, const Clip& area, std::uint32_t pixel) {
  const Clip c = clip.Intersect(area);
  if (c.left >= c.right) return;
  for (Coord y = c.top; y < c.bottom; ++y)
    std::fill(bitmap->Bits() + std::size_t(y) * bitmap->Width() + c.left,
              bitmap->Bits() + std::size_t(y) * bitmap->Width() + c.right, pixel);
}

}  // namespace

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
  const long long r = (p < 0) != (c < 0) ? -q : q;
  return r > INT_MAX || r < INT_MIN ? -1 : static_cast<int>(r);
}

DibSection::DibSection(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(std::size_t(width_) * height_, 0) {}

int DeviceContext::GetDeviceCaps(int index) const { return index == LOGPIXELSX || index == LOGPIXELSY ? kDpi : 0; }

int DeviceContext::SetMapMode(int mode) { return mode == MM_TEXT ? MM_TEXT : 0; }

DibSection* DeviceContext::SelectBitmap(DibSection* bitmap) { return std::exchange(bitmap_, bitmap); }
const Font* DeviceContext::SelectFont(const Font* font) { return std::exchange(font_, font); }
COLORREF DeviceContext::SetBkColor(COLORREF colour) { return std::exchange(background_, colour & 0xFFFFFF); }
COLORREF DeviceContext::SetTextColor(COLORREF colour) { return std::exchange(text_, colour & 0xFFFFFF); }
int DeviceContext::SetBkMode(int mode) {
  return mode == TRANSPARENT || mode == OPAQUE ? std::exchange(bk_mode_, mode) : 0;
}
unsigned DeviceContext::SetTextAlign(unsigned align) { return std::exchange(align_, align); }

bool DeviceContext::GetTextExtentPoint32(const char* text, int count, SIZE* size) const {
  if (!font_ || !size || count < 0 || (count > 0 && !text)) return false;
  *size = font_->TextExtent(text, count);
  return true;
}

bool DeviceContext::GetTextMetrics(TextMetric* metrics) const {
  if (!font_ || !metrics) return false;
  *metrics = font_->Metrics();
  return true;
}

bool DeviceContext::ExtTextOut(int x, int y, unsigned options, const RECT* rect, const char* text, int count,
                               const int* dx) {
  if (!bitmap_ || !font_ || count < 0 || (count > 0 && !text)) return false;
  const Font::Impl& f = font_->impl();
  const TextMetric& m = f.metrics;
  Coord width = 0;
  for (int i = 0; i < count; ++i) width += dx ? dx[i] : f.advances[static_cast<std::uint8_t>(text[i])];

  // The reference point: left, right or centre; top, bottom or baseline.
  Coord left = x, top = y;
  if ((align_ & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align_ & TA_RIGHT) left = x - width;
  if ((align_ & TA_BASELINE) == TA_BASELINE) top = y - m.Ascent;
  else if (align_ & TA_BOTTOM) top = y - m.Height;

  Clip clip{0, 0, bitmap_->Width(), bitmap_->Height()};
  if (rect && (options & ETO_CLIPPED)) clip = clip.Intersect({rect->left, rect->top, rect->right, rect->bottom});
  const std::uint32_t background = PixelOf(background_), colour = PixelOf(text_);
  if (rect && (options & ETO_OPAQUE))
    Fill(bitmap_, {0, 0, bitmap_->Width(), bitmap_->Height()}, {rect->left, rect->top, rect->right, rect->bottom},
         background);
  if (bk_mode_ == OPAQUE) Fill(bitmap_, clip, {left, top, left + width, top + m.Height}, background);

  const Coord baseline = top + m.Ascent;
  Coord pen = left;
  GlyphCoverage glyph;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t byte = static_cast<std::uint8_t>(text[i]);
    if (f.Render(byte, &glyph)) {
      const Coord gx = pen + glyph.left, gy = baseline - glyph.top;
      const Clip c = clip.Intersect({gx, gy, gx + glyph.width, gy + glyph.rows});
      for (Coord py = c.top; py < c.bottom; ++py)
        for (Coord px = c.left; px < c.right; ++px) {
          const std::uint8_t a = glyph.alpha[std::size_t(py - gy) * glyph.width + (px - gx)];
          if (a == 0) continue;
          std::uint32_t& p = bitmap_->Bits()[std::size_t(py) * bitmap_->Width() + px];
          p = Blend(p, colour, a);
        }
    }
    pen += dx ? dx[i] : f.advances[byte];
  }
  if (f.request.Underline)
    Fill(bitmap_, clip, {left, baseline + f.underline_top, pen, baseline + f.underline_top + f.underline_size}, colour);
  if (f.request.StrikeOut)
    Fill(bitmap_, clip, {left, baseline - f.strikeout_top, pen, baseline - f.strikeout_top + f.strikeout_size}, colour);
  return true;
}

}  // namespace pfonts
