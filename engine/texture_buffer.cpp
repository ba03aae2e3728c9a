// A texture frame as a pixel buffer and a render target. Pixels are never read from the frame
// itself: the frame is copied into one lockable surface per texture, and copied back when it
// is unlocked, because render-target textures refuse locks.
#include <cstdint>
#include <vector>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "platform/gpukit/image.h"

namespace pelm {

using namespace pgpu;

namespace {

// The depth-stencil surface that was current before a texture became the render target.
Surface* SavedDepthSurface = nullptr;

// Level 0 of frame `frame` (the stored face of a cube), or null when the device has none.
Surface* FrameSurface(const Texture& t, int frame) {
  Surface* surface = nullptr;
  if (frame < 0 || frame >= t.FrameCount()) return nullptr;
  const auto i = static_cast<std::size_t>(frame);
  HRESULT hr = t.cube ? t.cube_frames[i]->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(t.cube_face), 0, &surface)
                      : t.frames[i]->GetSurfaceLevel(0, &surface);
  return Failed(hr) ? nullptr : surface;
}

const char* FrameSurfaceFailure(const Texture& t) {
  return t.cube ? "Can't get cubemap surface level!" : "Can't get surface level!";
}

// The address of pixel (x, y) of the lock, or null outside the locked surface: accesses
// beyond the frame never reach memory outside it.
std::uint32_t* PixelAt(const Texture& t, int x, int y) {
  if (!t.locked || t.lock_surface == nullptr || t.locked_rect.pBits == nullptr) return nullptr;
  if (x < 0 || y < 0 || x >= t.lock_surface->width() || y >= t.lock_surface->height()) return nullptr;
  auto* bits = static_cast<std::uint32_t*>(t.locked_rect.pBits);
  return bits + static_cast<std::ptrdiff_t>(y) * (t.locked_rect.Pitch / 4) + x;
}

}  // namespace

void Texture::SetCubeFace(int face) {
  Check(cube != 0, "Texture is not cubemap!");
  static constexpr int kFaces[6] = {D3DCUBEMAP_FACE_NEGATIVE_X, D3DCUBEMAP_FACE_POSITIVE_Z,
                                    D3DCUBEMAP_FACE_POSITIVE_X, D3DCUBEMAP_FACE_NEGATIVE_Z,
                                    D3DCUBEMAP_FACE_POSITIVE_Y, D3DCUBEMAP_FACE_NEGATIVE_Y};
  cube_face = face >= 0 && face < 6 ? kFaces[face] : static_cast<int>(D3DCUBEMAP_FACE_POSITIVE_Z);
}

void Texture::Lock(int frame) {
  Check(!volume, "You can't lock volume textures!");
  // A second lock keeps the first one's surface: replacing it would lose what was written.
  if (locked) return;
  D3DSURFACE_DESC desc{};
  BaseTexture* base = Frame(frame);
  HRESULT hr = D3DERR_INVALIDCALL;
  if (base != nullptr)
    hr = cube ? static_cast<CubeTexture*>(base)->GetLevelDesc(0, &desc)
              : static_cast<pgpu::Texture*>(base)->GetLevelDesc(0, &desc);
  CheckAs(!Failed(hr) && !Failed(Device->CreateRenderTarget(desc.Width, desc.Height, desc.Format,
                                                             D3DMULTISAMPLE_NONE, 0, 1, &lock_surface)),
          "DX9_LockBuffer", "Can't create render target!");
  Surface* surface = FrameSurface(*this, frame);
  CheckAs(surface != nullptr, "DX9_LockBuffer", FrameSurfaceFailure(*this));
  const HRESULT copied = Device->StretchRect(surface, nullptr, lock_surface, nullptr, D3DTEXF_LINEAR);
  surface->Release();
  CheckAs(!Failed(copied), "DX9_LockBuffer", "Can't copy data from texture to render target!");
  CheckAs(!Failed(lock_surface->LockRect(&locked_rect, nullptr, 0)), "DX9_LockBuffer",
          "Can't lock render target buffer!");
  locked = 1;
}

void Texture::Unlock(int frame) {
  Check(!volume, "You can't unlock volume textures!");
  if (!locked || lock_surface == nullptr) return;
  Surface* surface = FrameSurface(*this, frame);
  CheckAs(surface != nullptr, "DX9_UnlockBuffer", FrameSurfaceFailure(*this));
  if (Failed(lock_surface->UnlockRect())) {
    surface->Release();
    FailAs("DX9_UnlockBuffer", "Can't unlock render target buffer!");
  }
  locked_rect = D3DLOCKED_RECT{};
  const HRESULT copied = Device->StretchRect(lock_surface, nullptr, surface, nullptr, D3DTEXF_LINEAR);
  surface->Release();
  CheckAs(!Failed(copied), "DX9_UnlockBuffer", "Can't copy data from render target to texture!");
  lock_surface->Release();
  lock_surface = nullptr;
  locked = 0;
}

