// The single 2D drawing manager: the loaded fonts, the current font and the current 2D
// colour that text, lines, boxes and ovals are drawn in.
#pragma once

#include <cstdint>

#include "engine/font/font.h"
#include "engine/frame/objectlist.h"
#include "platform/gpu/device.h"

namespace pelm {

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
  Font* LoadFont(const char* face_name, int size, int bold, int italic, int underline);
  // Takes a loaded font out of the list and releases its atlas and vertex buffer. The record
  // stays, and stays current when it was: text drawn with it draws nothing.
  void DeleteFont(Font* font);
  // Draws with the current font in the current colour; nothing before any font exists.
  void Text(const char* text, int x, int y, std::uint32_t flags);
  // The current colour as an opaque ARGB value.
  std::uint32_t ColourArgb() const;
};

}  // namespace pelm
