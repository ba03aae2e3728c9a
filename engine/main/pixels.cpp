// Pixel buffers: choosing buffers, the render-target switch, locks, pixels, whole-buffer
// saves and loads, and the stretch copies between textures and the back buffer.
#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/pixel_buffer.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

pgpu::RECT Rect(int left, int top, int right, int bottom) { return pgpu::RECT{left, top, right, bottom}; }

}  // namespace

extern "C" {

PELM_API int pGraphicsBuffer(void) { return CurrentBuffer; }

PELM_API int pImageBuffer(PHandle image, int frame) {
  SelectedImageBuffer = ImageFrame{Need<Sprite>(image, "Image does not exists!"), frame};
  return BufferCode::Image;
}

PELM_API int pTextureBuffer(PHandle texture, int frame) {
  SelectedTextureBuffer = TextureFrame{Need<Texture>(texture, "Texture does not exists!"), frame};
  return BufferCode::Texture;
}

PELM_API void pSetBuffer(int code) {
  NeedGraphics();
  Check(code == BufferCode::Back || code == BufferCode::Image || code == BufferCode::Texture,
        "Unknown buffer type!");
  SetBuffer(code);
}

PELM_API void pLockBuffer(int code) { LockBuffer(ResolveBuffer(code)); }
PELM_API void pUnlockBuffer(int code) { UnlockBuffer(ResolveBuffer(code)); }

PELM_API int pReadPixel(int x, int y, int code) {
  return static_cast<int>(ReadBufferPixel(ResolveBuffer(code), x, y, false));
}
PELM_API int pReadPixelFast(int x, int y, int code) {
  return static_cast<int>(ReadBufferPixel(ResolveBuffer(code), x, y, true));
}
PELM_API void pWritePixel(int x, int y, int pixel, int code) {
  WriteBufferPixel(ResolveBuffer(code), x, y, static_cast<std::uint32_t>(pixel), false);
}
PELM_API void pWritePixelFast(int x, int y, int pixel, int code) {
  WriteBufferPixel(ResolveBuffer(code), x, y, static_cast<std::uint32_t>(pixel), true);
}

PELM_API void pCopyPixel(int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code) {
  CopyBufferPixel(source_x, source_y, ResolveBuffer(source_code), dest_x, dest_y, ResolveBuffer(dest_code), false);
}
PELM_API void pCopyPixelFast(int source_x, int source_y, int source_code, int dest_x, int dest_y, int dest_code) {
  CopyBufferPixel(source_x, source_y, ResolveBuffer(source_code), dest_x, dest_y, ResolveBuffer(dest_code), true);
}
PELM_API void pCopyRect(int source_x, int source_y, int width, int height, int dest_x, int dest_y, int source_code,
                        int dest_code) {
  CopyBufferRect(source_x, source_y, width, height, dest_x, dest_y, ResolveBuffer(source_code),
                 ResolveBuffer(dest_code));
}

PELM_API void pSaveBuffer(int code, const char* file) { SaveBuffer(ResolveBuffer(code), file); }
PELM_API void pLoadBuffer(int code, const char* file) { LoadBuffer(ResolveBuffer(code), file); }

PELM_API int pGetColor(int x, int y) {
  NeedGraphics();
  return static_cast<int>(CurrentTargetPixel(x, y));
}

PELM_API void pStretchRect(PHandle source, int source_left, int source_top, int source_right, int source_bottom,
                           PHandle dest, int dest_left, int dest_top, int dest_right, int dest_bottom,
                           int /*ignored*/) {
  auto* to = Need<Texture>(dest, "Destination texture does not exists!");
  auto* from = Need<Texture>(source, "Source texture does not exists!");
  const pgpu::RECT source_rect = Rect(source_left, source_top, source_right, source_bottom);
  const pgpu::RECT dest_rect = Rect(dest_left, dest_top, dest_right, dest_bottom);
  // A rectangle the device refuses copies nothing and is not reported.
  pgpu::Surface* from_surface = from->DX9_TextureBuffer(0);
  pgpu::Surface* to_surface = to->DX9_TextureBuffer(0);
  Device->StretchRect(from_surface, &source_rect, to_surface, &dest_rect, pgpu::D3DTEXF_NONE);
}

PELM_API void pStretchBackBuffer(PHandle texture, int left, int top, int right, int bottom, int /*ignored*/) {
  auto* to = Need<Texture>(texture, "Texture does not exists!");
  pgpu::Surface* back = nullptr;
  Check(!pgpu::Failed(Device->GetBackBuffer(0, 0, pgpu::D3DBACKBUFFER_TYPE_MONO, &back)), "Can't get back buffer!");
  const pgpu::RECT rect = Rect(left, top, right, bottom);
  const pgpu::HRESULT copied = Device->StretchRect(back, nullptr, to->DX9_TextureBuffer(0), &rect, pgpu::D3DTEXF_NONE);
  back->Release();
  Check(!pgpu::Failed(copied), "StretchRect failed");
}

}  // extern "C"
