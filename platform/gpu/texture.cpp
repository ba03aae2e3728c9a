// Textures (2D, cube, volume) and their level surfaces. Lockable textures (managed, dynamic,
// system memory) keep every level on the CPU: locks hand out that copy and unlocks upload the
// rows that were locked. Render-target textures live only in GL and refuse locks.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gpu/device_impl.h"
#include "platform/gpu/dxt.h"

namespace pgpu {
namespace {

// Texture unit used for creation and uploads, away from the units draws bind.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 31;

std::atomic<std::size_t> live_textures{0};

bool ValidRect(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

}  // namespace

BaseTexture::BaseTexture(Device* device, TextureKind kind, int width, int height, int depth, int levels, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool)
    : Resource(device),
      kind_(kind),
      width_(width),
      height_(height),
      depth_(depth),
      levels_(levels),
      faces_(kind == TextureKind::kCube ? 6 : 1),
      usage_(usage),
      format_(format),
      pool_(pool),
      info_(FindFormat(format)) {
  gl_target_ = kind == TextureKind::kCube ? GL_TEXTURE_CUBE_MAP : kind == TextureKind::kVolume ? GL_TEXTURE_3D : GL_TEXTURE_2D;
  levels_data_.resize(static_cast<std::size_t>(faces_ * levels_));
  for (int f = 0; f < faces_; ++f)
    for (int i = 0; i < levels_; ++i) {
      Level& l = level(f, i);
      l.width = std::max(1, width_ >> i);
      l.height = std::max(1, height_ >> i);
      l.depth = std::max(1, depth_ >> i);
    }
  ++live_textures;
}

std::size_t BaseTexture::LiveCount() { return live_textures; }

BaseTexture::~BaseTexture() {
  --live_textures;
  device_->MakeCurrent();
  for (Level& l : levels_data_) delete l.surface;
  device_->impl_->ForgetTexture(this);
  glDeleteTextures(1, &gl_name_);
}

D3DRESOURCETYPE BaseTexture::GetType() const {
  return kind_ == TextureKind::kCube ? D3DRTYPE_CUBETEXTURE
         : kind_ == TextureKind::kVolume ? D3DRTYPE_VOLUMETEXTURE
                                          : D3DRTYPE_TEXTURE;
}

bool BaseTexture::Lockable() const {
  if (usage_ & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
  return pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC);
}

unsigned BaseTexture::FaceTarget(int face) const {
  return kind_ == TextureKind::kCube ? static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : gl_target_;
}

bool BaseTexture::Allocate() {
  device_->MakeCurrent();
  glGenTextures(1, &gl_name_);
  glActiveTexture(kScratchUnit);
  glBindTexture(gl_target_, gl_name_);
  glTexParameteri(gl_target_, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(gl_target_, GL_TEXTURE_MAX_LEVEL, levels_ - 1);
  const GLint swizzle[4] = {static_cast<GLint>(info_->swizzle[0]), static_cast<GLint>(info_->swizzle[1]),
                            static_cast<GLint>(info_->swizzle[2]), static_cast<GLint>(info_->swizzle[3])};
  glTexParameteriv(gl_target_, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  const bool lockable = Lockable();
  decoded_ = info_->compressed && !device_->impl_->has_s3tc;
  std::vector<std::uint8_t> zeros(LevelBytes(*info_, width_, height_) * static_cast<std::size_t>(depth_));
  while (glGetError() != GL_NO_ERROR) {
  }
  for (int f = 0; f < faces_; ++f)
    for (int i = 0; i < levels_; ++i) {
      Level& l = level(f, i);
      const std::size_t bytes = LevelBytes(*info_, l.width, l.height) * static_cast<std::size_t>(l.depth);
      if (lockable) l.cpu.assign(bytes, 0);
      const GLenum target = FaceTarget(f);
      const auto internal = static_cast<GLint>(info_->internal_format);
      if (decoded_) {
        const std::vector<std::uint8_t> black(static_cast<std::size_t>(l.width) * l.height * l.depth * 4);
        if (kind_ == TextureKind::kVolume)
          glTexImage3D(target, i, GL_RGBA8, l.width, l.height, l.depth, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                       black.data());
        else
          glTexImage2D(target, i, GL_RGBA8, l.width, l.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, black.data());
      } else if (info_->compressed) {
        if (kind_ == TextureKind::kVolume)
          glCompressedTexImage3D(target, i, info_->internal_format, l.width, l.height, l.depth, 0,
                                 static_cast<GLsizei>(bytes), zeros.data());
        else
          glCompressedTexImage2D(target, i, info_->internal_format, l.width, l.height, 0,
                                 static_cast<GLsizei>(bytes), zeros.data());
      } else if (kind_ == TextureKind::kVolume) {
        glTexImage3D(target, i, internal, l.width, l.height, l.depth, 0, info_->pixel_format, info_->pixel_type,
                     zeros.data());
      } else {
        glTexImage2D(target, i, internal, l.width, l.height, 0, info_->pixel_format, info_->pixel_type, zeros.data());
      }
    }
  return glGetError() == GL_NO_ERROR;
}

HRESULT BaseTexture::LevelDesc(int index, D3DSURFACE_DESC* desc) const {
  if (!desc || index < 0 || index >= levels_) return D3DERR_INVALIDCALL;
  const Level& l = levels_data_[static_cast<std::size_t>(index)];
  *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, 0, 0, static_cast<DWORD>(l.width), static_cast<DWORD>(l.height)};
  return D3D_OK;
}

HRESULT BaseTexture::LevelSurface(int face, int index, Surface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (index < 0 || index >= levels_ || face < 0 || face >= faces_ || kind_ == TextureKind::kVolume)
    return D3DERR_INVALIDCALL;
  Level& l = level(face, index);
  if (!l.surface) {
    auto* s = new Surface(device_, l.width, l.height, format_, 0, usage_);
    s->MakeDeviceOwned();  // it lives and counts through this texture
    s->binds_ = 0;
    s->owner_ = this;
    s->container_ = this;
    s->face_ = face;
    s->level_ = index;
    l.surface = s;
  }
  l.surface->AddRef();
  *out = l.surface;
  return D3D_OK;
}

HRESULT BaseTexture::LockLevel(int face, int index, const RECT* rect, D3DLOCKED_RECT* out, DWORD flags) {
  if (!out || index < 0 || index >= levels_ || face < 0 || face >= faces_ || !Lockable()) return D3DERR_INVALIDCALL;
  Level& l = level(face, index);
  if (l.locked) return D3DERR_INVALIDCALL;
  device_->FlushPendingDraw();
  RECT r = rect ? *rect : RECT{0, 0, l.width, l.height};
  if (!ValidRect(r, l.width, l.height)) return D3DERR_INVALIDCALL;
  const std::size_t pitch = RowPitch(*info_, l.width);
  std::size_t offset;
  if (info_->compressed)
    offset = static_cast<std::size_t>(r.top / 4) * pitch + static_cast<std::size_t>(r.left / 4) * info_->bytes;
  else
    offset = static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * info_->bytes;
  out->Pitch = static_cast<std::int32_t>(pitch);
  out->pBits = l.cpu.data() + offset;
  l.locked = true;
  l.read_only = (flags & D3DLOCK_READONLY) != 0;
  l.dirty_top = r.top;
  l.dirty_bottom = r.bottom;
  return D3D_OK;
}

HRESULT BaseTexture::UnlockLevel(int face, int index) {
  if (index < 0 || index >= levels_ || face < 0 || face >= faces_) return D3DERR_INVALIDCALL;
  Level& l = level(face, index);
  if (!l.locked) return D3DERR_INVALIDCALL;
  l.locked = false;
  if (l.read_only) return D3D_OK;
  device_->FlushPendingDraw();
  if (kind_ != TextureKind::kVolume && !info_->compressed && !decoded_) {
    // Only the rows the lock covered.
    device_->MakeCurrent();
    glActiveTexture(kScratchUnit);
    glBindTexture(gl_target_, gl_name_);
    const std::size_t pitch = RowPitch(*info_, l.width);
    glTexSubImage2D(FaceTarget(face), index, 0, l.dirty_top, l.width, l.dirty_bottom - l.dirty_top,
                    info_->pixel_format, info_->pixel_type, l.cpu.data() + static_cast<std::size_t>(l.dirty_top) * pitch);
    return D3D_OK;
  }
  Upload(face, index);
  return D3D_OK;
}

void BaseTexture::Upload(int face, int index, const std::uint8_t* pixels) {
  device_->FlushPendingDraw();
  device_->MakeCurrent();
  Level& l = level(face, index);
  const std::uint8_t* data = pixels ? pixels : l.cpu.data();
  glActiveTexture(kScratchUnit);
  glBindTexture(gl_target_, gl_name_);
  const GLenum target = FaceTarget(face);
  if (decoded_) {
    const std::size_t slice_texels = static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height);
    const std::size_t slice_bytes = LevelBytes(*info_, l.width, l.height);
    std::vector<std::uint32_t> argb(slice_texels * static_cast<std::size_t>(l.depth));
    for (int z = 0; z < l.depth; ++z)
      DecodeDxt(format_, data + slice_bytes * static_cast<std::size_t>(z), l.width, l.height,
                argb.data() + slice_texels * static_cast<std::size_t>(z));
    if (kind_ == TextureKind::kVolume)
      glTexSubImage3D(target, index, 0, 0, 0, l.width, l.height, l.depth, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      argb.data());
    else
      glTexSubImage2D(target, index, 0, 0, l.width, l.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
  } else if (info_->compressed) {
    const auto bytes = static_cast<GLsizei>(LevelBytes(*info_, l.width, l.height) * static_cast<std::size_t>(l.depth));
    if (kind_ == TextureKind::kVolume)
      glCompressedTexSubImage3D(target, index, 0, 0, 0, l.width, l.height, l.depth, info_->internal_format, bytes,
                                data);
    else
      glCompressedTexSubImage2D(target, index, 0, 0, l.width, l.height, info_->internal_format, bytes, data);
  } else if (kind_ == TextureKind::kVolume) {
    glTexSubImage3D(target, index, 0, 0, 0, l.width, l.height, l.depth, info_->pixel_format, info_->pixel_type,
                    data);
  } else {
    glTexSubImage2D(target, index, 0, 0, l.width, l.height, info_->pixel_format, info_->pixel_type, data);
  }
}

HRESULT Texture::GetLevelDesc(DWORD level, D3DSURFACE_DESC* desc) const {
  return LevelDesc(static_cast<int>(level), desc);
}
HRESULT Texture::GetSurfaceLevel(DWORD level, Surface** surface) {
  return LevelSurface(0, static_cast<int>(level), surface);
}
HRESULT Texture::LockRect(DWORD level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return LockLevel(0, static_cast<int>(level), rect, locked, flags);
}
HRESULT Texture::UnlockRect(DWORD level) { return UnlockLevel(0, static_cast<int>(level)); }

HRESULT CubeTexture::GetLevelDesc(DWORD level, D3DSURFACE_DESC* desc) const {
  return LevelDesc(static_cast<int>(level), desc);
}
HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, DWORD level, Surface** surface) {
  return LevelSurface(static_cast<int>(face), static_cast<int>(level), surface);
}
HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, DWORD level, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags) {
  return LockLevel(static_cast<int>(face), static_cast<int>(level), rect, locked, flags);
}
HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, DWORD level) {
  return UnlockLevel(static_cast<int>(face), static_cast<int>(level));
}

