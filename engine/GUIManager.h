// The single 2D drawing manager: the loaded fonts, the current font and the current 2D
// colour that text, lines, boxes and ovals are drawn in.
#pragma once

#include <cstdint>
#include <source_location>

#include "engine/font/font.h"
#include "engine/frame/objectlist.h"
#include "platform/gpu/device.h"

namespace pelm {

// The pre-transformed vertex of lines, boxes and ovals (FVF 0x44).
struct LineVertex {
  float x, y, z, rhw;
  std::uint32_t colour;  // ARGB
};
static_assert(sizeof(LineVertex) == 20);

class GUIManager {
 public:
  // Made by the first line, box or oval drawn.
  pgpu::VertexBuffer* line_vertex_buffer = nullptr;
  // In load order. The list owns only its storage: fonts and their device objects outlive it.
  ObjectList<Font> font_list;
  Font* current_font = nullptr;
  // r, g, b in 0..1.
  float colour[3] = {1.0f, 1.0f, 1.0f};

  // A new font from the face name, size in points and styles (each 0 or 1); it becomes the
  // current font and the last of the list.
  Font* LoadFont(const char* face_name, int size, int bold, int italic, int underline, bool at_first_use = false);
  // Takes a loaded font out of the list and releases its atlas and vertex buffer. A font that
  // is current stays current (text drawn with it draws nothing, measures still answer) until
  // another font becomes current; any other is deleted at once.
  void DeleteFont(Font* font);
  // Makes `font` (or none) current; a deleted font that was current goes now.
  void SetCurrentFont(Font* font);
  // Draws with the current font in the current colour; nothing before any font exists.
  void Text(const char* text, int x, int y, std::uint32_t flags);
  // The current colour as an opaque ARGB value.
  std::uint32_t ColourArgb() const;

  static constexpr pgpu::DWORD kLineFvf = pgpu::D3DFVF_XYZRHW | pgpu::D3DFVF_DIFFUSE;
  static constexpr int kLineBufferVertices = 1083;
  static constexpr int kOvalSegments = 100;

  // 2D drawing in the current colour, in screen pixels, drawn at once. A line starts half a
  // pixel up and left of its first point and ends half a pixel down and right of its second,
  // so one drawn that way takes in both end pixels. A box covers the pixels x..x + width by
  // y..y + height, filled or as their border; an oval is inscribed in the box (x, y, width,
  // height). Sizes are not checked: negative ones draw what the corners give.
  void DrawLine(float x1, float y1, float x2, float y2, bool antialias);
  void DrawBox(float x, float y, float width, float height, bool solid, bool antialias);
  void DrawOval(float x, float y, float width, float height, bool solid, bool antialias);

 private:
  // Makes the line buffer on first use and locks it whole for new vertices. Reports name `at`,
  // the drawing operation that asked.
  LineVertex* LockLineVertices(const std::source_location& at);
  // Unlocks the line buffer and draws `count` primitives from its start, Z and fog off, solid,
  // multisampling as `antialias` says; the states are given back afterwards, with Z on.
  void DrawLineVertices(pgpu::D3DPRIMITIVETYPE type, pgpu::DWORD count, bool antialias, const std::source_location& at);
};

}  // namespace pelm
