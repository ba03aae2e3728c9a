// Buffer selection, the render-target switch and pixel access for the three buffer kinds.
#include "engine/pixel_buffer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "platform/gpukit/image.h"

namespace pelm {

using namespace pgpu;

namespace {

// An object in static storage that is never destroyed; one per tag.
template <class T, int Tag>
T& Lasting() {
  alignas(T) static unsigned char storage[sizeof(T)];
  return *new (storage) T;
}

}  // namespace

ImageFrame SelectedImageBuffer;
TextureFrame& SelectedTextureBuffer = Lasting<TextureFrame, 0>();
int CurrentBuffer = BufferCode::Back;
ImageFrame CurrentImageTarget;
TextureFrame& CurrentTextureTarget = Lasting<TextureFrame, 1>();
BackBufferLockState BackBufferLock;

namespace {

// The back buffer (a reference the caller releases), or the report `function` makes.
Surface* NeedBackBuffer(const char* function, const char* failure = "Can't get back buffer!") {
  Surface* back = nullptr;
  CheckAs(!Failed(Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)), function, failure);
  return back;
}

// Pixel (x, y) of the locked back-buffer copy, or null outside it or without a lock. A
// 16-bit copy (graphics at depths other than 32) holds A1R5G5B5 words; the buffer exports
// still speak ARGB, so those pixels are converted on the way in and out.
void* BackPixelAt(int x, int y, bool* sixteen_bits) {
  *sixteen_bits = false;
  if (!BackBufferLock.locked || BackBufferLock.rect.pBits == nullptr || BackBufferCopy == nullptr) return nullptr;
  if (x < 0 || y < 0 || x >= BackBufferCopy->width() || y >= BackBufferCopy->height()) return nullptr;
  auto* row = static_cast<std::uint8_t*>(BackBufferLock.rect.pBits);
  if (BackBufferCopy->format() == D3DFMT_A1R5G5B5) {
    *sixteen_bits = true;
    return row + static_cast<std::ptrdiff_t>(y) * BackBufferLock.rect.Pitch + x * 2;
  }
  return static_cast<std::uint32_t*>(BackBufferLock.rect.pBits) +
         static_cast<std::ptrdiff_t>(y) * (BackBufferLock.rect.Pitch / 4) + x;
}

std::uint32_t ReadBack(int x, int y) {
  bool sixteen = false;
  void* at = BackPixelAt(x, y, &sixteen);
  if (at == nullptr) return 0;
  if (!sixteen) return *static_cast<std::uint32_t*>(at);
  const std::uint16_t w = *static_cast<std::uint16_t*>(at);
  auto widen = [](std::uint32_t five) { return (five << 3) | (five >> 2); };
  return ((w & 0x8000u) ? 0xFF000000u : 0u) | widen((w >> 10) & 31u) << 16 | widen((w >> 5) & 31u) << 8 |
         widen(w & 31u);
}

void WriteBack(int x, int y, std::uint32_t pixel) {
  bool sixteen = false;
  void* at = BackPixelAt(x, y, &sixteen);
  if (at == nullptr) return;
  if (!sixteen) {
    *static_cast<std::uint32_t*>(at) = pixel;
    return;
  }
  *static_cast<std::uint16_t*>(at) =
      static_cast<std::uint16_t>(((pixel >> 31) << 15) | ((pixel >> 19) & 31u) << 10 | ((pixel >> 11) & 31u) << 5 |
                                 ((pixel >> 3) & 31u));
}

// Holds the back buffer locked for a managed access: locks it when the host has not, and
// gives it back unlocked at the end.
class ManagedBackBuffer {
 public:
  explicit ManagedBackBuffer(bool needed) : lock_(needed && !BackBufferLock.locked) {
    if (lock_) LockBackBuffer();
  }
  ~ManagedBackBuffer() {
    if (lock_) UnlockBackBuffer();
  }
  ManagedBackBuffer(const ManagedBackBuffer&) = delete;
  ManagedBackBuffer& operator=(const ManagedBackBuffer&) = delete;