HRESULT VolumeTexture::GetLevelDesc(DWORD level, D3DVOLUME_DESC* desc) const {
  if (!desc || level >= static_cast<DWORD>(levels_)) return D3DERR_INVALIDCALL;
  const Level& l = levels_data_[level];
  *desc = {format_, D3DRTYPE_VOLUME, usage_, pool_, static_cast<DWORD>(l.width), static_cast<DWORD>(l.height),
           static_cast<DWORD>(l.depth)};
  return D3D_OK;
}

HRESULT VolumeTexture::LockBox(DWORD index, D3DLOCKED_BOX* out, const int* box, DWORD flags) {
  if (!out || index >= static_cast<DWORD>(levels_) || !Lockable()) return D3DERR_INVALIDCALL;
  Level& l = level(0, static_cast<int>(index));
  if (l.locked) return D3DERR_INVALIDCALL;
  device_->FlushPendingDraw();
  int b[6] = {0, 0, 0, l.width, l.height, l.depth};
  if (box) std::copy(box, box + 6, b);
  if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[0] >= b[3] || b[1] >= b[4] || b[2] >= b[5] || b[3] > l.width ||
      b[4] > l.height || b[5] > l.depth)
    return D3DERR_INVALIDCALL;
  const std::size_t row = RowPitch(*info_, l.width);
  const std::size_t slice = row * static_cast<std::size_t>(RowCount(*info_, l.height));
  const int block = info_->compressed ? 4 : 1;
  out->RowPitch = static_cast<std::int32_t>(row);
  out->SlicePitch = static_cast<std::int32_t>(slice);
  out->pBits = l.cpu.data() + static_cast<std::size_t>(b[2]) * slice + static_cast<std::size_t>(b[1] / block) * row +
               static_cast<std::size_t>(b[0] / block) * info_->bytes;
  l.locked = true;
  l.read_only = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT VolumeTexture::UnlockBox(DWORD index) { return UnlockLevel(0, static_cast<int>(index)); }

