// An image frame as a pixel buffer. The image's texture is a render target that refuses locks,
// so every access goes through a lockable surface of the frame's cell copied from the texture
// on the device (what was drawn into the image included) and copied back afterwards.
#include <cstdint>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr const char* kSmall = "Image is small for save this frame!";

// The cell of `frame`, or the report `function` makes when frames do not fit the image.
RECT NeedCell(const Sprite& image, int frame, const char* function) {
  RECT cell{};
  CheckAs(image.FrameCell(frame, &cell), function, kSmall);
  return cell;
}

// Level 0 of the image's texture (a reference), or the report.
Surface* NeedImageSurface(const Sprite& image, const char* function, const char* failure) {
  Surface* surface = nullptr;
  CheckAs(!Failed(image.texture->GetSurfaceLevel(0, &surface)), function, failure);
  return surface;
}

// A lockable render target of the cell's size holding the cell as the device has it. The
// pixel exports speak 32-bit ARGB, so the copy is A8R8G8B8 whatever the image's format.
Surface* CopyOfCell(const Sprite& image, const RECT& cell, const char* function) {
  Surface* copy = nullptr;
  CheckAs(cell.right > cell.left && cell.bottom > cell.top &&
              !Failed(Device->CreateRenderTarget(static_cast<DWORD>(cell.right - cell.left),
                                                 static_cast<DWORD>(cell.bottom - cell.top), D3DFMT_A8R8G8B8,
                                                 D3DMULTISAMPLE_NONE, 0, 1, &copy)),
          function, "Can't create render target!");
  Surface* surface = nullptr;
  if (Failed(image.texture->GetSurfaceLevel(0, &surface))) {
    copy->Release();
    FailAs(function, "Can't get surface level!");
  }
  const HRESULT copied = Device->StretchRect(surface, &cell, copy, nullptr, D3DTEXF_LINEAR);
  surface->Release();
  if (Failed(copied)) {
    copy->Release();
    FailAs(function, "Can't copy data from image to render target!");
  }
  return copy;
}

// The copy back over the cell it came from.
void CopyBack(const Sprite& image, Surface* copy, const RECT& cell, const char* function) {
  Surface* surface = NeedImageSurface(image, function, "Can't get surface level!");
  const HRESULT copied = Device->StretchRect(copy, nullptr, surface, &cell, D3DTEXF_LINEAR);
  surface->Release();
  CheckAs(!Failed(copied), function, "Can't copy data from render target to image!");
}

}  // namespace

void Sprite::DX9_LockBuffer(int frame) {
  // A second lock keeps the first one's copy: replacing it would lose what was written.
  if (texture == nullptr || locked) return;
  const RECT cell = NeedCell(*this, frame, "DX9_LockBuffer");
  lock_surface = CopyOfCell(*this, cell, "DX9_LockBuffer");
  if (Failed(lock_surface->LockRect(&locked_rect, nullptr, 0))) {
    lock_surface->Release();
    lock_surface = nullptr;
    FailAs("DX9_LockBuffer", "Can't lock render target buffer!");
  }
  lock_cell = cell;
  locked = true;
}

void Sprite::DX9_UnlockBuffer(int /*frame*/) {
  if (!locked || lock_surface == nullptr) return;
  CheckAs(!Failed(lock_surface->UnlockRect()), "DX9_UnlockBuffer", "Can't unlock render target buffer!");
  locked_rect = D3DLOCKED_RECT{};
  locked = false;
  Surface* copy = lock_surface;
  lock_surface = nullptr;
  if (texture != nullptr) CopyBack(*this, copy, lock_cell, "DX9_UnlockBuffer");
  copy->Release();
}

namespace {

// Pixel (x, y) of an image's locked copy, or null outside it.
std::uint32_t* LockedPixel(const Sprite& image, int x, int y) {
  const Surface* copy = image.lock_surface;
  if (!image.locked || copy == nullptr || image.locked_rect.pBits == nullptr) return nullptr;
  if (x < 0 || y < 0 || x >= copy->width() || y >= copy->height()) return nullptr;
  return static_cast<std::uint32_t*>(image.locked_rect.pBits) +
         static_cast<std::ptrdiff_t>(y) * (image.locked_rect.Pitch / 4) + x;
}

}  // namespace

std::uint32_t Sprite::ReadPixel(int x, int y, int frame) {
  if (texture == nullptr) return 0;
  const bool was_locked = locked;
  if (!was_locked) DX9_LockBuffer(frame);
  const std::uint32_t* pixel = LockedPixel(*this, x, y);
  const std::uint32_t value = pixel != nullptr ? *pixel : 0;
  if (!was_locked) DX9_UnlockBuffer(frame);
  return value;
}

void Sprite::WritePixel(int x, int y, std::uint32_t pixel, int frame) {
  if (texture == nullptr) return;
  const bool was_locked = locked;
  if (!was_locked) DX9_LockBuffer(frame);
  if (std::uint32_t* at = LockedPixel(*this, x, y)) *at = pixel;
  if (!was_locked) DX9_UnlockBuffer(frame);
}

void Sprite::DX9_SetBuffer(int frame) {
  if (texture == nullptr) return;
  // Entering again without leaving first: what was drawn goes back before the fresh copy.
  if (target_surface != nullptr) DX9_UnsetBuffer(frame);
  const RECT cell = NeedCell(*this, frame, "DX9_SetBuffer");
  Surface* copy = CopyOfCell(*this, cell, "DX9_SetBuffer");
  const HRESULT set = Device->SetRenderTarget(0, copy);
  if (Failed(set)) {
    copy->Release();
    FailAs("DX9_SetBuffer", "Can't set render target!");
  }
  target_surface = copy;
  target_cell = cell;
}

void Sprite::DX9_UnsetBuffer(int /*frame*/) {
  if (target_surface == nullptr) return;
  Surface* copy = target_surface;
  target_surface = nullptr;
  if (texture != nullptr) CopyBack(*this, copy, target_cell, "DX9_SetBuffer");
  // The device keeps it while it is still the render target.
  copy->Release();
}

void Sprite::DX9_LoadBuffer(const char* file, int frame) {
  if (texture == nullptr) return;
  const RECT cell = NeedCell(*this, frame, "DX9_LockBuffer");
  pgpu::Texture* loaded = LoadBufferTexture(file);
  CheckAs(loaded != nullptr, "DX9_LoadBuffer", "Can't read data from file!");
  Surface* surface = nullptr;
  Surface* source = nullptr;
  if (Failed(texture->GetSurfaceLevel(0, &surface)) || Failed(loaded->GetSurfaceLevel(0, &source))) {
    if (surface != nullptr) surface->Release();
    loaded->Release();
    FailAs("DX9_LoadBuffer", "Can't get image surface!");
  }
  const HRESULT copied = Device->StretchRect(source, nullptr, surface, &cell, D3DTEXF_LINEAR);
  source->Release();
  surface->Release();
  loaded->Release();
  CheckAs(!Failed(copied), "DX9_LoadBuffer", "Can't copy image data!");
}

}  // namespace pelm