 private:
  bool lock_;
};

// Locks an image or texture frame for a run of accesses when it is not locked, and unlocks it
// afterwards; the back buffer is left alone.
class FrameLockScope {
 public:
  explicit FrameLockScope(int kind) : kind_(kind) {
    if (kind == BufferCode::Texture && SelectedTextureBuffer.texture != nullptr &&
        !SelectedTextureBuffer.texture->locked) {
      SelectedTextureBuffer.texture->Lock(SelectedTextureBuffer.frame);
      locked_ = true;
    } else if (kind == BufferCode::Image && SelectedImageBuffer.image != nullptr &&
               !SelectedImageBuffer.image->locked) {
      SelectedImageBuffer.image->DX9_LockBuffer(SelectedImageBuffer.frame);
      locked_ = true;
    }
  }
  ~FrameLockScope() {
    if (!locked_) return;
    if (kind_ == BufferCode::Texture)
      SelectedTextureBuffer.texture->Unlock(SelectedTextureBuffer.frame);
    else
      SelectedImageBuffer.image->DX9_UnlockBuffer(SelectedImageBuffer.frame);
  }
  FrameLockScope(const FrameLockScope&) = delete;
  FrameLockScope& operator=(const FrameLockScope&) = delete;

 private:
  int kind_;
  bool locked_ = false;
};

}  // namespace

void BufferSize(int kind, std::int64_t* width, std::int64_t* height) {
  *width = *height = 0;
  if (kind == BufferCode::Back) {
    if (BackBufferCopy != nullptr) *width = BackBufferCopy->width(), *height = BackBufferCopy->height();
  } else if (kind == BufferCode::Texture) {
    if (SelectedTextureBuffer.texture != nullptr)
      *width = SelectedTextureBuffer.texture->Width(), *height = SelectedTextureBuffer.texture->Height();
  } else if (SelectedImageBuffer.image != nullptr) {
    *width = static_cast<std::int64_t>(SelectedImageBuffer.image->frame_width);
    *height = static_cast<std::int64_t>(SelectedImageBuffer.image->frame_height);
  }
}

int ResolveBuffer(int code, const std::source_location& at) {
  NeedGraphics(at);
  return code == BufferCode::Back || code == BufferCode::Image || code == BufferCode::Texture ? code
                                                                                              : CurrentBuffer;
}

void LockBackBuffer() {
  if (BackBufferLock.locked) return;  // a second lock keeps the first and what was written into it
  Surface* back = NeedBackBuffer("pLockBuffer");
  const HRESULT copied = Device->StretchRect(back, nullptr, BackBufferCopy, nullptr, D3DTEXF_NONE);
  back->Release();
  CheckAs(!Failed(copied), "pLockBuffer", "Can't get back buffer!");
  CheckAs(!Failed(BackBufferCopy->LockRect(&BackBufferLock.rect, nullptr, 0)), "pLockBuffer",
          "Can't lock back buffer!");
  BackBufferLock.locked = 1;
}

void UnlockBackBuffer() {
  CheckAs(!Failed(BackBufferCopy->UnlockRect()), "pUnlockBuffer", "Can't unlock back buffer!");
  BackBufferLock.rect = D3DLOCKED_RECT{};
  Surface* back = NeedBackBuffer("pUnlockBuffer");
  const HRESULT copied = Device->StretchRect(BackBufferCopy, nullptr, back, nullptr, D3DTEXF_NONE);
  back->Release();
  CheckAs(!Failed(copied), "pUnlockBuffer", "Can't unlock back buffer!");
  BackBufferLock.locked = 0;
}

void LockBuffer(int kind) {
  if (kind == BufferCode::Back) {
    LockBackBuffer();
  } else if (kind == BufferCode::Texture) {
    if (SelectedTextureBuffer.texture) SelectedTextureBuffer.texture->Lock(SelectedTextureBuffer.frame);
  } else if (SelectedImageBuffer.image) {
    SelectedImageBuffer.image->DX9_LockBuffer(SelectedImageBuffer.frame);
  }
}

