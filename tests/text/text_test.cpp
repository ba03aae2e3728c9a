// Text drawn and measured through the exports, checked against the glyphs FreeType draws from
// the file fontconfig gives for the same face.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GUIManager.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "pelm3d.h"
#include "platform/fonts/fonts.h"
#include "reference_face.h"
#include "world/world_fixture.h"

namespace {

using pelm::GUIManagerInstance;
using pelm_test::GlyphBox;
using pelm_test::ReferenceFace;

constexpr int kWidth = 320, kHeight = 240;
constexpr int kDefaultEm = 16;  // 12 points at 96 dots an inch

using pelm_test::ReadBackBuffer;

// The box of the pixels whose blue is over half: left, top, right, bottom (inclusive), or
// right -1 when there are none.
std::array<int, 4> InkBox(const std::vector<std::uint32_t>& pixels, int width = kWidth, int height = kHeight) {
  std::array<int, 4> box{width, height, -1, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFF) > 127)
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  return box;
}

// The picture text must leave on a black screen: glyph coverage at each pen, in a colour.
class ExpectedText {
 public:
  explicit ExpectedText(ReferenceFace& face) : face_(face), coverage_(std::size_t(kWidth) * kHeight, 0) {}
  // A glyph whose cell starts at (pen_x, top).
  void Glyph(char32_t c, int pen_x, int top) {
    const GlyphBox g = face_.Glyph(c);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x) {
        const int sx = pen_x + g.left + x, sy = top + face_.ascent - g.top + y;
        if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
        int& to = coverage_[std::size_t(sy) * kWidth + std::size_t(sx)];
        to = std::max(to, g.At(x, y));
      }
  }
  // Every pixel of the screen, each channel within 6 of coverage x the colour's byte (the
  // filtering and blending round coverage a little differently from FreeType).
  void Compare(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) const {
    ASSERT_EQ(pixels.size(), coverage_.size());
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int c = coverage_[std::size_t(y) * kWidth + std::size_t(x)];
        const std::uint32_t p = pixels[std::size_t(y) * kWidth + std::size_t(x)];
        for (int shift : {16, 8, 0}) {
          const int want = c * int((colour >> shift) & 0xFF) / 255, got = int((p >> shift) & 0xFF);
          if (std::abs(want - got) > 6 && wrong++ < 8)
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << shift << ": " << got << ", want " << want;
        }
      }
    EXPECT_EQ(wrong, 0);
  }

 private:
  ReferenceFace& face_;
  std::vector<int> coverage_;
};

class Text : public testing::Test {
 protected:
  void SetUp() override { default_font_ = pGraphics3D(kWidth, kHeight, 32, 0, 0); }
  void TearDown() override {
    // The fonts the test left are freed as a host frees them; the current one goes when no
    // font is current any more.
    std::vector<pelm::Font*> fonts(GUIManagerInstance.font_list.begin(), GUIManagerInstance.font_list.end());
    for (pelm::Font* font : fonts) GUIManagerInstance.DeleteFont(font);
    GUIManagerInstance.SetCurrentFont(nullptr);
  }
  void Clear() { pCls(); }
  void Colour(float r, float g, float b) {
    GUIManagerInstance.colour[0] = r, GUIManagerInstance.colour[1] = g, GUIManagerInstance.colour[2] = b;
  }
  PHandle default_font_ = 0;
};

TEST_F(Text, GraphicsStartWithTheDefaultFontCurrent) {
  ASSERT_NE(default_font_, 0u);
  EXPECT_EQ(default_font_, pelm::HandleOf(GUIManagerInstance.current_font));
  ASSERT_EQ(GUIManagerInstance.font_list.Size(), 1u);
  EXPECT_STREQ(GUIManagerInstance.font_list[0]->face_name, "Arial");
  EXPECT_EQ(pFontHeight(), 12);
  EXPECT_EQ(GUIManagerInstance.font_list[0]->atlas_width, 512u);
}

