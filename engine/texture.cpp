// The texture record: its transform, creation from nothing, release and size.
#include "engine/texture.h"

#include "engine/context.h"
#include "engine/frame/report.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

TextureTransform::TextureTransform() { Update(); }

void TextureTransform::Update() {
  // The inverse of a scaling matrix is the scaling by the reciprocals. A zero scale has no
  // inverse: its axis is left unscaled rather than filled with infinities.
  const float inverse_u = scale_u != 0.0f ? 1.0f / scale_u : 1.0f;
  const float inverse_v = scale_v != 0.0f ? 1.0f / scale_v : 1.0f;
  Matrix4 s, r, t, sr;
  pgpukit::MatrixScaling(&s, inverse_u, inverse_v, 1.0f);
  pgpukit::MatrixRotationZ(&r, rotation * 0.017453292f);
  // 2D coordinates enter as (u, v, 1): the offset sits in the third row.
  pgpukit::MatrixIdentity(&t);
  t.m[2][0] = position_u;
  t.m[2][1] = position_v;
  pgpukit::MatrixMultiply(&sr, &s, &r);
  pgpukit::MatrixMultiply(&matrix, &sr, &t);
  has_transform = (position_u == 0.0f && position_v == 0.0f && scale_u == 1.0f && scale_v == 1.0f &&
                   rotation == 0.0f)
                      ? 0
                      : 1;
}

void Texture::Create(int width, int height, int flags, int /*unused*/) {
  Check(!(flags & TextureFlags::Volume), "You can't create volume textures!");
  const D3DFORMAT format = (flags & TextureFlags::FloatFormat) ? D3DFMT_R32F : D3DFMT_A8R8G8B8;
  if (flags & TextureFlags::CubeMap) {
    CubeTexture* frame = nullptr;
    CheckAs(!Failed(Device->CreateCubeTexture(static_cast<DWORD>(width), 1, D3DUSAGE_RENDERTARGET,
                                              format, D3DPOOL_DEFAULT, &frame)),
            "DX9_CreateTexture", "Can't create cubemap texture!");
    cube_frames.push_back(frame);
    cube = 1;
  } else {
    pgpu::Texture* frame = nullptr;
    CheckAs(!Failed(Device->CreateTexture(static_cast<DWORD>(width), static_cast<DWORD>(height), 1,
                                          D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &frame)),
            "DX9_CreateTexture", "Can't create texture!");
    frames.push_back(frame);
  }
  transform.Reset();
  transform.flags = flags;
}

int Texture::FrameCount() const {
  if (cube) return static_cast<int>(cube_frames.size());
  if (volume) return static_cast<int>(volume_frames.size());
  return static_cast<int>(frames.size());
}

BaseTexture* Texture::Frame(int index) const {
  if (index < 0 || index >= FrameCount()) return nullptr;
  const auto i = static_cast<std::size_t>(index);
  if (cube) return cube_frames[i];
  if (volume) return volume_frames[i];
  return frames[i];
}

namespace {

// Level 0 of frame 0 of the kind's list, as (width, height); (0, 0) without a frame.
void LevelSize(const Texture& t, unsigned* width, unsigned* height) {
  *width = *height = 0;
  if (t.FrameCount() == 0) return;
  if (t.volume && !t.cube) {
    D3DVOLUME_DESC desc{};
    if (!Failed(t.volume_frames[0]->GetLevelDesc(0, &desc)))
      *width = desc.Width, *height = desc.Height;
    return;
  }
  D3DSURFACE_DESC desc{};
  const HRESULT hr =
      t.cube ? t.cube_frames[0]->GetLevelDesc(0, &desc) : t.frames[0]->GetLevelDesc(0, &desc);
  if (!Failed(hr)) *width = desc.Width, *height = desc.Height;
}

template <class T>
void ReleaseFrames(std::vector<T*>* list) {
  for (T* frame : *list)
    if (frame) frame->Release();
  std::vector<T*>().swap(*list);
}

}  // namespace

unsigned Texture::Width() const {
  unsigned w, h;
  LevelSize(*this, &w, &h);
  return w;
}

unsigned Texture::Height() const {
  unsigned w, h;
  LevelSize(*this, &w, &h);
  return h;
}

void Texture::Release() {
  ReleaseFrames(&frames);
  ReleaseFrames(&cube_frames);
  ReleaseFrames(&volume_frames);
}

Texture::~Texture() {
  if (lock_surface != nullptr) lock_surface->Release();
  Release();
}

}  // namespace pelm
