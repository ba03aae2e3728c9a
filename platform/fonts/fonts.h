// The GDI text calls the engine draws its font atlases with: fonts made by face name, height,
// weight and style (fontconfig finds the face, FreeType draws and measures it), a memory
// device context over a 32-bit DIB section, text extents, and ExtTextOut. Text is 8-bit: the
// bytes of an OEM_CHARSET font are characters of the OEM code page 866, of any other
// character set ISO 8859-1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pfonts {

// ---- GDI names and values -----------------------------------------------------------------
using COLORREF = std::uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return COLORREF{r} | COLORREF{g} << 8 | COLORREF{b} << 16;
}

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr unsigned ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, OEM_CHARSET = 255;
inline constexpr unsigned OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0;
inline constexpr unsigned DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4;
inline constexpr unsigned DEFAULT_PITCH = 0, VARIABLE_PITCH = 2;
inline constexpr std::size_t LF_FACESIZE = 32;  // face names keep at most 31 characters

inline constexpr unsigned ETO_OPAQUE = 2, ETO_CLIPPED = 4;
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr unsigned TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
inline constexpr int MM_TEXT = 1;
inline constexpr int LOGPIXELSX = 88, LOGPIXELSY = 90;

struct SIZE {
  int cx = 0, cy = 0;
};
struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// a x b / c in 64 bits, rounded to the nearest integer (halves away from zero); -1 when c is
// 0 or the result does not fit, as GDI's MulDiv answers.
int MulDiv(int a, int b, int c);

// The Unicode character of an OEM code page 866 byte.
char32_t OemToUnicode(std::uint8_t byte);

// ---- Fonts --------------------------------------------------------------------------------
// CreateFont's arguments. Height < 0: the character (em) height in pixels; > 0: the cell
// height (ascent + descent); 0: a default 16-pixel em. Width 0 keeps the face's proportions.
// Weight 600 and above is bold; a face without a bold or italic variant is emboldened or
// slanted. Escapement, orientation and the precision fields are accepted and ignored.
struct LogFont {
  int Height = 0;
  int Width = 0;
  int Escapement = 0;
  int Orientation = 0;
  int Weight = FW_NORMAL;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  unsigned CharSet = DEFAULT_CHARSET;
  unsigned OutPrecision = OUT_DEFAULT_PRECIS;
  unsigned ClipPrecision = CLIP_DEFAULT_PRECIS;
  unsigned Quality = DEFAULT_QUALITY;
  unsigned PitchAndFamily = DEFAULT_PITCH;
  std::string FaceName;  // cut to LF_FACESIZE - 1 characters; empty is the default sans face
};

// GetTextMetrics' sizes, in pixels: Height = Ascent + Descent; InternalLeading = Height - em.
struct TextMetric {
  int Height = 0, Ascent = 0, Descent = 0, InternalLeading = 0;
  int AveCharWidth = 0, MaxCharWidth = 0;
};

// A font draws through one FreeType face: use it from one thread at a time.
class Font {
 public:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The file and family fontconfig chose for the face name.
  const std::string& FilePath() const;
  const std::string& FamilyName() const;
  const LogFont& Request() const;
  const TextMetric& Metrics() const;
  // The em height the face is drawn at, in pixels.
  double PixelsPerEm() const;

  // GetTextExtentPoint32: cx the sum of the characters' advances, cy the cell height (for
  // every byte, control bytes too; a byte without a glyph advances as the missing glyph).
  SIZE TextExtent(const char* text, int count) const;
  int CharWidth(std::uint8_t byte) const;

  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Null only when no face at all can be found or opened.
std::unique_ptr<Font> CreateFontIndirect(const LogFont& request);
std::unique_ptr<Font> CreateFont(int height, int width, int escapement, int orientation, int weight,
                                 unsigned italic, unsigned underline, unsigned strike_out, unsigned char_set,
                                 unsigned out_precision, unsigned clip_precision, unsigned quality,
                                 unsigned pitch_and_family, const char* face_name);

// ---- Drawing ------------------------------------------------------------------------------
// A 32-bit top-down DIB section: pixels B, G, R, X in memory (read as 0x00RRGGBB values),
// zeroed at creation.
class DibSection {
 public:
  DibSection(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }
  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// A memory device context (CreateCompatibleDC) with GDI's defaults: white background, black
// text, opaque background mode, alignment left-top.
class DeviceContext {
 public:
  int GetDeviceCaps(int index) const;  // LOGPIXELSX, LOGPIXELSY: 96
  int SetMapMode(int mode);            // MM_TEXT is the only mode
  DibSection* SelectBitmap(DibSection* bitmap);
  const Font* SelectFont(const Font* font);
  COLORREF SetBkColor(COLORREF colour);
  COLORREF SetTextColor(COLORREF colour);
  int SetBkMode(int mode);
  unsigned SetTextAlign(unsigned align);

  bool GetTextExtentPoint32(const char* text, int count, SIZE* size) const;
  bool GetTextMetrics(TextMetric* metrics) const;
  // Draws `count` bytes with the reference point (x, y) placed by the alignment. The opaque
  // background mode fills the text's cell with the background colour, ETO_OPAQUE fills
  // `rect` as well, ETO_CLIPPED clips to it; drawing is always clipped to the bitmap. Glyphs
  // are greyscale coverage blended from what lies below to the text colour; `dx` (may be
  // null) gives each character's advance.
  bool ExtTextOut(int x, int y, unsigned options, const RECT* rect, const char* text, int count, const int* dx);
  bool TextOut(int x, int y, const char* text, int count) { return ExtTextOut(x, y, 0, nullptr, text, count, nullptr); }

 private:
  DibSection* bitmap_ = nullptr;
  const Font* font_ = nullptr;
  COLORREF background_ = RGB(255, 255, 255);
  COLORREF text_ = RGB(0, 0, 0);
  int bk_mode_ = OPAQUE;
  unsigned align_ = TA_LEFT | TA_TOP;
};

}  // namespace pfonts
