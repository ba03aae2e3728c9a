#include "engine/font/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/quad_batch.h"
#include "platform/fonts/fonts.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr int kGlyphs = 255;  // characters 0..254 are drawn into the atlas
constexpr int kGlyphGap = 7;  // pixels left after every glyph, so filtering never bleeds
// Pens and measures stay within this many pixels of the origin: far beyond any screen, and
// small enough that no integer or float conversion of a pen or a size can overflow.
constexpr int kFarPixels = 1 << 24;
constexpr float kFarPixelsF = static_cast<float>(kFarPixels);

// (int)(total + step), held at kFarPixels so that the texts of any length measure safely.
int Advance(int total, float step) {
  const float next = static_cast<float>(total) + step;
  return next < kFarPixelsF ? static_cast<int>(next) : kFarPixels;
}

std::unique_ptr<pfonts::Font> MakeGdiFont(const char* face, int em_pixels, std::uint32_t style) {
  return pfonts::CreateFont(-em_pixels, 0, 0, 0, (style & kFontBold) ? pfonts::FW_BOLD : pfonts::FW_NORMAL,
                            (style & kFontItalic) ? 1 : 0, (style & kFontUnderline) ? 1 : 0, 0, pfonts::OEM_CHARSET,
                            pfonts::OUT_DEFAULT_PRECIS, pfonts::CLIP_DEFAULT_PRECIS, pfonts::ANTIALIASED_QUALITY,
                            pfonts::VARIABLE_PITCH, face);
}

// Runs the atlas's glyph layout: rows left to right, a new row when a glyph and its gap pixel
// would pass the right edge. `place` sees every glyph's cell.
template <class Place>
void LayOutGlyphs(const pfonts::DeviceContext& dc, int atlas_width, Place&& place) {
  long long x = 0, y = 0;
  for (int c = 0; c < kGlyphs; ++c) {
    const char byte = static_cast<char>(c);
    pfonts::SIZE extent;
    dc.GetTextExtentPoint32(&byte, 1, &extent);
    if (x + extent.cx + 1 > atlas_width) {
      x = 0;
      y += extent.cy + 1;
    }
    place(c, x, y, extent);
    x += extent.cx + kGlyphGap;
  }
}

// Whether every glyph of the font lies inside a side x side atlas.
bool GlyphsFit(const pfonts::Font& font, int side) {
  pfonts::DeviceContext dc;
  dc.SelectFont(&font);
  bool fit = true;
  LayOutGlyphs(dc, side, [&](int, long long x, long long y, const pfonts::SIZE& extent) {
    if (x + extent.cx > side || y + extent.cy > side) fit = false;
  });
  return fit;
}

}  // namespace

void Font::CreateFont(const char* face, int points, std::uint32_t style_bits, bool at_first_use) {
  // Longer names are cut: the font system keeps fewer characters of a face name anyway.
  const std::size_t name_length = face ? strnlen(face, sizeof face_name - 1) : 0;
  if (name_length > 0) std::memcpy(face_name, face, name_length);
  face_name[name_length] = '\0';
  size = points;
  style = style_bits;
  atlas = nullptr;
  scale = 1.0f;

  // The width sets the layout's rows; the height is the rows the glyphs take (below).
  const std::uint32_t side = points > 40 ? 2048 : points > 20 ? 1024 : 512;
  atlas_width = atlas_height = side;
  D3DCAPS9 caps{};
  Device->GetDeviceCaps(&caps);
  if (side > caps.MaxTextureWidth) {
    scale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(side);
    atlas_width = atlas_height = caps.MaxTextureWidth;
  }
  pending = at_first_use;
  if (!pending) DrawAtlas();
}