// ---- Device: texture creation -----------------------------------------------------------

namespace {

int FullChain(DWORD w, DWORD h, DWORD d) {
  int n = 1;
  while (w > 1 || h > 1 || d > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    d = std::max(1u, d / 2);
    ++n;
  }
  return n;
}

}  // namespace

template <typename T>
HRESULT MakeTextureOf(Device* device, DeviceImpl& d, TextureKind kind, DWORD w, DWORD h, DWORD depth, DWORD levels,
                    DWORD usage, D3DFORMAT format, D3DPOOL pool, T** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo* info = FindFormat(format);
  if (!info || info->depth || w == 0 || h == 0 || depth == 0) return D3DERR_INVALIDCALL;
  const DWORD max_w = kind == TextureKind::kVolume ? d.caps.MaxVolumeExtent : d.caps.MaxTextureWidth;
  const DWORD max_h = kind == TextureKind::kVolume ? d.caps.MaxVolumeExtent : d.caps.MaxTextureHeight;
  if (w > max_w || h > max_h || depth > d.caps.MaxVolumeExtent) return D3DERR_INVALIDCALL;
  if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (pool != D3DPOOL_DEFAULT || !info->render_target || kind == TextureKind::kVolume) return D3DERR_INVALIDCALL;
  }
  const int chain = FullChain(w, h, depth);
  if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
  if (levels == 0) levels = static_cast<DWORD>(chain);
  if (levels > static_cast<DWORD>(chain)) return D3DERR_INVALIDCALL;
  auto* texture = new T(device, kind, static_cast<int>(w), static_cast<int>(h), static_cast<int>(depth),
                        static_cast<int>(levels), usage, format, pool);
  if (!texture->Allocate()) {
    texture->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = texture;
  return D3D_OK;
}