// The default font draws its glyphs at its first use: by then it is the font a load of the
// same face and size makes at once, in its measures, its glyph tables and its atlas, and one
// released before any use still measures.
TEST_F(Text, TheDefaultFontDrawnAtFirstUseIsTheFontLoadedAtOnce) {
  auto* lazy = reinterpret_cast<pelm::Font*>(default_font_);
  auto* eager = reinterpret_cast<pelm::Font*>(pLoadFont("Arial", 12, 0, 0, 0));
  const char* texts[] = {"", "Hello", "two\nlines", "\xC0\xE9 W"};
  auto measures = [&](pelm::Font* font) {
    pSetFont(pelm::HandleOf(font));
    std::vector<int> m{pFontWidth(), pFontHeight()};
    for (const char* t : texts) m.insert(m.end(), {pStringWidth(t), pStringHeight(t)});
    return m;
  };
  EXPECT_EQ(measures(lazy), measures(eager));
  EXPECT_EQ(std::memcmp(lazy->glyph_rects, eager->glyph_rects, sizeof lazy->glyph_rects), 0);
  EXPECT_EQ(std::memcmp(lazy->glyph_sizes, eager->glyph_sizes, sizeof lazy->glyph_sizes), 0);
  ASSERT_NE(lazy->atlas, nullptr);
  ASSERT_EQ(lazy->atlas_width, eager->atlas_width);
  pgpu::D3DLOCKED_RECT a{}, b{};
  ASSERT_EQ(lazy->atlas->LockRect(0, &a, nullptr, pgpu::D3DLOCK_READONLY), pgpu::D3D_OK);
  ASSERT_EQ(eager->atlas->LockRect(0, &b, nullptr, pgpu::D3DLOCK_READONLY), pgpu::D3D_OK);
  ASSERT_EQ(lazy->atlas_height, eager->atlas_height);
  ASSERT_EQ(a.Pitch, b.Pitch);
  int rows_differing = 0;
  for (std::uint32_t y = 0; y < lazy->atlas_height; ++y)
    rows_differing += std::memcmp(static_cast<const std::uint8_t*>(a.pBits) + std::ptrdiff_t(y) * a.Pitch,
                                  static_cast<const std::uint8_t*>(b.pBits) + std::ptrdiff_t(y) * b.Pitch,
                                  std::size_t(a.Pitch)) != 0;
  lazy->atlas->UnlockRect(0);
  eager->atlas->UnlockRect(0);
  EXPECT_EQ(rows_differing, 0);

  const int hello = measures(eager)[4];
  pelm::Font* unused = GUIManagerInstance.LoadFont("Arial", 12, 0, 0, 0, true);
  GUIManagerInstance.DeleteFont(unused);  // still current: it measures on
  EXPECT_EQ(pStringWidth("Hello"), hello);
  EXPECT_GT(hello, 0);
}

// Each glyph where FreeType puts it, in the current colour; 1251 letters draw their 866 glyphs.
TEST_F(Text, GlyphsLandWhereTheFacesMetricsSayInTheCurrentColour) {
  struct Case {
    const char* text;
    char32_t glyph;
    float r, g, b;
    std::uint32_t colour;
  } cases[] = {
      {"H", U'H', 1, 1, 1, 0xFFFFFF},
      {"H", U'H', 1.0f, 0.5f, 0.25f, 0xFF7F3F},  // components truncated to their bytes
      {"g", U'g', 0, 1, 0, 0x00FF00},
      {"\xC8", U'\u0418', 1, 1, 1, 0xFFFFFF},  // 1251 capital I: byte 200, glyph 136
      {"\xFA", U'\u044A', 1, 1, 1, 0xFFFFFF},  // 1251 small hard sign: byte 250, glyph 234
      {"\xFF", U'\u044F', 1, 1, 1, 0xFFFFFF},  // 1251 small ya: byte 255, glyph 239
  };
  ReferenceFace face("Arial", kDefaultEm);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Clear();
    Colour(c.r, c.g, c.b);
    pText(10, 10, c.text, 0, 0);
    ExpectedText expected(face);
    expected.Glyph(c.glyph, 10, 10);
    expected.Compare(ReadBackBuffer(), c.colour);
  }
  // Point filtering, which no export asks for, samples the same texels.
  Clear();
  Colour(1, 1, 1);
  GUIManagerInstance.Text("H", 10, 10, 0);
  ExpectedText expected(face);
  expected.Glyph(U'H', 10, 10);
  expected.Compare(ReadBackBuffer(), 0xFFFFFF);
}

