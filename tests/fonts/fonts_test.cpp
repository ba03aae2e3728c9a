// Fonts found by face name and measured and drawn as GDI does, checked against FreeType's own
// reading of the same files.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <freetype/tttables.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/fonts/fonts.h"

namespace {

using namespace pfonts;

std::unique_ptr<Font> Make(const char* face, int height, int weight = FW_NORMAL, bool italic = false,
                           bool underline = false, unsigned charset = OEM_CHARSET) {
  return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, charset, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
}

// The same face opened straight through FreeType at an em of `ppem` pixels.
class Reference {
 public:
  Reference(const std::string& file, int ppem) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Face(library_, file.c_str(), 0, &face_), 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, ppem), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const double scale = double(ppem) / face_->units_per_EM;
    height = int(std::lround((os2->usWinAscent + os2->usWinDescent) * scale));
    ascent = height - int(std::lround(os2->usWinDescent * scale));
  }
  ~Reference() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  int Advance(char32_t c) {
    EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT), 0);
    return int((face_->glyph->advance.x + 32) >> 6);
  }
  // The box the glyph's coverage covers, from the pen on the baseline.
  void Box(char32_t c, int* left, int* top, int* width, int* rows) {
    EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_RENDER), 0);
    *left = face_->glyph->bitmap_left, *top = face_->glyph->bitmap_top;
    *width = int(face_->glyph->bitmap.width), *rows = int(face_->glyph->bitmap.rows);
  }
  int height = 0, ascent = 0;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

TEST(FontMatch, HostFaceNamesResolveToTheirStandIns) {
  struct Case {
    const char* face;
    int weight;
    bool italic;
    const char* file;
  } cases[] = {
      {"Arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"Arial", FW_BOLD, false, "LiberationSans-Bold.ttf"},
      {"Arial", FW_NORMAL, true, "LiberationSans-Italic.ttf"},
      {"Tahoma", FW_NORMAL, false, "/usr/share/wine/fonts/tahoma.ttf"},
      {"Tahoma", FW_BOLD, false, "/usr/share/wine/fonts/tahomabd.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " " << c.weight << " " << c.italic);
    auto font = Make(c.face, -16, c.weight, c.italic);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(Contains(font->FilePath(), c.file)) << font->FilePath();
  }
  EXPECT_EQ(Make("Arial", -16)->FamilyName(), "Liberation Sans");
}

TEST(FontMatch, UnknownOddAndLongNamesStillGiveAFontAndAddNothingToTheRequest) {
  auto unknown = Make("No Such Face Anywhere", -16);
  ASSERT_NE(unknown, nullptr);
  EXPECT_FALSE(unknown->FilePath().empty());
  // The name is a family, never a fontconfig pattern: ":bold" asks for nothing.
  auto odd = Make("Arial:weight=200:slant=100", -16);
  ASSERT_NE(odd, nullptr);
  EXPECT_FALSE(Contains(odd->FilePath(), "Bold"));
  EXPECT_FALSE(Contains(odd->FilePath(), "Italic"));
  const std::string long_name(5000, 'A');
  auto long_font = Make(long_name.c_str(), -16);
  ASSERT_NE(long_font, nullptr);
  EXPECT_EQ(long_font->Request().FaceName.size(), LF_FACESIZE - 1);
  EXPECT_NE(Make("", -16), nullptr);
  EXPECT_NE(Make(nullptr, -16), nullptr);
}

TEST(FontMetrics, ExtentsMatchFreeTypesOwnMetrics) {
  struct Case {
    const char* face;
    int em;
  } cases[] = {{"Arial", 16}, {"Arial", 13}, {"Tahoma", 13}, {"Arial", 40}};
  const char text[] = "Hello, World! 123";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " " << c.em);
    auto font = Make(c.face, -c.em);
    ASSERT_NE(font, nullptr);
    Reference ref(font->FilePath(), c.em);
    int cx = 0;
    for (const char* p = text; *p; ++p) cx += ref.Advance(char32_t(*p));
    const SIZE size = font->TextExtent(text, int(std::strlen(text)));
    EXPECT_EQ(size.cx, cx);
    EXPECT_EQ(size.cy, ref.height);
    EXPECT_EQ(font->Metrics().Ascent, ref.ascent);
    EXPECT_EQ(font->Metrics().Ascent + font->Metrics().Descent, font->Metrics().Height);
    // Every byte, control bytes included, has the cell height.
    DeviceContext dc;
    dc.SelectFont(font.get());
    for (int b : {0, 1, 10, 65, 200, 254}) {
      const char byte = char(b);
      SIZE one;
      ASSERT_TRUE(dc.GetTextExtentPoint32(&byte, 1, &one));
      EXPECT_EQ(one.cy, ref.height) << b;
      EXPECT_GT(one.cx, 0) << b;
    }
  }
  // A positive height is the cell: ascent + descent.
  auto cell = Make("Arial", 19);
  EXPECT_EQ(cell->Metrics().Height, 19);
  EXPECT_LT(cell->PixelsPerEm(), 19.0);
}