void UnlockBuffer(int kind) {
  if (kind == BufferCode::Back) {
    UnlockBackBuffer();
  } else if (kind == BufferCode::Texture) {
    if (SelectedTextureBuffer.texture) SelectedTextureBuffer.texture->Unlock(SelectedTextureBuffer.frame);
  } else if (SelectedImageBuffer.image) {
    SelectedImageBuffer.image->DX9_UnlockBuffer(SelectedImageBuffer.frame);
  }
}

std::uint32_t ReadBufferPixel(int kind, int x, int y, bool fast) {
  if (kind == BufferCode::Back) {
    ManagedBackBuffer scope(!fast);
    return ReadBack(x, y);
  }
  if (kind == BufferCode::Texture)
    return SelectedTextureBuffer.texture
               ? SelectedTextureBuffer.texture->readPixel(x, y, SelectedTextureBuffer.frame)
               : 0;
  return SelectedImageBuffer.image ? SelectedImageBuffer.image->ReadPixel(x, y, SelectedImageBuffer.frame) : 0;
}

void WriteBufferPixel(int kind, int x, int y, std::uint32_t pixel, bool fast) {
  if (kind == BufferCode::Back) {
    ManagedBackBuffer scope(!fast);
    WriteBack(x, y, pixel);
  } else if (kind == BufferCode::Texture) {
    if (SelectedTextureBuffer.texture)
      SelectedTextureBuffer.texture->writePixel(x, y, pixel, SelectedTextureBuffer.frame);
  } else if (SelectedImageBuffer.image) {
    SelectedImageBuffer.image->WritePixel(x, y, pixel, SelectedImageBuffer.frame);
  }
}

void CopyBufferPixel(int source_x, int source_y, int source_kind, int dest_x, int dest_y, int dest_kind,
                     bool fast) {
  ManagedBackBuffer scope(!fast && (source_kind == BufferCode::Back || dest_kind == BufferCode::Back));
  const std::uint32_t pixel = ReadBufferPixel(source_kind, source_x, source_y, true);
  WriteBufferPixel(dest_kind, dest_x, dest_y, pixel, true);
}

void CopyBufferRect(int sx, int sy, int w, int h, int dx, int dy, int source_kind, int dest_kind) {
  if (w <= 0 || h <= 0) return;
  // Clipped to both buffers in 64 bits, so that no rectangle the host gives loops for ever or
  // overflows; the source rectangle is [x0, x1) x [y0, y1), the destination is offset by o.
  std::int64_t sw, sh, dw, dh;
  BufferSize(source_kind, &sw, &sh);
  BufferSize(dest_kind, &dw, &dh);
  const std::int64_t ox = std::int64_t{dx} - sx, oy = std::int64_t{dy} - sy;
  const std::int64_t x0 = std::max({std::int64_t{sx}, std::int64_t{0}, -ox});
  const std::int64_t y0 = std::max({std::int64_t{sy}, std::int64_t{0}, -oy});
  const std::int64_t x1 = std::min({std::int64_t{sx} + w, sw, dw - ox});
  const std::int64_t y1 = std::min({std::int64_t{sy} + h, sh, dh - oy});
  if (x0 >= x1 || y0 >= y1) return;
  FrameLockScope source_lock(source_kind);
  FrameLockScope dest_lock(dest_kind);
  // Read whole, then written: areas of one buffer that overlap copy as if through a temporary.
  static std::vector<std::uint32_t> pixels;
  pixels.clear();
  for (std::int64_t x = x0; x < x1; ++x)
    for (std::int64_t y = y0; y < y1; ++y)
      pixels.push_back(ReadBufferPixel(source_kind, static_cast<int>(x), static_cast<int>(y), true));
  std::size_t i = 0;
  for (std::int64_t x = x0; x < x1; ++x)
    for (std::int64_t y = y0; y < y1; ++y)
      WriteBufferPixel(dest_kind, static_cast<int>(x + ox), static_cast<int>(y + oy), pixels[i++], true);
}

void ForgetImageBuffer(const Sprite* image) {
  if (SelectedImageBuffer.image == image) SelectedImageBuffer = ImageFrame{};
  if (CurrentImageTarget.image == image) CurrentImageTarget = ImageFrame{};
}