TEST_F(Text, MeasuresFollowTheFacesAdvancesAndCellWithDrawingsGlyphs) {
  ReferenceFace face("Arial", kDefaultEm);
  auto advance = [&](const char32_t* s) {
    int sum = 0;
    for (; *s; ++s) sum += face.Glyph(*s).advance;
    return sum;
  };
  struct Case {
    const char* text;
    int width, height;
  } cases[] = {
      {"", 0, 0},
      {"H", advance(U"H"), face.height},
      {"Hello", advance(U"Hello"), face.height},
      {"H\nHello", advance(U"Hello"), 2 * face.height},
      {"Hello\n\n", advance(U"Hello") + face.Glyph(U'\n').advance, 3 * face.height},
      // Measured with the glyphs they draw: 1251 letters as their 866 places.
      {"\xC8\xFA\xFF", advance(U"\u0418\u044A\u044F"), face.height},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pStringWidth(c.text), c.width);
    EXPECT_EQ(pStringHeight(c.text), c.height);
  }
  int widest = 0;
  for (int b = 0; b < 255; ++b) widest = std::max(widest, face.Glyph(pfonts::OemToUnicode(std::uint8_t(b))).advance);
  EXPECT_EQ(pFontWidth(), widest);
}

TEST_F(Text, CentringMovesEachLineAndTheWholeText) {
  ReferenceFace face("Arial", kDefaultEm);
  const int h = face.Glyph(U'H').advance, e = face.Glyph(U'e').advance, cell = face.height;
  struct Case {
    const char* text;
    int centre_x, centre_y;
    // The pens of the glyphs drawn: glyph, x, top.
    std::vector<std::tuple<char32_t, int, int>> glyphs;
  } cases[] = {
      {"H", 1, 0, {{U'H', 160 - h / 2, 120}}},
      {"H", 0, 1, {{U'H', 160, 120 - cell / 2}}},
      {"H", 5, -3, {{U'H', 160 - h / 2, 120}}},  // centre values clamp to 1 and 0
      {"He\nH",
       1,
       0,
       {{U'H', 160 - (h + e) / 2, 120}, {U'e', 160 - (h + e) / 2 + h, 120}, {U'H', 160 - h / 2, 120 + cell}}},
      {"H\n\nH\n", 0, 1, {{U'H', 160, 120 - 4 * cell / 2}, {U'H', 160, 120 - 4 * cell / 2 + 2 * cell}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.centre_x << " " << c.centre_y);
    Clear();
    pText(160, 120, c.text, c.centre_x, c.centre_y);
    ExpectedText expected(face);
    for (const auto& [glyph, x, y] : c.glyphs) expected.Glyph(glyph, x, y);
    expected.Compare(ReadBackBuffer(), 0xFFFFFF);
  }
}

// Lines far longer than any fixed buffer centre on their whole width, and texts of many
// batches of quads draw every character.
TEST_F(Text, LongTextsCentreOnTheirWholeWidthAndDrawEveryBatch) {
  ReferenceFace face("Arial", kDefaultEm);
  const int space = face.Glyph(U' ').advance, h = face.Glyph(U'H').advance;
  {
    const std::string line = std::string(1500, ' ') + "H";
    const int width = 1500 * space + h;
    const int x = 100 - 1500 * space + width / 2;  // puts the H's pen at 100
    Clear();
    pText(x, 20, line.c_str(), 1, 0);
    ExpectedText expected(face);
    expected.Glyph(U'H', x - width / 2 + 1500 * space, 20);
    expected.Compare(ReadBackBuffer(), 0xFFFFFF);
  }
  {
    // 250 characters: two full batches and a half one.
    std::string text;
    ExpectedText expected(face);
    for (int line = 0; line < 10; ++line) {
      for (int i = 0; i < 25; ++i) expected.Glyph(U'H', 5 + i * h, 5 + line * face.height);
      text += std::string(25, 'H') + "\n";
    }
    Clear();
    pText(5, 5, text.c_str(), 0, 0);
    expected.Compare(ReadBackBuffer(), 0xFFFFFF);
  }
}

TEST_F(Text, AtlasSidesFollowThePointSizeAndEveryGlyphStaysInside) {
  struct Case {
    int size;
    unsigned side;
  } cases[] = {{20, 512}, {21, 1024}, {40, 1024}, {41, 2048}, {150, 2048}, {400, 2048}, {-400, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto* font = reinterpret_cast<pelm::Font*>(pLoadFont("Arial", c.size, 0, 0, 0));
    EXPECT_EQ(font->atlas_width, c.side);
    EXPECT_LE(font->atlas_height, c.side);
    for (int g = 0; g < 255; ++g) {
      EXPECT_LE(font->glyph_rects[g][2], 1.0f) << g;
      EXPECT_LE(font->glyph_rects[g][3], 1.0f) << g;
    }
  }
}

// The atlas holds the glyphs and no more: one byte a texel, as high as the rows of glyphs
// need and an empty row below them (a power of two), rather than a square of four bytes a texel.
TEST_F(Text, AtlasesAreSizedToTheirGlyphsInOneChannel) {
  for (int points : {12, 24, 48}) {
    SCOPED_TRACE(points);
    auto* font = reinterpret_cast<pelm::Font*>(pLoadFont("Arial", points, 0, 0, 0));
    pgpu::D3DSURFACE_DESC desc{};
    ASSERT_EQ(font->atlas->GetLevelDesc(0, &desc), pgpu::D3D_OK);
    EXPECT_EQ(desc.Format, pgpu::D3DFMT_A8);
    EXPECT_EQ(desc.Width, font->atlas_width);
    EXPECT_EQ(desc.Height, font->atlas_height);
    float lowest = 0;
    for (int g = 0; g < 255; ++g) lowest = std::max(lowest, font->glyph_rects[g][3]);
    const float rows = lowest * static_cast<float>(font->atlas_height);
    EXPECT_LT(rows + 1, static_cast<float>(font->atlas_height) + 0.5f);
    EXPECT_GE(2 * (rows + 1), static_cast<float>(font->atlas_height));
    EXPECT_LT(font->atlas_height, font->atlas_width);
  }
}

// A font too large for its atlas is drawn smaller into it and enlarged on screen: a glyph of
// the last rows still shows at about the size its points ask for.
TEST_F(Text, OversizedFontsKeepTheirLastGlyphsAtTheirSize) {
  const int em = 200;  // 150 points
  pLoadFont("Arial", 150, 0, 0, 0);
  Clear();
  pText(10, 10, "\xDF", 0, 0);  // 1251 capital ya, glyph 159
  const auto [left, top, right, bottom] = InkBox(ReadBackBuffer());
  ReferenceFace face("Arial", em);
  const GlyphBox ya = face.Glyph(U'\u042F');
  ASSERT_GE(right, 0) << "nothing drawn";
  EXPECT_NEAR(right - left + 1, ya.width, 6);
  EXPECT_NEAR(bottom - top + 1, ya.rows, 6);
  EXPECT_NEAR(top, 10 + face.ascent - ya.top, 6);
}

// Large point sizes on a screen big enough for two lines of them: what is measured must be
// what lands on the screen, whatever the atlas had to do to hold the glyphs.
class LargeText : public Text {
 protected:
  static constexpr int kLargeWidth = 640, kLargeHeight = 960;
  void SetUp() override { default_font_ = pGraphics3D(kLargeWidth, kLargeHeight, 32, 0, 0); }

  // The first pixel of each run of inked columns (across_rows false) or rows (true).
  static std::vector<int> InkRunStarts(const std::vector<std::uint32_t>& pixels, bool across_rows) {
    const int lines = across_rows ? kLargeHeight : kLargeWidth, along = across_rows ? kLargeWidth : kLargeHeight;
    std::vector<int> starts;
    bool inked_before = false;
    for (int i = 0; i < lines; ++i) {
      bool inked = false;
      for (int j = 0; j < along && !inked; ++j) {
        const int x = across_rows ? j : i, y = across_rows ? i : j;
        inked = (pixels[std::size_t(y) * kLargeWidth + std::size_t(x)] & 0xFF) > 127;
      }
      if (inked && !inked_before) starts.push_back(i);
      inked_before = inked;
    }
    return starts;
  }
};

TEST_F(LargeText, MeasuresAndLineStepsMatchTheDrawnGlyphsAtAnySize) {
  for (int points : {40, 150, 300}) {
    SCOPED_TRACE(testing::Message() << points << " points");
    pLoadFont("Arial", points, 0, 0, 0);
    // The measures are the face's at the size asked for (96 dots an inch)...
    ReferenceFace face("Arial", points * 96 / 72);
    EXPECT_NEAR(pStringHeight("H"), face.height, face.height / 50 + 1);
    EXPECT_NEAR(pStringWidth("H"), face.Glyph(U'H').advance, face.Glyph(U'H').advance / 50 + 1);

    // ... and the pen moves by them: the second H starts one measured H to the right, the
    // second line one measured line lower.
    Clear();
    pText(10, 10, "HH", 0, 0);
    const std::vector<int> columns = InkRunStarts(ReadBackBuffer(), false);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_NEAR(columns[1] - columns[0], pStringWidth("H"), 1);
    Clear();
    pText(10, 10, "H\nH", 0, 0);
    const std::vector<int> rows = InkRunStarts(ReadBackBuffer(), true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[1] - rows[0], pStringHeight("H\nH") - pStringHeight("H"), 1);

    // Everything inked lies inside the measured box and fills most of it.
    Clear();
    pText(10, 10, "Hg", 0, 0);
    const auto [left, top, right, bottom] = InkBox(ReadBackBuffer(), kLargeWidth, kLargeHeight);
    const int width = pStringWidth("Hg"), height = pStringHeight("Hg");
    EXPECT_GE(left, 10);
    EXPECT_GE(top, 10);
    EXPECT_LT(right, 10 + width);
    EXPECT_LT(bottom, 10 + height);
    EXPECT_GT(right - left + 1, width * 8 / 10);
    EXPECT_GT(bottom - top + 1, height * 7 / 10);
  }
}

// Graphics on a device whose textures are at most 1024 pixels wide.
class CappedText : public Text {
 protected:
  void SetUp() override {
    pelm::Direct3DObject = pgpu::Direct3D::Create(pgpu::D3D_SDK_VERSION);
    ASSERT_NE(pelm::Direct3DObject, nullptr);
    pelm::Direct3DObject->OverrideMaxTextureSize(1024, 1024);
    Text::SetUp();
  }
};

TEST_F(CappedText, AtlasesShrinkToTheLimitAndEnlargeTheirGlyphs) {
  auto* font = reinterpret_cast<pelm::Font*>(pLoadFont("Arial", 41, 0, 0, 0));
  EXPECT_EQ(font->atlas_width, 1024u);
  EXPECT_FLOAT_EQ(font->scale, 0.5f);
  // Drawn into the atlas at 27 pixels (41 points at 48 dots an inch) and shown twice as
  // large; measured as shown.
  ReferenceFace small("Arial", 27);
  EXPECT_EQ(pStringWidth("H"), 2 * small.Glyph(U'H').advance);
  EXPECT_EQ(pStringHeight("H"), 2 * small.height);
  Clear();
  pText(10, 10, "H", 0, 0);
  const auto [left, top, right, bottom] = InkBox(ReadBackBuffer());
  const GlyphBox hb = small.Glyph(U'H');
  EXPECT_NEAR(left, 10 + 2 * hb.left, 3);
  EXPECT_NEAR(top, 10 + 2 * (small.ascent - hb.top), 3);
  EXPECT_NEAR(right, 10 + 2 * (hb.left + hb.width) - 1, 3);
  EXPECT_NEAR(bottom, 10 + 2 * (small.ascent - hb.top + hb.rows) - 1, 3);
}

// Texts placed at the ends of the integers reach no pixel and draw nothing; their pens and
// centring never overflow.
TEST_F(Text, TextsAtTheEndsOfTheIntegersDrawNothing) {
  const int far = 1 << 24;
  struct Case {
    int x, y, centre_x, centre_y;
  } cases[] = {
      {INT_MIN, 10, 0, 0}, {INT_MIN, INT_MIN, 1, 1}, {INT_MAX, 10, 0, 0}, {INT_MAX - 5, 10, 1, 0},
      {10, INT_MAX, 0, 0}, {10, INT_MAX - 5, 0, 1},  {10, INT_MIN, 0, 1}, {INT_MAX, INT_MAX, 1, 1},
      {far, 10, 0, 0},     {-far, 10, 1, 0},         {10, far, 0, 1},     {10, -far, 0, 0},
  };
  const std::string text = std::string(300, 'H') + "\n\nHello\n" + std::string(300, 'W');
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " centred " << c.centre_x << c.centre_y);
    Clear();
    pText(c.x, c.y, text.c_str(), c.centre_x, c.centre_y);
    const auto box = InkBox(ReadBackBuffer());
    EXPECT_EQ(box[2], -1) << "ink at " << box[0] << ", " << box[1];
  }
}