TEST(FontMetrics, OemBytesAreCodePage866Characters) {
  const std::pair<std::uint8_t, char32_t> table[] = {
      {0x41, U'A'},     {0x80, U'\u0410'}, {0xAF, U'\u043F'}, {0xB0, U'\u2591'}, {0xC5, U'\u253C'},
      {0xDB, U'\u2588'}, {0xE0, U'\u0440'}, {0xEF, U'\u044F'}, {0xF0, U'\u0401'}, {0xFC, U'\u2116'},
      {0xFF, U'\u00A0'}};
  for (auto [byte, unicode] : table) EXPECT_EQ(OemToUnicode(byte), unicode) << int(byte);

  auto oem = Make("Arial", -16);
  auto latin = Make("Arial", -16, FW_NORMAL, false, false, ANSI_CHARSET);
  Reference ref(oem->FilePath(), 16);
  EXPECT_EQ(oem->CharWidth(0x9E), ref.Advance(U'\u042E'));  // Ю
  EXPECT_EQ(oem->CharWidth(0xE4), ref.Advance(U'\u0444'));  // ф
  EXPECT_EQ(latin->CharWidth(0xC6), ref.Advance(U'\u00C6'));  // Æ
}

TEST(FontMetrics, BoldIsWiderThanRegularAndMulDivRoundsAsGdi) {
  const char text[] = "Bold and regular text";
  // Arial has a bold face; DejaVu Math TeX Gyre has none and is emboldened.
  for (const char* face : {"Arial", "DejaVu Math TeX Gyre"}) {
    auto regular = Make(face, -16), bold = Make(face, -16, FW_BOLD);
    EXPECT_GT(bold->TextExtent(text, int(std::strlen(text))).cx, regular->TextExtent(text, int(std::strlen(text))).cx)
        << face;
  }
  EXPECT_EQ(Make("DejaVu Math TeX Gyre", -16, FW_BOLD)->FilePath(), Make("DejaVu Math TeX Gyre", -16)->FilePath());
  EXPECT_EQ(MulDiv(12, 96, 72), 16);
  EXPECT_EQ(MulDiv(10, 96, 72), 13);
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);  // halves away from zero
  EXPECT_EQ(MulDiv(5, 3, -2), -8);
  EXPECT_EQ(MulDiv(7, 1, 0), -1);
  EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1);
}

TEST(TextOut, GlyphLightsPixelsOnlyInsideItsFreeTypeBox) {
  auto font = Make("Arial", -16);
  Reference ref(font->FilePath(), 16);
  DibSection dib(64, 64);
  DeviceContext dc;
  dc.SelectBitmap(&dib);
  dc.SetBkColor(0);
  dc.SelectFont(font.get());
  dc.SetTextColor(0xFFFFFF);
  dc.SetTextAlign(0);
  const int x = 10, y = 20;
  ASSERT_TRUE(dc.ExtTextOut(x, y, ETO_OPAQUE, nullptr, "A", 1, nullptr));
  int left, top, width, rows;
  ref.Box(U'A', &left, &top, &width, &rows);
  const int x0 = x + left, y0 = y + ref.ascent - top;
  int lit = 0, full = 0;
  for (int py = 0; py < 64; ++py)
    for (int px = 0; px < 64; ++px) {
      const std::uint32_t p = dib.Pixel(px, py);
      if (p == 0) continue;
      ++lit;
      full += p == 0xFFFFFF;
      EXPECT_TRUE(px >= x0 && px < x0 + width && py >= y0 && py < y0 + rows) << px << "," << py;
      EXPECT_EQ(p, (p & 0xFF) * 0x010101u) << "grey coverage of white text";
    }
  EXPECT_GT(lit, 20);
  EXPECT_GT(full, 5);
}

