#include "engine/GUIManager.h"

#include "engine/frame/report.h"

namespace pelm {

Font* GUIManager::LoadFont(const char* face_name, int size, int bold, int italic, int underline) {
  const std::uint32_t style = (bold ? kFontBold : 0u) | (italic ? kFontItalic : 0u) | (underline ? kFontUnderline : 0u);
  auto* font = new Font;
  font->CreateFont(face_name, size, style);
  current_font = font;
  font_list.Add(font);
  return font;
}

void GUIManager::DeleteFont(Font* font) {
  Check(font_list.Remove(font), "Font does not exists!");
  font->Release();
}

std::uint32_t GUIManager::ColourArgb() const {
  auto byte = [](float c) { return static_cast<std::uint32_t>(static_cast<int>(c * 255.0f)) & 0xFFu; };
  return 0xFF000000u | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
}

void GUIManager::Text(const char* text, int x, int y, std::uint32_t flags) {
  if (current_font == nullptr) return;
  current_font->DrawText(text, x, y, ColourArgb(), flags);
}

}  // namespace pelm