std::uint32_t Texture::readPixel(int x, int y, int frame) {
  Check(!volume, "You can't read pixels from volume textures!");
  const bool was_locked = locked != 0;
  if (!was_locked) Lock(frame);
  const std::uint32_t* pixel = PixelAt(*this, x, y);
  const std::uint32_t value = pixel != nullptr ? *pixel : 0;
  if (!was_locked) Unlock(frame);
  return value;
}

void Texture::writePixel(int x, int y, std::uint32_t pixel, int frame) {
  Check(!volume, "You can't write pixels to volume textures!");
  const bool was_locked = locked != 0;
  if (!was_locked) Lock(frame);
  if (std::uint32_t* at = PixelAt(*this, x, y)) *at = pixel;
  if (!was_locked) Unlock(frame);
}

void Texture::SetRT(int frame) {
  Check(!volume, "You can't use volume textures as render target!");
  Surface* surface = FrameSurface(*this, frame);
  Check(surface != nullptr, FrameSurfaceFailure(*this));
  const HRESULT set = Device->SetRenderTarget(0, surface);
  surface->Release();  // the binding keeps the frame surface alive
  Check(!Failed(set), "Can't set texture as render target!");
  Surface* previous = nullptr;
  Check(!Failed(Device->GetDepthStencilSurface(&previous)), "Can't get old depth-stencil surface!");
  if (SavedDepthSurface != nullptr) SavedDepthSurface->Release();
  SavedDepthSurface = previous;
  Check(!Failed(Device->SetDepthStencilSurface(RenderInstance.RenderToTextureDepth(surface->width(), surface->height()))),
        "Can't set new depth-stencil surface!");
}

void Texture::UnsetRT(int /*ignored*/) {
  Check(!Failed(Device->SetDepthStencilSurface(SavedDepthSurface)), "Can't set new depth-stencil surface!");
  if (SavedDepthSurface != nullptr) SavedDepthSurface->Release();
  SavedDepthSurface = nullptr;
}

Surface* Texture::DX9_TextureBuffer(int frame) {
  CheckAs(!volume, "Texture::Create", "You can't get volume texture surface!");
  Surface* surface = FrameSurface(*this, frame);
  CheckAs(surface != nullptr, "DX9_TextureBuffer",
          cube ? "Can't get cubemap surface level!" : "Can't get texture surface level!");
  // A level surface lives as long as its texture: the address stays good without the
  // reference, and callers that only pass it on need not release it.
  surface->Release();
  return surface;
}

void Texture::Save(const char* file, int frame) {
  Check(!volume, "You can't save volume textures!");
  const char* failure = cube ? "Can't write cubemap texture buffer to file!" : "Can't write texture buffer to file!";
  // A cube is written whole, which the BMP writer holds as its +X face.
  Surface* surface = nullptr;
  if (frame >= 0 && frame < FrameCount()) {
    const auto i = static_cast<std::size_t>(frame);
    if (cube)
      cube_frames[i]->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &surface);
    else
      frames[i]->GetSurfaceLevel(0, &surface);
  }
  CheckAs(surface != nullptr, "DX9_SaveBuffer", failure);
  std::vector<std::uint8_t> bytes;
  int pitch = 0;
  const HRESULT read = Device->ReadRaw(surface, &bytes, &pitch);
  const D3DFORMAT format = surface->format();
  const auto width = static_cast<std::uint32_t>(surface->width());
  const auto height = static_cast<std::uint32_t>(surface->height());
  surface->Release();
  CheckAs(!Failed(read) && !Failed(pgpukit::SaveSurfaceToBmpFile(file, format, bytes.data(),
                                                                  static_cast<std::uint32_t>(pitch), width, height)),
          "DX9_SaveBuffer", failure);
}

void Texture::Load(const char* file, int frame) {
  Check(!volume, "You can't load volume texture buffer!");
  pgpu::Texture* temporary = LoadBufferTexture(file);
  CheckAs(temporary != nullptr, "DX9_LoadBuffer", "Can't read data from file!");
  Surface* target = FrameSurface(*this, frame);
  Surface* source = nullptr;
  if (target == nullptr || Failed(temporary->GetSurfaceLevel(0, &source))) {
    if (target != nullptr) target->Release();
    temporary->Release();
    FailAs("DX9_LoadBuffer", "Can't get texture surface!");
  }
  const HRESULT copied = Device->StretchRect(source, nullptr, target, nullptr, D3DTEXF_LINEAR);
  source->Release();
  target->Release();
  temporary->Release();
  CheckAs(!Failed(copied), "DX9_LoadBuffer", "Can't copy textures data!");
}

}  // namespace pelm