HRESULT Device::CreateTexture(DWORD width, DWORD height, DWORD levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              Texture** texture, void*) {
  return MakeTextureOf(this, *impl_, TextureKind::k2D, width, height, 1, levels, usage, format, pool, texture);
}

HRESULT Device::CreateCubeTexture(DWORD edge, DWORD levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  CubeTexture** texture, void*) {
  return MakeTextureOf(this, *impl_, TextureKind::kCube, edge, edge, 1, levels, usage, format, pool, texture);
}

HRESULT Device::CreateVolumeTexture(DWORD width, DWORD height, DWORD depth, DWORD levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool, VolumeTexture** texture, void*) {
  return MakeTextureOf(this, *impl_, TextureKind::kVolume, width, height, depth, levels, usage, format, pool, texture);
}

HRESULT Device::UpdateTexture(BaseTexture* source, BaseTexture* dest) {
  if (!source || !dest || source == dest || !source->Lockable() || source->kind_ != dest->kind_ ||
      source->format_ != dest->format_ || source->width_ != dest->width_ || source->height_ != dest->height_ ||
      source->depth_ != dest->depth_)
    return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  const int levels = std::min(source->levels_, dest->levels_);
  for (int f = 0; f < source->faces_; ++f)
    for (int i = 0; i < levels; ++i) {
      BaseTexture::Level& from = source->level(f, i);
      BaseTexture::Level& to = dest->level(f, i);
      if (from.locked || to.locked) return D3DERR_INVALIDCALL;
    }
  for (int f = 0; f < source->faces_; ++f)
    for (int i = 0; i < levels; ++i) {
      BaseTexture::Level& to = dest->level(f, i);
      const std::vector<std::uint8_t>& pixels = source->level(f, i).cpu;
      if (!to.cpu.empty()) to.cpu = pixels;
      dest->Upload(f, i, pixels.data());
    }
  return D3D_OK;
}

void DeviceImpl::ForgetTexture(BaseTexture* texture) {
  // GL unbinds a deleted texture; the cache must not think its name is still bound.
  for (DWORD i = 0; i < kSamplerCount; ++i)
    if (bound_texture[i] == texture->gl_name_) {
      bound_texture[i] = 0;
      dirty_textures |= 1u << i;
    }
}

}  // namespace pgpu