TEST(TextOut, OpaqueCellColoursUnderlineAndClipping) {
  auto font = Make("Arial", -16, FW_NORMAL, false, true);
  const TextMetric& m = font->Metrics();
  DibSection dib(40, 40);
  DeviceContext dc;
  dc.SelectBitmap(&dib);
  dc.SelectFont(font.get());
  dc.SetBkColor(RGB(0, 0, 255));
  dc.SetTextColor(RGB(255, 0, 0));
  // A space draws nothing but its cell and the underline: blue above the baseline, a red
  // line across the advance below it, and nothing outside the cell.
  ASSERT_TRUE(dc.ExtTextOut(3, 2, ETO_OPAQUE, nullptr, " ", 1, nullptr));
  const int cx = font->CharWidth(' ');
  int red_rows = 0;
  for (int py = 0; py < 40; ++py) {
    int red = 0;
    for (int px = 0; px < 40; ++px) {
      const std::uint32_t p = dib.Pixel(px, py);
      const bool inside = px >= 3 && px < 3 + cx && py >= 2 && py < 2 + m.Height;
      if (!inside) {
        EXPECT_EQ(p, 0u) << px << "," << py;
      } else if (py < 2 + m.Ascent) {
        EXPECT_EQ(p, 0x0000FFu) << px << "," << py;  // DIB pixels are 0x00RRGGBB
      } else {
        EXPECT_TRUE(p == 0x0000FFu || p == 0xFF0000u) << px << "," << py;
        red += p == 0xFF0000u;
      }
    }
    EXPECT_TRUE(red == 0 || red == cx) << py;
    red_rows += red > 0;
  }
  EXPECT_GE(red_rows, 1);

  // Text partly or wholly outside the bitmap is clipped (the sanitizers watch the writes).
  for (auto [px, py] : {std::pair{35, 35}, {-8, -9}, {-1000, 5}, {5, 100000}, {INT_MAX - 2, INT_MIN + 2}})
    EXPECT_TRUE(dc.ExtTextOut(px, py, ETO_OPAQUE, nullptr, "Wg", 2, nullptr));
  EXPECT_FALSE(dc.ExtTextOut(0, 0, 0, nullptr, "x", -1, nullptr));
  DeviceContext empty;
  EXPECT_FALSE(empty.ExtTextOut(0, 0, 0, nullptr, "x", 1, nullptr));
}

// Wine's Tahoma has no italic face: the regular one is slanted, so the top of an 'l' lies
// right of its foot.
TEST(TextOut, ItalicWithoutAnItalicFaceIsSlanted) {
  auto mean_x = [](const char* face, bool italic, bool top_half) {
    auto font = Make(face, -32, FW_NORMAL, italic);
    DibSection dib(64, 64);
    DeviceContext dc;
    dc.SelectBitmap(&dib);
    dc.SetBkColor(0);
    dc.SetTextColor(0xFFFFFF);
    dc.SelectFont(font.get());
    dc.ExtTextOut(16, 8, 0, nullptr, "l", 1, nullptr);
    const int middle = 8 + font->Metrics().Ascent / 2;
    double sum = 0, weight = 0;
    for (int y = top_half ? 0 : middle; y < (top_half ? middle : 64); ++y)
      for (int x = 0; x < 64; ++x) {
        const double a = dib.Pixel(x, y) & 0xFF;
        sum += a * x, weight += a;
      }
    return weight > 0 ? sum / weight : -1.0;
  };
  EXPECT_EQ(Make("Tahoma", -32, FW_NORMAL, true)->FilePath(), Make("Tahoma", -32)->FilePath());
  EXPECT_GT(mean_x("Tahoma", true, true), mean_x("Tahoma", true, false) + 2);
  EXPECT_NEAR(mean_x("Tahoma", false, true), mean_x("Tahoma", false, false), 0.5);
}

}  // namespace