TEST_F(Text, LoadingMakesCurrentAndSettingAcceptsAnyFont) {
  const PHandle bold = pLoadFont("Arial", 20, 7, -1, 0);  // styles clamp to 1, 0, 0
  auto* font = reinterpret_cast<pelm::Font*>(bold);
  EXPECT_EQ(font->style, pelm::kFontBold);
  EXPECT_EQ(pFontHeight(), 20);
  EXPECT_EQ(pSetFont(default_font_), default_font_);
  EXPECT_EQ(pFontHeight(), 12);
  const std::string long_name(5000, 'A');
  pLoadFont(long_name.c_str(), 12, 0, 0, 1);
  EXPECT_EQ(std::strlen(GUIManagerInstance.current_font->face_name), 79u);
  EXPECT_EQ(GUIManagerInstance.current_font->style, pelm::kFontUnderline);
  EXPECT_EQ(GUIManagerInstance.font_list.Size(), 3u);
  // No current font: text draws nothing and measures nothing.
  EXPECT_EQ(pSetFont(0), 0u);
  EXPECT_EQ(pStringWidth("H"), 0);
  EXPECT_EQ(pStringHeight("H"), 0);
  EXPECT_EQ(pFontWidth(), 0);
  EXPECT_EQ(pFontHeight(), 0);
  Clear();
  pText(10, 10, "H", 0, 0);
  for (std::uint32_t p : ReadBackBuffer()) ASSERT_EQ(p & 0xFFFFFF, 0u);
}