void Font::DrawAtlas() {
  pending = false;
  const int points = size;
  const int width = static_cast<int>(atlas_width);

  pfonts::DeviceContext dc;
  dc.SetMapMode(pfonts::MM_TEXT);
  // Sizes far beyond any atlas are brought near one before the pixel height is worked out,
  // so the product cannot overflow; fitting below shrinks them further.
  const int limit = 1 << 20;
  const int em = pfonts::MulDiv(std::clamp(points, -limit, limit),
                                static_cast<int>(static_cast<float>(dc.GetDeviceCaps(pfonts::LOGPIXELSY)) * scale), 72);
  std::unique_ptr<pfonts::Font> gdi_font = MakeGdiFont(face_name, em, style);
  Check(gdi_font != nullptr, "Failed creting font for rendering!");

  // Glyphs that overflow the atlas would be cut off and drawn from outside it: draw them
  // smaller instead (the largest em that fits) and let the scale enlarge them again.
  // (A negative size asks for a cell height rather than an em: the same search serves.)
  if (em != 0 && !GlyphsFit(*gdi_font, width)) {
    const int sign = em < 0 ? -1 : 1;
    int fits = 1, fails = sign * em;
    while (fails - fits > 1) {
      const int middle = fits + (fails - fits) / 2;
      std::unique_ptr<pfonts::Font> probe = MakeGdiFont(face_name, sign * middle, style);
      Check(probe != nullptr, "Failed creting font for rendering!");
      if (GlyphsFit(*probe, width))
        fits = middle;
      else
        fails = middle;
    }
    gdi_font = MakeGdiFont(face_name, sign * fits, style);
    Check(gdi_font != nullptr, "Failed creting font for rendering!");
    scale = scale * static_cast<float>(fits) / static_cast<float>(sign * em);
  }

  // The atlas is as high as its rows of glyphs and one empty row more (the power of two at
  // or above, so that the glyph coordinates stay exact fractions): the texels around every
  // glyph, those a wrapped or filtered lookup reaches, are empty as in a square atlas.
  dc.SelectFont(gdi_font.get());
  long long used = 0;
  LayOutGlyphs(dc, width,
               [&](int, long long, long long y, const pfonts::SIZE& extent) { used = std::max(used, y + extent.cy); });
  std::uint32_t height = 1;
  while (height < atlas_width && static_cast<long long>(height) < used + 1) height *= 2;
  atlas_height = height;
  // One channel: the glyph coverage, read as alpha; text takes its colour from the vertices.
  Check(Succeeded(Device->CreateTexture(atlas_width, atlas_height, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &atlas)),
        "Failed creating texture for font!");

  pfonts::DibSection dib(width, static_cast<int>(atlas_height));
  dc.SelectBitmap(&dib);
  dc.SetBkColor(0);
  dc.SelectFont(gdi_font.get());
  dc.SetTextColor(0xFFFFFF);
  dc.SetTextAlign(0);

  const float atlas_w = static_cast<float>(atlas_width), atlas_h = static_cast<float>(atlas_height);
  LayOutGlyphs(dc, width, [&](int c, long long x, long long y, const pfonts::SIZE& extent) {
    const char byte = static_cast<char>(c);
    dc.ExtTextOut(static_cast<int>(std::min<long long>(x, limit)), static_cast<int>(std::min<long long>(y, limit)),
                  pfonts::ETO_OPAQUE, nullptr, &byte, 1, nullptr);
    glyph_rects[c][0] = static_cast<float>(x) / atlas_w;
    glyph_rects[c][1] = static_cast<float>(y) / atlas_h;
    glyph_rects[c][2] = static_cast<float>(x + extent.cx) / atlas_w;
    glyph_rects[c][3] = static_cast<float>(y + extent.cy) / atlas_h;
    glyph_sizes[c][0] = static_cast<float>(extent.cx) / scale;
    glyph_sizes[c][1] = static_cast<float>(extent.cy) / scale;
  });

  D3DLOCKED_RECT locked{};
  atlas->LockRect(0, &locked, nullptr, 0);
  for (int row = 0; row < dib.Height(); ++row) {
    const std::uint32_t* from = dib.Bits() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    std::uint8_t* to = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(row) * locked.Pitch;
    for (int column = 0; column < width; ++column) to[column] = static_cast<std::uint8_t>((from[column] >> 16) & 0xFFu);
  }
  atlas->UnlockRect(0);
  created = 1;
}

void Font::Release() {
  // The glyph tables outlive the atlas: a font never used yet is drawn first.
  Ready();
  if (!created) return;
  atlas->Release();
  atlas = nullptr;
  created = 0;
}