void SetBuffer(int kind) {
  if (CurrentBuffer == BufferCode::Image) {
    if (CurrentImageTarget.image) CurrentImageTarget.image->DX9_UnsetBuffer(CurrentImageTarget.frame);
  } else if (CurrentBuffer == BufferCode::Texture) {
    if (CurrentTextureTarget.texture) CurrentTextureTarget.texture->UnsetRT(CurrentTextureTarget.frame);
  }
  CurrentImageTarget = ImageFrame{};
  CurrentTextureTarget = TextureFrame{};
  if (kind == BufferCode::Back) {
    Surface* back = NeedBackBuffer("pSetBuffer");
    const HRESULT set = Device->SetRenderTarget(0, back);
    back->Release();
    CheckAs(!Failed(set), "pSetBuffer", "Can't set back buffer as render target!");
  } else if (kind == BufferCode::Image) {
    if (SelectedImageBuffer.image) {
      SelectedImageBuffer.image->DX9_SetBuffer(SelectedImageBuffer.frame);
      CurrentImageTarget = SelectedImageBuffer;
    }
  } else if (SelectedTextureBuffer.texture) {
    SelectedTextureBuffer.texture->SetRT(SelectedTextureBuffer.frame);
    CurrentTextureTarget = SelectedTextureBuffer;
  }
  CurrentBuffer = kind;
}

void SaveBuffer(int kind, const char* file) {
  if (kind == BufferCode::Texture) {
    if (SelectedTextureBuffer.texture) SelectedTextureBuffer.texture->Save(file, SelectedTextureBuffer.frame);
    return;
  }
  if (kind == BufferCode::Image) {
    if (SelectedImageBuffer.image) SelectedImageBuffer.image->DX9_SaveImage(file, SelectedImageBuffer.frame);
    return;
  }
  Surface* back = NeedBackBuffer("pSaveBuffer");
  pgpu::Texture* output = nullptr;
  if (Failed(Device->CreateTexture(static_cast<DWORD>(RenderInstance.width), static_cast<DWORD>(RenderInstance.height),
                                   1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &output))) {
    back->Release();
    FailAs("pSaveBuffer", "Can't create output texture!");
  }
  Surface* level = nullptr;
  if (Failed(output->GetSurfaceLevel(0, &level))) {
    back->Release();
    output->Release();
    FailAs("pSaveBuffer", "Can't get texture level surface!");
  }
  const HRESULT copied = Device->StretchRect(back, nullptr, level, nullptr, D3DTEXF_NONE);
  back->Release();
  std::vector<std::uint32_t> pixels;
  HRESULT saved = D3DERR_INVALIDCALL;
  if (!Failed(copied) && !Failed(Device->ReadArgb(level, &pixels)))
    saved = pgpukit::SaveSurfaceToBmpFile(file, D3DFMT_A8R8G8B8, pixels.data(),
                                          static_cast<std::uint32_t>(level->width()) * 4,
                                          static_cast<std::uint32_t>(level->width()),
                                          static_cast<std::uint32_t>(level->height()));
  level->Release();
  output->Release();
  CheckAs(!Failed(copied), "pSaveBuffer", "Can't copy data to output texture!");
  CheckAs(file != nullptr && !Failed(saved), "pSaveBuffer", "Can't save texture to file!");
}

void LoadBuffer(int kind, const char* file) {
  if (kind == BufferCode::Texture) {
    if (SelectedTextureBuffer.texture) SelectedTextureBuffer.texture->Load(file, SelectedTextureBuffer.frame);
    return;
  }
  if (kind == BufferCode::Image) {
    if (SelectedImageBuffer.image) SelectedImageBuffer.image->DX9_LoadBuffer(file, SelectedImageBuffer.frame);
    return;
  }
  Surface* back = NeedBackBuffer("pLoadBuffer");
  pgpu::Texture* temporary = LoadBufferTexture(file);
  if (temporary == nullptr) {
    back->Release();
    FailAs("pLoadBuffer", "Can't load texture from file!");
  }
  Surface* level = nullptr;
  if (Failed(temporary->GetSurfaceLevel(0, &level))) {
    back->Release();
    temporary->Release();
    FailAs("pLoadBuffer", "Can't get texture level surface!");
  }
  const HRESULT copied = Device->StretchRect(level, nullptr, back, nullptr, D3DTEXF_LINEAR);
  level->Release();
  back->Release();
  temporary->Release();
  CheckAs(!Failed(copied), "pLoadBuffer", "Can't copy data to destination buffer!");
}

