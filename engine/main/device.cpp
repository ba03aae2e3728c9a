// Graphics start-up, the device's settings and queries.
#include <string>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/soundmanager.h"
#include "pelm3d.h"

using namespace pelm;
using namespace pgpu;

extern "C" {

PELM_API PHandle pGraphics3D(int width, int height, int depth, int mode, int vertical_sync) {
  mode = Flag(mode);
  vertical_sync = Flag(vertical_sync);
  // The window to close may be one of the engine's or one the host made, named as
  // pSetRenderWindow names a window (an SDL_Window* or the display server's window id).
  if (PreviousWindow != 0) pwindow::DestroyWindow(pwindow::AdoptHostWindow(PreviousWindow));
  RenderInstance.Create(width, height, depth, mode == 0, vertical_sync, WindowTitle);
  MarkGraphicsStarted();
  InputState.Reset();
  RenderInstance.input_manager = &InputState;
  SoundManager::Create();
  AmbientLightColor[0] = AmbientLightColor[1] = AmbientLightColor[2] = 0.5f;
  AmbientLightColor[3] = 1.0f;
  // The default font's glyphs are drawn when a text first needs them.
  return HandleOf(GUIManagerInstance.LoadFont("Arial", 12, 0, 0, 0, true));
}

// The title is copied: the host may free or reuse its text before graphics start.
PELM_API const char* pAppTitle(const char* title) {
  static std::string* kept = new std::string;
  *kept = title != nullptr ? title : "";
  WindowTitle = kept->c_str();
  return title;
}

PELM_API PHandle pSetWND(PHandle window) {
  PreviousWindow = window;
  return window;
}

PELM_API PHandle pSetRenderWindow(PHandle window) {
  HostWindow = window;
  return window;
}

PELM_API int pSetAntiAliasType(int level) {
  if (level < 1 || level > 15) level = 0;
  RenderInstance.AntiAliasLevel = level;
  return level;
}

PELM_API int pGetMaxAntiAlias(void) { return RenderInstance.MaxMultiSampleType(); }

PELM_API int pGetMaxPixelShaderVersion(void) {
  NeedGraphics();
  switch (RenderInstance.MaxPixelShaderLevel()) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 7: return 5;
    default: return -1;
  }
}

PELM_API int pGetMaxVertexShaderVersion(void) {
  NeedGraphics();
  D3DCAPS9 caps{};
  pelm::Device->GetDeviceCaps(&caps);
  if (caps.VertexShaderVersion >= D3DVS_VERSION(3, 0)) return 2;
  if (caps.VertexShaderVersion >= D3DVS_VERSION(2, 0)) return 1;
  if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1)) return 0;
  return -1;
}

PELM_API int pGraphicsWidth(void) { return RenderInstance.width; }
PELM_API int pGraphicsHeight(void) { return RenderInstance.height; }
PELM_API int pGraphicsDepth(void) { return RenderInstance.depth; }
PELM_API int pBackBuffer(void) { return 0; }

PELM_API void pClsColor(int r, int g, int b) {
  r = Clamp(r, 0, 255);
  g = Clamp(g, 0, 255);
  b = Clamp(b, 0, 255);
  RenderInstance.SetClsColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 255);
}

PELM_API void pCls(void) {
  NeedGraphics();
  pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RenderInstance.clear_colour, 1.0f, 0);
}

PELM_API void pWireframe(int flag) {
  NeedGraphics();
  flag = Flag(flag);
  pelm::Device->SetRenderState(D3DRS_FILLMODE, flag ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

PELM_API void pDither(int flag) {
  NeedGraphics();
  flag = Flag(flag);
  pelm::Device->SetRenderState(D3DRS_DITHERENABLE, static_cast<DWORD>(flag));
}

PELM_API void pAntiAlias(int flag) {
  NeedGraphics();
  flag = Flag(flag);
  pelm::Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, static_cast<DWORD>(flag));
}

PELM_API PHandle pGetDevice(void) { return HandleOf(pelm::Device); }

}  // extern "C"
