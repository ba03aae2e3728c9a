// Fonts: the chosen face opened with FreeType at the GDI size, its metrics and glyphs.
//
// GDI's sizes for TrueType faces come from the OS/2 table's Windows ascent and descent: a
// positive height is their sum (the cell), a negative one the em. The cell height rounds the
// scaled sum, the descent rounds on its own and the ascent is the rest, so Ascent + Descent
// is always Height. Advances are FreeType's hinted advances in whole pixels.
#include <freetype/ftsynth.h>
#include <freetype/tttables.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/fonts/font_internal.h"

namespace pfonts {

namespace {

// Larger ems would only make glyph bitmaps nobody can use.
constexpr double kMaxPixelsPerEm = 2048;
constexpr double kDefaultPixelsPerEm = 16;

// FreeType's library object is shared by every face; opening and closing faces goes through
// one lock. It lives as long as the process, so faces may close during static destruction.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

std::mutex& FaceLock() {
  static std::mutex m;
  return m;
}

bool Open(const FaceChoice& choice, Font::Impl* impl) {
  if (choice.file.empty() || !Library()) return false;
  std::lock_guard<std::mutex> lock(FaceLock());
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), choice.file.c_str(), choice.index, &face) != 0) return false;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return false;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  impl->face = face;
  impl->file = choice.file;
  impl->family = choice.family;
  return true;
}

bool SetUp(Font::Impl* f) {
  FT_Face face = f->face;
  const LogFont& r = f->request;
  const double upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double ascent = face->ascender, descent = -face->descender;
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    ascent = os2->usWinAscent, descent = os2->usWinDescent;
  if (ascent + descent <= 0) ascent = upem * 0.8, descent = upem * 0.2;

  double ppem = r.Height < 0 ? -double(r.Height) : r.Height > 0 ? r.Height * upem / (ascent + descent)
                                                                 : kDefaultPixelsPerEm;
  ppem = std::clamp(ppem, 1.0, kMaxPixelsPerEm);
  double ppem_x = ppem;
  if (r.Width > 0 && os2 && os2->xAvgCharWidth > 0)
    ppem_x = std::clamp(r.Width * upem / os2->xAvgCharWidth, 1.0, kMaxPixelsPerEm);
  if (FT_Set_Char_Size(face, std::lround(ppem_x * 64), std::lround(ppem * 64), 72, 72) != 0) return false;
  f->ppem = ppem;

  const double scale = ppem / upem;
  TextMetric& m = f->metrics;
  m.Height = std::max(1L, std::lround((ascent + descent) * scale));
  m.Descent = std::min<int>(m.Height, std::lround(descent * scale));
  m.Ascent = m.Height - m.Descent;
  m.InternalLeading = m.Height - static_cast<int>(std::lround(ppem));

  f->underline_size = std::max(1L, std::lround(face->underline_thickness * scale));
  f->underline_top = static_cast<int>(std::lround(-face->underline_position * scale - f->underline_size / 2.0));
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    f->strikeout_size = std::max(1L, std::lround(os2->yStrikeoutSize * scale));
    f->strikeout_top = static_cast<int>(std::lround(os2->yStrikeoutPosition * scale));
  } else {
    f->strikeout_size = f->underline_size;
    f->strikeout_top = m.Ascent / 3;
  }

  for (int b = 0; b < 256; ++b) {
    f->advances[b] = f->Load(static_cast<std::uint8_t>(b)) ? static_cast<int>((face->glyph->advance.x + 32) >> 6) : 0;
    m.MaxCharWidth = std::max(m.MaxCharWidth, f->advances[b]);
  }
  m.AveCharWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                       ? static_cast<int>(std::lround(os2->xAvgCharWidth * ppem_x / upem))
                       : f->advances[static_cast<unsigned char>('x')];
  return true;
}

}  // namespace

Font::Impl::~Impl() {
  if (face) {
    std::lock_guard<std::mutex> lock(FaceLock());
    FT_Done_Face(face);
  }
}

char32_t Font::Impl::CharOf(std::uint8_t byte) const {
  return request.CharSet == OEM_CHARSET ? OemToUnicode(byte) : char32_t{byte};
}

FT_UInt Font::Impl::GlyphOf(std::uint8_t byte) const { return FT_Get_Char_Index(face, CharOf(byte)); }