std::uint32_t CurrentTargetPixel(int x, int y) {
  Surface* surface = nullptr;
  Surface* target = nullptr;
  if (CurrentBuffer == BufferCode::Back) {
    CheckAs(!Failed(Device->CreateRenderTarget(static_cast<DWORD>(RenderInstance.width),
                                               static_cast<DWORD>(RenderInstance.height), D3DFMT_A8R8G8B8,
                                               D3DMULTISAMPLE_NONE, 0, 1, &surface)),
            "pGetColor", "Can't create render target!");
    if (Failed(Device->GetRenderTarget(0, &target))) {
      surface->Release();
      FailAs("pGetColor", "Can't get render target!");
    }
    const HRESULT copied = Device->StretchRect(target, nullptr, surface, nullptr, D3DTEXF_LINEAR);
    target->Release();
    if (Failed(copied)) {
      surface->Release();
      FailAs("pGetColor", "Can't copy data from back buffer to render target!");
    }
  } else {
    CheckAs(!Failed(Device->GetRenderTarget(0, &surface)), "pGetColor", "Can't get render target!");
  }
  D3DLOCKED_RECT rect{};
  if (Failed(surface->LockRect(&rect, nullptr, 0))) {
    surface->Release();
    FailAs("pGetColor", "Can't lock surface!");
  }
  std::uint32_t pixel = 0;
  if (x >= 0 && y >= 0 && x < surface->width() && y < surface->height() && surface->format() == D3DFMT_A8R8G8B8)
    pixel = static_cast<const std::uint32_t*>(rect.pBits)[static_cast<std::ptrdiff_t>(y) * (rect.Pitch / 4) + x];
  if (Failed(surface->UnlockRect())) {
    surface->Release();
    FailAs("pGetColor", "Can't unlock surface!");
  }
  surface->Release();
  GUIManagerInstance.colour[0] = static_cast<float>((pixel >> 16) & 255) * 0.003921569f;
  GUIManagerInstance.colour[1] = static_cast<float>((pixel >> 8) & 255) * 0.003921569f;
  GUIManagerInstance.colour[2] = static_cast<float>(pixel & 255) * 0.003921569f;
  return pixel;
}

}  // namespace pelm

namespace pelm {

bool ImageFrameRect(int image_width, int image_height, float frame_width, float frame_height, int frame_count,
                    int first_frame, int frame, pgpu::RECT* rect) {
  if (frame_count < 2) {
    *rect = pgpu::RECT{0, 0, image_width, image_height};
    return true;
  }
  const float across = static_cast<float>(image_width) / frame_width;
  // A NaN or an overflowing count fits no frame either.
  if (!(across >= 1.0f) || across > 2147483647.0f) return false;
  const auto per_row = static_cast<std::int64_t>(across);
  const std::int64_t n = static_cast<std::int64_t>(first_frame) + frame;
  const auto cell_width = static_cast<std::int64_t>(static_cast<int>(frame_width));
  const bool height_fits = frame_height > -2147483648.0f && frame_height < 2147483648.0f;
  const auto cell_height = static_cast<std::int64_t>(height_fits ? static_cast<int>(frame_height) : 0);
  const std::int64_t left = (n % per_row) * cell_width, top = (n / per_row) * cell_height;
  // Cells whose corners 32 bits cannot hold come back empty, which every copy refuses.
  if (left < INT32_MIN || top < INT32_MIN || left + cell_width > INT32_MAX || top + cell_height > INT32_MAX) {
    *rect = pgpu::RECT{0, 0, 0, 0};
    return true;
  }
  *rect = pgpu::RECT{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                     static_cast<std::int32_t>(left + cell_width), static_cast<std::int32_t>(top + cell_height)};
  return true;
}

}  // namespace pelm
