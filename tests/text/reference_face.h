// The face fontconfig gives for a family name, opened straight through FreeType: the glyph
// boxes, advances and cell height that drawn and measured text must show.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <freetype/tttables.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pelm_test {

inline std::string FontFileFor(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// Where a glyph's coverage lies, from the pen on the baseline (y up), and its advance.
struct GlyphBox {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::string coverage;  // rows x width bytes
  int At(int x, int y) const { return static_cast<unsigned char>(coverage[static_cast<std::size_t>(y * width + x)]); }
};

class ReferenceFace {
 public:
  ReferenceFace(const char* family, int em_pixels) {
    file = FontFileFor(family);
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Face(library_, file.c_str(), 0, &face_), 0) << file;
    EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em_pixels)), 0);
    // A TrueType face's cell: the OS/2 Windows ascent and descent, scaled and rounded.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const double scale = double(em_pixels) / face_->units_per_EM;
    height = int(std::lround((os2->usWinAscent + os2->usWinDescent) * scale));
    ascent = height - int(std::lround(os2->usWinDescent * scale));
  }
  ~ReferenceFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  GlyphBox Glyph(char32_t c) {
    GlyphBox box;
    EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_RENDER), 0);
    const FT_GlyphSlot g = face_->glyph;
    box.left = g->bitmap_left, box.top = g->bitmap_top;
    box.width = int(g->bitmap.width), box.rows = int(g->bitmap.rows);
    box.advance = int((g->advance.x + 32) >> 6);
    for (int y = 0; y < box.rows; ++y)
      box.coverage.append(reinterpret_cast<const char*>(g->bitmap.buffer + y * g->bitmap.pitch),
                          static_cast<std::size_t>(box.width));
    return box;
  }
  std::string file;
  int height = 0, ascent = 0;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace pelm_test