bool Font::Impl::Load(std::uint8_t byte) const {
  const bool mono = request.Quality == NONANTIALIASED_QUALITY;
  if (FT_Load_Glyph(face, GlyphOf(byte), FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL)) != 0)
    return false;
  if (slant) FT_GlyphSlot_Oblique(face->glyph);
  if (embolden) FT_GlyphSlot_Embolden(face->glyph);
  return true;
}

bool Font::Impl::Render(std::uint8_t byte, GlyphCoverage* out) const {
  *out = GlyphCoverage{};
  out->advance = advances[byte];
  const bool mono = request.Quality == NONANTIALIASED_QUALITY;
  if (!Load(byte) || FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
    return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  out->left = face->glyph->bitmap_left;
  out->top = face->glyph->bitmap_top;
  out->width = static_cast<int>(bm.width);
  out->rows = static_cast<int>(bm.rows);
  out->alpha.resize(std::size_t(out->width) * out->rows);
  const int pitch = std::abs(bm.pitch);
  for (int y = 0; y < out->rows; ++y) {
    const unsigned char* row = bm.buffer + std::size_t(bm.pitch < 0 ? out->rows - 1 - y : y) * pitch;
    for (int x = 0; x < out->width; ++x) {
      std::uint8_t a;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) a = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays > 1)
        a = static_cast<std::uint8_t>(row[x] * 255 / (bm.num_grays - 1));
      else a = 0;
      out->alpha[std::size_t(y) * out->width + x] = a;
    }
  }
  return true;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

const std::string& Font::FilePath() const { return impl_->file; }
const std::string& Font::FamilyName() const { return impl_->family; }
const LogFont& Font::Request() const { return impl_->request; }
const TextMetric& Font::Metrics() const { return impl_->metrics; }
double Font::PixelsPerEm() const { return impl_->ppem; }

SIZE Font::TextExtent(const char* text, int count) const {
  long long cx = 0;
  for (int i = 0; text && i < count; ++i) cx += impl_->advances[static_cast<std::uint8_t>(text[i])];
  return {static_cast<int>(std::min<long long>(cx, INT_MAX)), impl_->metrics.Height};
}

int Font::CharWidth(std::uint8_t byte) const { return impl_->advances[byte]; }

std::unique_ptr<Font> CreateFontIndirect(const LogFont& request) {
  auto impl = std::make_unique<Font::Impl>();
  impl->request = request;
  if (impl->request.FaceName.size() > LF_FACESIZE - 1) impl->request.FaceName.resize(LF_FACESIZE - 1);
  const int weight = request.Weight <= 0 ? FW_NORMAL : request.Weight;
  FaceChoice choice = MatchFace(impl->request.FaceName, weight, request.Italic);
  if (!Open(choice, impl.get())) {
    // The named face's file would not open: any sans face will do, as GDI's mapper would.
    choice = MatchFace("", weight, request.Italic);
    if (!Open(choice, impl.get())) return nullptr;
  }
  impl->embolden = weight >= 600 && (choice.synthetic_bold || !choice.is_bold);
  impl->slant = request.Italic && (choice.synthetic_slant || !choice.is_italic);
  if (!SetUp(impl.get())) return nullptr;
  return std::make_unique<Font>(std::move(impl));
}

std::unique_ptr<Font> CreateFont(int height, int width, int escapement, int orientation, int weight,
                                 unsigned italic, unsigned underline, unsigned strike_out, unsigned char_set,
                                 unsigned out_precision, unsigned clip_precision, unsigned quality,
                                 unsigned pitch_and_family, const char* face_name) {
  LogFont r;
  r.Height = height, r.Width = width, r.Escapement = escapement, r.Orientation = orientation;
  r.Weight = weight;
  r.Italic = italic != 0, r.Underline = underline != 0, r.StrikeOut = strike_out != 0;
  r.CharSet = char_set, r.OutPrecision = out_precision, r.ClipPrecision = clip_precision;
  r.Quality = quality, r.PitchAndFamily = pitch_and_family;
  if (face_name) {
    // Only as much of the name as GDI keeps is read: a long or unterminated-looking name
    // cannot run the copy past LF_FACESIZE.
    std::size_t n = 0;
    while (n < LF_FACESIZE - 1 && face_name[n]) ++n;
    r.FaceName.assign(face_name, n);
  }
  return CreateFontIndirect(r);
}

}  // namespace pfonts
