// 2D drawing: the current colour, the 2D origin, lines, boxes and ovals.
#include "engine/context.h"
#include "engine/GUIManager.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// A colour component as the host reads it back: the stored fraction times 255, truncated.
int ComponentByte(float fraction) { return static_cast<int>(fraction * 255.0f); }

}  // namespace

extern "C" {

PELM_API void pOrigin(int x, int y) {
  Origin2D.x = static_cast<float>(x);
  Origin2D.y = static_cast<float>(y);
}

PELM_API void pColor(int red, int green, int blue) {
  red = Clamp(red, 0, 255);
  green = Clamp(green, 0, 255);
  blue = Clamp(blue, 0, 255);
  // 0.003921569 lies just above 1/255, so every byte comes back whole from ComponentByte.
  GUIManagerInstance.colour[0] = static_cast<float>(red) * 0.003921569f;
  GUIManagerInstance.colour[1] = static_cast<float>(green) * 0.003921569f;
  GUIManagerInstance.colour[2] = static_cast<float>(blue) * 0.003921569f;
}

PELM_API int pColorRed(void) { return ComponentByte(GUIManagerInstance.colour[0]); }

PELM_API int pColorGreen(void) { return ComponentByte(GUIManagerInstance.colour[1]); }

PELM_API int pColorBlue(void) { return ComponentByte(GUIManagerInstance.colour[2]); }

PELM_API void pLine(int x1, int y1, int x2, int y2) {
  NeedGraphics();
  const float ox = Origin2D.x, oy = Origin2D.y;
  GUIManagerInstance.DrawLine(static_cast<float>(x1) + ox, static_cast<float>(y1) + oy, static_cast<float>(x2) + ox,
                              static_cast<float>(y2) + oy, false);
}

PELM_API void pRect(int x, int y, int width, int height, int solid) {
  NeedGraphics();
  GUIManagerInstance.DrawBox(static_cast<float>(x) + Origin2D.x, static_cast<float>(y) + Origin2D.y,
                             static_cast<float>(width), static_cast<float>(height), solid != 0, false);
}

PELM_API void pOval(int x, int y, int width, int height, int solid) {
  NeedGraphics();
  GUIManagerInstance.DrawOval(static_cast<float>(x) + Origin2D.x, static_cast<float>(y) + Origin2D.y,
                              static_cast<float>(width), static_cast<float>(height), solid != 0, false);
}

}  // extern "C"
