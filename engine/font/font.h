// A glyph-atlas font: the first 255 characters of the OEM code page drawn once into a
// single-channel texture of the glyph coverage, as wide as the point size asks and as high as
// the glyphs' rows, and text drawn from it as one textured quad a character in the vertex
// colour with the coverage as alpha, gathered with the other 2D quads (engine/quad_batch.h).
#pragma once

#include <cstdint>

#include "engine/frame/live.h"
#include "platform/gpu/device.h"

namespace pelm {

// Flags of Font::DrawText.
inline constexpr std::uint32_t kTextCentreX = 1;
inline constexpr std::uint32_t kTextCentreY = 2;
inline constexpr std::uint32_t kTextLinearFilter = 4;

// Style bits of a font.
inline constexpr std::uint32_t kFontBold = 1;
inline constexpr std::uint32_t kFontItalic = 2;
inline constexpr std::uint32_t kFontUnderline = 4;

class Font : public Live<Font> {
 public:
  static constexpr pgpu::DWORD kTextFvf = pgpu::D3DFVF_XYZRHW | pgpu::D3DFVF_DIFFUSE | pgpu::D3DFVF_TEX1;

  pgpu::Texture* atlas = nullptr;
  char face_name[80] = {};
  int size = 0;
  std::uint32_t style = 0;
  // Below 1 when the atlas had to be drawn smaller than the point size asks: glyphs are then
  // drawn 1 / scale times their atlas size.
  float scale = 1.0f;
  // left, top, right, bottom in atlas coordinates 0..1.
  float glyph_rects[256][4] = {};
  // width, height on screen: the atlas cell enlarged by 1 / scale, so measures, pen advances
  // and line steps all agree with the quads drawn.
  float glyph_sizes[256][2] = {};
  std::uint32_t atlas_width = 0;
  std::uint32_t atlas_height = 0;
  unsigned char created = 0;

  // Builds the atlas; reports what the device or the font system refuses. With
  // `at_first_use` only the sizes are set now, and the glyphs are drawn (and any refusal
  // reported) when the font is first drawn, measured or released.
  void CreateFont(const char* face, int points, std::uint32_t style_bits, bool at_first_use = false);
  // Draws `text` with its first character's top-left corner at pixel (x, y). Draws nothing
  // once the font has been released.
  void DrawText(const char* text, int x, int y, std::uint32_t colour, std::uint32_t flags);
  // Gives back the atlas; the glyph tables stay, so measures still answer.
  void Release();

  int Width() const;
  int StringWidth(const char* text) const;
  int StringHeight(const char* text) const;

  // The glyph a text byte draws: the Cyrillic letters of code page 1251 (192..255) move onto
  // their places in the OEM code page 866 the atlas holds.
  static constexpr std::uint8_t GlyphOf(std::uint8_t byte) {
    if (byte < 192) return byte;
    if (byte < 240) return static_cast<std::uint8_t>(byte - 64);
    return static_cast<std::uint8_t>(byte - 16);
  }

 private:
  // Draws the glyphs into the atlas and fills the glyph tables.
  void DrawAtlas();
  // The glyphs of a font made for drawing at first use, drawn now.
  void Ready() const {
    if (pending) const_cast<Font*>(this)->DrawAtlas();
  }
  bool pending = false;
  // Width of the line starting at `text`, up to its '\n' or the end.
  int LineWidth(const char* text) const;
};

}  // namespace pelm
