// Fonts and text.
#include "engine/context.h"
#include "engine/GUIManager.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// The font exports measure nothing before the first font exists.
const Font* CurrentFont() { return GUIManagerInstance.current_font; }

}  // namespace

extern "C" {

PELM_API PHandle pLoadFont(const char* face_name, int size, int bold, int italic, int underline) {
  NeedGraphics();
  bold = Flag(bold);
  italic = Flag(italic);
  underline = Flag(underline);
  return HandleOf(GUIManagerInstance.LoadFont(face_name, size, bold, italic, underline));
}

PELM_API PHandle pSetFont(PHandle font) {
  GUIManagerInstance.SetCurrentFont(Optional<Font>(font));
  return font;
}

PELM_API void pFreeFont(PHandle font) { GUIManagerInstance.DeleteFont(Optional<Font>(font)); }

PELM_API int pFontWidth(void) { return CurrentFont() ? CurrentFont()->Width() : 0; }

PELM_API int pFontHeight(void) { return CurrentFont() ? CurrentFont()->size : 0; }

// A null text is the empty text.
PELM_API int pStringWidth(const char* text) {
  return CurrentFont() ? CurrentFont()->StringWidth(text != nullptr ? text : "") : 0;
}

PELM_API int pStringHeight(const char* text) {
  return CurrentFont() ? CurrentFont()->StringHeight(text != nullptr ? text : "") : 0;
}

PELM_API void pText(int x, int y, const char* text, int centre_x, int centre_y) {
  NeedGraphics();
  std::uint32_t flags = kTextLinearFilter;
  if (Flag(centre_x) == 1) flags |= kTextCentreX;
  if (Flag(centre_y) == 1) flags |= kTextCentreY;
  GUIManagerInstance.Text(text != nullptr ? text : "", x, y, flags);
}

}  // extern "C"