void Font::DrawText(const char* text, int x, int y, std::uint32_t colour, std::uint32_t flags) {
  Ready();
  if (!created) return;
  const DWORD filter = (flags & kTextLinearFilter) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  const QuadStates states{QuadKind::kText, atlas, filter, true};
  // Quads of another batch are drawn before this text changes the states they were made
  // under; text of this font waits, as its states are set again to the same values.
  if (!Quads.Holds(states)) Quads.Flush();
  Quads.Pause();
  DWORD fog = 0, fill = 0;
  Device->GetRenderState(D3DRS_FOGENABLE, &fog);
  Device->GetRenderState(D3DRS_FILLMODE, &fill);
  Device->SetTexture(0, atlas);
  Device->SetRenderState(D3DRS_FOGENABLE, 0);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  Device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  Device->SetFVF(kTextFvf);
  Device->SetIndices(nullptr);

  // A text placed where no pen can reach the screen draws nothing (the states are still set
  // and given back, as for an empty text).
  const bool reachable = x > -kFarPixels && x < kFarPixels && y > -kFarPixels && y < kFarPixels;
  if (!reachable) text = "", x = 0, y = 0;
  if (flags & kTextCentreY) y -= StringHeight(text) / 2;

  auto line_start = [&](const char* line) {
    return (flags & kTextCentreX) ? static_cast<int>(static_cast<float>(x) - static_cast<float>(LineWidth(line) / 2))
                                  : x;
  };
  int pen_x = line_start(text);
  int pen_y = y;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      pen_x = line_start(p + 1);
      pen_y = Advance(pen_y, glyph_sizes[0][1]);
      if (pen_y >= kFarPixels) break;  // every later line is further below the screen
      continue;
    }
    if (pen_x >= kFarPixels) continue;  // the rest of the line is far right of the screen
    const float* rect = glyph_rects[GlyphOf(static_cast<std::uint8_t>(*p))];
    const float* cell = glyph_sizes[GlyphOf(static_cast<std::uint8_t>(*p))];
    const float w = cell[0], h = cell[1];
    const float left = static_cast<float>(pen_x) - 0.5f, top = static_cast<float>(pen_y) - 0.5f;
    const float right = left + w, bottom = top + h;
    const QuadVertex bottom_left{left, bottom, 0, 1, colour, rect[0], rect[3]};
    const QuadVertex top_left{left, top, 0, 1, colour, rect[0], rect[1]};
    const QuadVertex bottom_right{right, bottom, 0, 1, colour, rect[2], rect[3]};
    const QuadVertex top_right{right, top, 0, 1, colour, rect[2], rect[1]};
    Quads.Add(states, bottom_left, top_left, bottom_right, top_right);
    pen_x = Advance(pen_x, w);
  }

  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_FOGENABLE, fog);
  Device->SetRenderState(D3DRS_FILLMODE, fill);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  Quads.Resume();
}

int Font::Width() const {
  Ready();
  int widest = 0;
  for (int c = 0; c < kGlyphs; ++c) widest = std::max(widest, static_cast<int>(glyph_sizes[c][0]));
  return widest;
}

// Measures use the glyphs drawing would pick, so a measured text is as wide as it draws.
int Font::LineWidth(const char* text) const {
  int width = 0;
  for (const char* p = text; *p != '\0' && *p != '\n'; ++p)
    width = Advance(width, glyph_sizes[GlyphOf(static_cast<std::uint8_t>(*p))][0]);
  return width;
}

int Font::StringWidth(const char* text) const {
  Ready();
  int widest = 0;
  const char* line = text;
  while (true) {
    int width = LineWidth(line);
    line += std::strcspn(line, "\n");
    if (*line == '\0') return std::max(widest, width);
    width = Advance(width, glyph_sizes['\n'][0]);
    widest = std::max(widest, width);
    ++line;
  }
}

int Font::StringHeight(const char* text) const {
  Ready();
  if (*text == '\0') return 0;
  int height = static_cast<int>(glyph_sizes[0][1]);
  for (const char* p = text; *p != '\0'; ++p)
    if (*p == '\n') height = Advance(height, glyph_sizes[0][1]);
  return height;
}

}  // namespace pelm
