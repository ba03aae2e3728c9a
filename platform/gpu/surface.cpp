// Surfaces: views of texture levels, render targets, depth-stencil surfaces and the back
// buffer. A lockable render target answers a lock with its pixels read back from GL and puts
// the rectangle back at unlock.
#include <cstring>

#include "platform/gpu/device_impl.h"

namespace pgpu {

Surface::Surface(Device* device, int width, int height, D3DFORMAT format, int samples, DWORD usage)
    : Resource(device), width_(width), height_(height), format_(format), samples_(samples), usage_(usage),
      info_(FindFormat(format)) {}

Surface::~Surface() {
  if (container_) return;
  device_->MakeCurrent();
  glDeleteTextures(1, &gl_texture_);
  glDeleteRenderbuffers(1, &gl_renderbuffer_);
}

bool Surface::is_locked() const {
  return container_ ? container_->levels_data_[static_cast<std::size_t>(face_ * container_->levels_ + level_)].locked
                    : locked_;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  const D3DPOOL pool = container_ ? container_->pool_ : D3DPOOL_DEFAULT;
  *desc = {format_, D3DRTYPE_SURFACE, usage_, pool, static_cast<DWORD>(samples_), 0, static_cast<DWORD>(width_),
           static_cast<DWORD>(height_)};
  return D3D_OK;
}

HRESULT Surface::GetContainer(BaseTexture** texture) {
  if (!texture || !container_) return D3DERR_INVALIDCALL;
  container_->AddRef();
  *texture = container_;
  return D3D_OK;
}

void Surface::Attach(unsigned framebuffer_target, unsigned attachment) const {
  if (container_)
    glFramebufferTexture2D(framebuffer_target, attachment, container_->FaceTarget(face_), container_->gl_name_, level_);
  else if (gl_texture_)
    glFramebufferTexture2D(framebuffer_target, attachment, GL_TEXTURE_2D, gl_texture_, 0);
  else
    glFramebufferRenderbuffer(framebuffer_target, attachment, GL_RENDERBUFFER, gl_renderbuffer_);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (container_) return container_->LockLevel(face_, level_, rect, locked, flags);
  if (!locked || !lockable_ || info_->depth || locked_) return D3DERR_INVALIDCALL;
  device_->FlushPendingDraw();
  const RECT r = rect ? *rect : RECT{0, 0, width_, height_};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > width_ || r.bottom > height_)
    return D3DERR_INVALIDCALL;
  const std::size_t pitch = RowPitch(*info_, width_);
  lock_copy_.resize(pitch * static_cast<std::size_t>(height_));
  std::uint8_t* origin = lock_copy_.data() + static_cast<std::size_t>(r.top) * pitch +
                         static_cast<std::size_t>(r.left) * info_->bytes;
  if (Failed(device_->impl_->ReadSurface(this, r, origin, pitch))) return D3DERR_INVALIDCALL;
  locked->Pitch = static_cast<std::int32_t>(pitch);
  locked->pBits = origin;
  locked_ = true;
  lock_rect_ = r;
  read_only_ = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (container_) return container_->UnlockLevel(face_, level_);
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (read_only_) return D3D_OK;
  const std::size_t pitch = RowPitch(*info_, width_);
  const std::uint8_t* origin = lock_copy_.data() + static_cast<std::size_t>(lock_rect_.top) * pitch +
                               static_cast<std::size_t>(lock_rect_.left) * info_->bytes;
  device_->impl_->UploadSurface(this, lock_rect_, origin, pitch);
  return D3D_OK;
}

// ---- Device: surface creation -------------------------------------------------------------

namespace {

HRESULT MakeSurface(Device* device, DeviceImpl& d, DWORD w, DWORD h, D3DFORMAT format, DWORD multisample,
                    bool want_depth, bool lockable, Surface** out, bool plain = false) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  const FormatInfo* info = FindFormat(format);
  if (!info || info->depth != want_depth || info->compressed) return D3DERR_INVALIDCALL;
  if (!want_depth && !plain && !info->render_target) return D3DERR_INVALIDCALL;
  if (w == 0 || h == 0 || w > d.caps.MaxTextureWidth || h > d.caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
  if (multisample == D3DMULTISAMPLE_NONMASKABLE) multisample = 0;
  if (multisample > 16 || Failed(d.direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, 1, multisample,
                                                                         nullptr)))
    return D3DERR_NOTAVAILABLE;
  // Direct3D refuses to lock multisampled surfaces.
  if (multisample > 1 && lockable) lockable = false;
  const DWORD usage = want_depth ? D3DUSAGE_DEPTHSTENCIL : plain ? 0 : D3DUSAGE_RENDERTARGET;
  return d.CreateSurfaceStorage(device, static_cast<int>(w), static_cast<int>(h), *info, static_cast<int>(multisample),
                                usage, lockable, out);
}

}  // namespace

HRESULT DeviceImpl::CreateSurfaceStorage(Device* device, int w, int h, const FormatInfo& info, int samples,
                                         DWORD usage, bool lockable, Surface** out) {
  device->MakeCurrent();
  auto* s = new Surface(device, w, h, info.format, samples, usage);
  s->lockable_ = lockable;
  while (glGetError() != GL_NO_ERROR) {
  }
  if (samples > 1 || info.depth) {
    glGenRenderbuffers(1, &s->gl_renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, s->gl_renderbuffer_);
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, info.internal_format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, info.internal_format, w, h);
  } else {
    glGenTextures(1, &s->gl_texture_);
    glActiveTexture(GL_TEXTURE0 + 31);
    glBindTexture(GL_TEXTURE_2D, s->gl_texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    std::vector<std::uint8_t> zeros(LevelBytes(info, w, h));
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internal_format), w, h, 0, info.pixel_format,
                 info.pixel_type, zeros.data());
  }
  if (samples > 1 || info.depth) {
    // New surfaces start cleared: colour 0, depth 1, stencil 0.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_draw);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    s->Attach(GL_DRAW_FRAMEBUFFER, info.depth ? (info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
                                              : GL_COLOR_ATTACHMENT0);
    glDrawBuffer(info.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(info.depth ? GL_DEPTH_BUFFER_BIT | (info.stencil ? GL_STENCIL_BUFFER_BIT : 0) : GL_COLOR_BUFFER_BIT);
    Clobber(kDirtyFramebuffer | kDirtyScissor | kDirtyColorMask | kDirtyDepth | kDirtyStencil);
  }
  if (glGetError() != GL_NO_ERROR) {
    s->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = s;
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(DWORD width, DWORD height, D3DFORMAT format, DWORD multisample, DWORD,
                                   int lockable, Surface** surface, void*) {
  return MakeSurface(this, *impl_, width, height, format, multisample, false, lockable != 0, surface);
}

HRESULT Device::CreateOffscreenPlainSurface(DWORD width, DWORD height, D3DFORMAT format, D3DPOOL pool,
                                            Surface** surface, void*) {
  if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  return MakeSurface(this, *impl_, width, height, format, D3DMULTISAMPLE_NONE, false, true, surface, true);
}

HRESULT Device::CreateDepthStencilSurface(DWORD width, DWORD height, D3DFORMAT format, DWORD multisample, DWORD,
                                          int, Surface** surface, void*) {
  return MakeSurface(this, *impl_, width, height, format, multisample, true, false, surface);
}

}  // namespace pgpu
