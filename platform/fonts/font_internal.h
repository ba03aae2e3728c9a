// What a Font holds behind its interface: the FreeType face at the requested size and the
// GDI-style metrics derived from it. Only the files of this module include FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "platform/fonts/fonts.h"

namespace pfonts {

// The face fontconfig picked for a request.
struct FaceChoice {
  std::string file;
  int index = 0;
  std::string family;
  bool is_bold = false;    // the file's own weight is bold or heavier
  bool is_italic = false;  // the file's own slant is italic or oblique
  // fontconfig's own verdict that the face must be emboldened or slanted to serve the request
  // (its synthetic rules then also report the requested weight and slant as matched).
  bool synthetic_bold = false;
  bool synthetic_slant = false;
};

// Null file when nothing matches at all (no fonts installed).
FaceChoice MatchFace(const std::string& face_name, int weight, bool italic);

// One character's coverage, ready to blend: rows top first, 0..255.
struct GlyphCoverage {
  int left = 0, top = 0;  // offset from the pen on the baseline (top: pixels above it)
  int width = 0, rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> alpha;
};

struct Font::Impl {
  ~Impl();
  FT_Face face = nullptr;
  LogFont request;
  std::string file, family;
  bool embolden = false, slant = false;
  double ppem = 0;
  TextMetric metrics;
  int underline_top = 0, underline_size = 1;   // from the baseline, pixels below it
  int strikeout_top = 0, strikeout_size = 1;   // pixels above the baseline
  int advances[256] = {};                      // by byte

  char32_t CharOf(std::uint8_t byte) const;
  FT_UInt GlyphOf(std::uint8_t byte) const;
  // Loads the glyph of `byte` into the face's slot with hinting and synthetic styles.
  bool Load(std::uint8_t byte) const;
  bool Render(std::uint8_t byte, GlyphCoverage* out) const;
};

}  // namespace pfonts