// A freed font leaves the list; while it stays current, text draws nothing and measures
// still answer.
TEST_F(Text, AFreedFontDrawsNothingAndCannotBeFreedAgain) {
  const PHandle font = pLoadFont("Arial", 12, 0, 0, 0);
  const int width = pStringWidth("Hello");
  pFreeFont(font);
  EXPECT_FALSE(GUIManagerInstance.font_list.Contains(reinterpret_cast<pelm::Font*>(font)));
  EXPECT_EQ(pStringWidth("Hello"), width);
  Clear();
  pText(10, 10, "Hello", 0, 0);
  for (std::uint32_t p : ReadBackBuffer()) ASSERT_EQ(p & 0xFFFFFF, 0u);
  EXPECT_EXIT(pFreeFont(font), testing::ExitedWithCode(1),
              "engine/GUIManager.cpp.*GUIManager::DeleteFont\\(\\).*Font does not exists!");
  EXPECT_EXIT(pFreeFont(12345), testing::ExitedWithCode(1), "Font does not exists!");
}

TEST_F(Text, EmptyTextStillSetsAndRestoresItsStates) {
  pelm::Device->SetRenderState(pgpu::D3DRS_FOGENABLE, 1);
  pelm::Device->SetRenderState(pgpu::D3DRS_FILLMODE, pgpu::D3DFILL_WIREFRAME);
  pelm::Device->SetRenderState(pgpu::D3DRS_ZENABLE, pgpu::D3DZB_FALSE);
  pelm::Device->SetRenderState(pgpu::D3DRS_ALPHABLENDENABLE, 1);
  pText(0, 0, "", 0, 0);
  auto state = [](pgpu::D3DRENDERSTATETYPE s) {
    pgpu::DWORD v = 0;
    pelm::Device->GetRenderState(s, &v);
    return v;
  };
  EXPECT_EQ(state(pgpu::D3DRS_ZENABLE), pgpu::D3DZB_TRUE);
  EXPECT_EQ(state(pgpu::D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(state(pgpu::D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(state(pgpu::D3DRS_FILLMODE), pgpu::D3DFILL_WIREFRAME);
  pgpu::BaseTexture* bound = nullptr;
  pelm::Device->GetTexture(0, &bound);
  EXPECT_EQ(bound, GUIManagerInstance.current_font->atlas);
  if (bound) bound->Release();
}

}  // namespace
