// Render targets, viewports, clears, copies between surfaces and presentation. Every surface
// keeps row 0 at the top in GL too (clip control puts clip-space y = 1 on row 0), so copies
// and reads pass rectangles through unchanged; only what goes to or from the window turns the
// image over, since the window's row 0 is at the bottom: the copy at Present, or (with the
// back buffer in the window) the viewport, scissor and clear rows and the moves of the
// contents between the window and the surfaces.
#include <algorithm>
#include <cstring>

#include "platform/gpu/device_impl.h"

namespace pgpu {
namespace {

// Rectangles are half-open: right and bottom may equal the size, and an empty or inverted one
// fails. For a 640x480 surface {0, 0, 640, 480} passes, while {0, 0, 641, 480} and {5, 5, 5, 9} do
// not.
bool ValidRect(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

// Sharing an edge is not overlapping: {0, 0, 10, 10} and {10, 0, 20, 10} fail the test b.left <
// a.right (10 < 10), so StretchRect accepts them within one surface.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Needs a known colour format as well as the render target usage, so a depth format is refused
// whatever its usage flags say.
bool IsRenderTarget(const Surface* s) {
  if (s->format() == D3DFMT_UNKNOWN) return false;
  const FormatInfo* info = FindFormat(s->format());
  return info && !info->depth && (s->usage() & D3DUSAGE_RENDERTARGET);
}

// A format with stencil goes to the combined attachment point; at the depth point alone its
// stencil part would not be attached.
GLenum DepthAttachment(const FormatInfo& info) {
  return info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

}  // namespace

// ---- Targets ------------------------------------------------------------------------------

HRESULT Device::SetRenderTarget(DWORD index, Surface* surface) {
  // There is one target slot. Clearing another slot succeeds as a no-op, while putting a surface
  // there is refused.
  if (index != 0) return surface ? D3DERR_INVALIDCALL : D3D_OK;
  // Null is refused for slot 0, so this call cannot leave the target empty; SetViewport,
  // GetRenderTarget and ApplyFramebuffer use it without a null check.
  if (!surface || !IsRenderTarget(surface)) return D3DERR_INVALIDCALL;
  // Held draws belong to the old target and must be sent before the binding changes.
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  if (d.target != surface) {
    DeviceImpl::Rebind(d.target, surface);
    d.attachments_dirty = true;
  }
  // A new target gets a viewport and scissor rectangle covering all of it.
  d.state.viewport = {0, 0, static_cast<DWORD>(surface->width()), static_cast<DWORD>(surface->height()),
                      0.0f, 1.0f};
  // The viewport and scissor are reset even when the same surface is set again; just the rebinding
  // and re-attaching are skipped in that case.
  d.scissor = {0, 0, surface->width(), surface->height()};
  d.Clobber(kDirtyViewport | kDirtyScissor | kDirtyFramebuffer);
  ++d.state.transform_serial;
  ++d.state.render_serial;
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The output was nulled first, so a caller that ignores the error does not go on with a stale
  // pointer.
  if (index != 0) return D3DERR_NOTFOUND;
  *surface = impl_->target;
  // The caller receives a reference of its own and has to release it.
  impl_->target->AddRef();
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(DWORD swap_chain, DWORD index, D3DBACKBUFFER_TYPE type, Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The device has one swap chain with a single back buffer, so any other index is an error.
  if (swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  *surface = impl_->back_buffer;
  impl_->back_buffer->AddRef();
  return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* surface) {
  // Null is accepted and unbinds the depth surface; a surface made without the depth-stencil usage
  // is refused.
  if (surface && !(surface->usage() & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  DeviceImpl& d = *impl_;
  // Setting the surface that is already bound does nothing, so held draws stay queued.
  if (d.depth != surface) {
    FlushPendingDraw();
    DeviceImpl::Rebind(d.depth, surface);
    d.attachments_dirty = true;
    // The raster group holds the depth bias, so it is sent again together with the new depth
    // surface.
    d.Clobber(kDirtyFramebuffer | kDirtyRaster);
  }
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = impl_->depth;
  // With no depth surface bound the output is already null here, and no reference is taken.
  if (!*surface) return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  const DeviceImpl& d = *impl_;
  // The sums are taken in 64 bits because X and Width are 32-bit: X = 0xFFFFFFFF with Width = 2
  // would wrap to 1 and pass the bounds check.
  const std::uint64_t right = std::uint64_t{viewport->X} + viewport->Width;
  const std::uint64_t bottom = std::uint64_t{viewport->Y} + viewport->Height;
  if (right > static_cast<std::uint64_t>(d.target->width()) || bottom > static_cast<std::uint64_t>(d.target->height()))
    return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  impl_->state.viewport = *viewport;
  impl_->Clobber(kDirtyViewport);
  ++impl_->state.transform_serial;
  ++impl_->state.render_serial;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) const {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = impl_->state.viewport;
  return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  // Stored as given, without a check against the target's size. Clear intersects it with the
  // viewport before using it.
  impl_->scissor = *rect;
  impl_->Clobber(kDirtyScissor);
  return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) const {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = impl_->scissor;
  return D3D_OK;
}

// Chooses where drawing goes. The window serves solely the pair of back buffer and automatic depth
// surface. If one of the two is bound with something else while their contents are in the window,
// the contents move out first, since GL cannot mix the window's buffers with other attachments. If
// neither is bound, they stay in the window and drawing goes to the framebuffer object.
void DeviceImpl::ApplyFramebuffer() {
  const bool back_pair = target == back_buffer && depth == auto_depth;
  if (back_pair && !in_window && MayDrawToWindow())
    MoveToWindow();
  else if (in_window && !back_pair && (target == back_buffer || (depth && depth == auto_depth)))
    MoveToSurfaces();
  // The back pair may still be drawn through the framebuffer object, when MayDrawToWindow refused
  // the move.
  const bool to_window = back_pair && in_window;
  FaceWindow(to_window);
  if (to_window) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // One of the two surfaces is about to be drawn into, so MoveToWindow may no longer replace a
    // copy by a clear.
    if (target == back_buffer || depth == auto_depth) surfaces_initial = false;
    // The flag stays set while drawing goes to the window, so a change of surfaces made meanwhile
    // is still attached when the framebuffer object is next used.
    if (attachments_dirty) {
      target->Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
      // Detaching at the combined point empties both depth and stencil. Otherwise a depth-only
      // surface could end up beside the previous surface's stencil.
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
      // A depth surface that cannot serve the target (other sample count, smaller) is left out,
      // so the target still takes colour instead of the whole framebuffer failing.
      if (depth && depth->samples() == target->samples() && depth->width() >= target->width() &&
          depth->height() >= target->height())
        depth->Attach(GL_FRAMEBUFFER, DepthAttachment(*FindFormat(depth->format())));
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
      attachments_dirty = false;
    }
  }
  // Cleared at the end because the moves above set this bit again through Clobber.
  dirty &= ~kDirtyFramebuffer;
  inputs.target_width = target->width();
  inputs.target_height = target->height();
}

// ---- The back buffer in the window -------------------------------------------------------

void DeviceImpl::SetUpWindowDrawing() {
  // Stays false through the early returns below, so each condition that fails leaves the device
  // drawing into its surfaces.
  window_capable = false;
  if (!WindowDrawingAllowed()) return;
  // Only a window whose contents outlive a swap can hold the back buffer between frames: an
  // offscreen surface (no swap chain at all) does.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "offscreen") != 0) return;
  Surface* back = back_buffer;
  // The surfaces must be single-sampled, like the window they would stand in for, and the back
  // buffer must have a texture.
  if (!back || back->samples() > 1 || !back->gl_texture_ || !auto_depth || auto_depth->samples() > 1) return;
  if (back->format() != D3DFMT_A8R8G8B8 && back->format() != D3DFMT_X8R8G8B8) return;
  if (auto_depth->format() != D3DFMT_D24S8) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (w != back->width() || h != back->height()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Clobber(kDirtyFramebuffer);
  // Starts at -1 so that a query GL rejects, which leaves the variable untouched, cannot pass for
  // the required 0.
  GLint samples = -1;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  // A rejected query leaves 0 here, which fails the comparison with 8 or 24 below.
  GLint bits[6] = {};
  const GLenum names[6] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,   GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                           GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE,  GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                           GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE};
  for (int i = 0; i < 6; ++i)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                          i < 4    ? GL_BACK_LEFT
                                          : i == 4 ? GL_DEPTH
                                                   : GL_STENCIL,
                                          names[i], &bits[i]);
  // Empties GL's error queue, so an error raised by these queries is not reported to a later
  // glGetError.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The sizes must match those of the back buffer and D24S8 exactly, since contents move both ways
  // by blits and nothing may be lost. An X8R8G8B8 back buffer needs the 8 alpha bits too.
  window_capable =
      samples == 0 && bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8 && bits[4] == 24 && bits[5] == 8;
}

bool DeviceImpl::MayDrawToWindow() const {
  // Not in a frame that needed the surfaces, nor the one after: a host that reads them every
  // frame keeps them, and pays one copy a frame as it would at Present.
  if (!window_capable || static_cast<std::int64_t>(presents) <= surfaces_needed + 1) return false;
  // The window may have been resized since SetUpWindowDrawing, so its size is compared again here.
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  return w == back_buffer->width() && h == back_buffer->height();
}

void DeviceImpl::NeedBackBufferSurfaces() {
  // Noted even when the contents are already in the surfaces, which keeps them there through the
  // next frame as well.
  surfaces_needed = static_cast<std::int64_t>(presents);
  if (in_window) MoveToSurfaces();
  // The caller may be about to write to the surface, so its first contents can no longer be
  // assumed.
  surfaces_initial = false;
}

// Copies colour, depth and stencil between the window and the two surfaces, turned over.
void DeviceImpl::BlitWindow(GLuint framebuffer, GLenum side, Surface* back, Surface* depth) {
  // `side` is the end the surfaces take: the read side copies them into the window, the draw side
  // copies the window into them. The other end is bound to framebuffer 0.
  glBindFramebuffer(side, framebuffer);
  glFramebufferRenderbuffer(side, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  back->Attach(side, GL_COLOR_ATTACHMENT0);
  depth->Attach(side, GL_DEPTH_STENCIL_ATTACHMENT);
  if (side == GL_READ_FRAMEBUFFER) {
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  } else {
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  // The scissor test applies to blits and would cut the copy short. These settings bypass the
  // tracked state, so both callers Clobber the matching groups afterwards.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  const int w = back->width(), h = back->height();
  // The destination's y runs from h down to 0, which turns the image over: with h = 480, row 0
  // lands on row 479. Turning over is its own inverse, so one call serves both directions. GL
  // requires GL_NEAREST once depth or stencil is included.
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                    GL_NEAREST);
  // The colour copies share this framebuffer object, and a depth attachment left behind could
  // clash with their sample counts.
  glFramebufferRenderbuffer(side, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
}

void DeviceImpl::MoveToWindow() {
  if (surfaces_initial) {
    // What they were made with is cleared into the window: a software driver builds its blit
    // programs on their first use, which would be the first frame's.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // glClear obeys the scissor test and the write masks, so they are opened first to reach the
    // whole window.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    BlitWindow(blit_read, GL_READ_FRAMEBUFFER, back_buffer, auto_depth);
  }
  // Tells the tracker that these groups were changed in GL directly. surfaces_initial is left
  // alone, as the move does not change what the surfaces hold.
  Clobber(kDirtyFramebuffer | kDirtyScissor | kDirtyColorMask | kDirtyDepth | kDirtyStencil);
  in_window = true;
}

// Overwrites both surfaces with the window's contents. The framebuffer bindings are left on the
// copy's objects, so the next draw or clear has to go through ApplyFramebuffer, which the dirty
// bit ensures.
void DeviceImpl::MoveToSurfaces() {
  BlitWindow(blit_draw, GL_DRAW_FRAMEBUFFER, back_buffer, auto_depth);
  surfaces_initial = false;
  Clobber(kDirtyFramebuffer | kDirtyScissor | kDirtyColorMask | kDirtyDepth | kDirtyStencil);
  in_window = false;
}

void DeviceImpl::FaceWindow(bool facing) {
  // Set before the early return, so the draw inputs agree with the requested direction after each
  // call.
  inputs.window_rows = facing;
  if (facing_window == facing) return;
  facing_window = facing;
  // Clip-space y = 1 stays the top row; the window's top is its last GL row. Sprite
  // coordinates start at the top-left corner either way.
  glClipControl(facing ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, facing ? GL_UPPER_LEFT : GL_LOWER_LEFT);
  // Both rectangles were sent in rows counted from the other end and have to be worked out again.
  Clobber(kDirtyViewport | kDirtyScissor);
}

// ---- Clear --------------------------------------------------------------------------------

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // Draws made before the clear must reach the target before it is wiped.
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !d.depth) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !FindFormat(d.depth->format())->stencil) return D3DERR_INVALIDCALL;
  MakeCurrent();
  // Has to come before the masks are set: it may move contents and change masks and scissor on the
  // way, and it settles facing_window, which the rows below depend on.
  if (d.dirty & kDirtyFramebuffer) d.ApplyFramebuffer();
  const DWORD* r = d.state.render;
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    const DWORD mask = r[D3DRS_COLORWRITEENABLE];
    // The low four bits of the write mask are red, green, blue and alpha in that order; glClear
    // honours them.
    glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    // The colour is packed as ARGB: 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0 and
    // alpha 128/255 = 0.502.
    glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                 (color >> 24) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  // With depth writes off, the depth part is dropped silently while colour and stencil are still
  // cleared.
  if ((flags & D3DCLEAR_ZBUFFER) && r[D3DRS_ZWRITEENABLE]) {
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glStencilMask(r[D3DRS_STENCILWRITEMASK]);
    glClearStencil(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Comes before the early return, because the masks may already have been changed in GL even if
  // nothing is left to clear.
  d.Clobber(kDirtyColorMask | kDirtyDepth | kDirtyStencil | kDirtyScissor);
  if (bits == 0) return D3D_OK;
  // Only the viewport (and the scissor rectangle when it is on) is touched.
  const D3DVIEWPORT9& vp = d.state.viewport;
  RECT area{static_cast<std::int32_t>(vp.X), static_cast<std::int32_t>(vp.Y),
            static_cast<std::int32_t>(vp.X + vp.Width), static_cast<std::int32_t>(vp.Y + vp.Height)};
  // The result may be empty or inverted when the two do not meet; the loop skips that case.
  if (r[D3DRS_SCISSORTESTENABLE]) {
    area.left = std::max(area.left, d.scissor.left);
    area.top = std::max(area.top, d.scissor.top);
    area.right = std::min(area.right, d.scissor.right);
    area.bottom = std::min(area.bottom, d.scissor.bottom);
  }
  // glClear ignores the viewport, so the scissor box is what keeps it within the area.
  glEnable(GL_SCISSOR_TEST);
  // Without rectangles the loop runs once, over the whole area.
  const DWORD n = count ? count : 1;
  for (DWORD i = 0; i < n; ++i) {
    RECT c = area;
    if (count) {
      c.left = std::max(c.left, rects[i].left);
      c.top = std::max(c.top, rects[i].top);
      c.right = std::min(c.right, rects[i].right);
      c.bottom = std::min(c.bottom, rects[i].bottom);
    }
    // A negative size would make glScissor fail and keep its previous box, and glClear would then
    // wipe the wrong region.
    if (c.left >= c.right || c.top >= c.bottom) continue;
    // In the window, rows count from the bottom: for a height of 480, a rectangle from row 10 to
    // 50 starts at GL row 430 and is 40 rows high.
    glScissor(c.left, d.facing_window ? d.target->height() - c.bottom : c.top, c.right - c.left, c.bottom - c.top);
    glClear(bits);
  }
  return D3D_OK;
}

// ---- Copies -------------------------------------------------------------------------------

namespace {

// Keeps one texture per slot and gives it new storage whenever the size or format differs, smaller
// sizes included. New storage has undefined contents, so callers fill the part they read.
void EnsureScratch(GLuint& texture, int& w, int& h, GLenum& format, int width, int height, const FormatInfo& info) {
  if (texture && w == width && h == height && format == info.internal_format) return;
  if (!texture) glGenTextures(1, &texture);
  // Unit 31 is the one the copy program samples from, and the uploads bind there too.
  glActiveTexture(GL_TEXTURE0 + 31);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Level 0 is the one level with storage; capping the range there keeps the texture complete
  // under a mipmapping filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internal_format), width, height, 0, info.pixel_format,
               info.pixel_type, nullptr);
  w = width;
  h = height;
  format = info.internal_format;
}

// Builds the quad from gl_VertexID alone: 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), a
// triangle strip. Corner y = 0 becomes clip-space y = 1, which is row 0 under the upper-left clip
// origin DrawCopy sets.
const char* const kCopyVertex = R"(#version 330 core
uniform vec4 rect;
out vec2 uv;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  uv = mix(rect.xy, rect.zw, corner);
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
)";
const char* const kCopyPixel = R"(#version 330 core
uniform sampler2D source;
in vec2 uv;
out vec4 color;
void main() { color = texture(source, uv); }
)";

GLuint CompileCopyProgram() {
  const GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, kCopyVertex}, std::pair{GL_FRAGMENT_SHADER, kCopyPixel}}) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // GL keeps an attached shader alive until its program lets go of it, so it can be deleted at
    // once.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  return program;
}

}  // namespace

// One texture serves all multisampled surfaces, so its contents last just until the next resolve
// or upload that uses it.
void DeviceImpl::EnsureResolveTexture(int width, int height, const FormatInfo& info) {
  EnsureScratch(resolve_texture, resolve_width, resolve_height, resolve_format, width, height, info);
}

void DeviceImpl::DrawCopy(GLuint texture, const float* uv, Surface* dest, const RECT& dr, GLenum filter) {
  // Built on first use. The sampler uniform is part of the program's state, so setting it to unit
  // 31 once is enough.
  if (!copy_program) {
    copy_program = CompileCopyProgram();
    copy_rect_location = glGetUniformLocation(copy_program, "rect");
    glUseProgram(copy_program);
    glUniform1i(glGetUniformLocation(copy_program, "source"), 31);
    glGenSamplers(1, &copy_sampler);
    glGenVertexArrays(1, &copy_vao);
  }
  // The shader expects clip-space y = 1 on row 0, even when the window is the destination; there
  // the caller's uv turns the image over.
  FaceWindow(false);
  if (dest) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_draw);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    dest->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
  }
  // The quad fills clip space, so the viewport alone places and scales it into dest_rect.
  glViewport(dr.left, dr.top, dr.right - dr.left, dr.bottom - dr.top);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_SAMPLE_MASK);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The copy shader writes no clip distances, and an enabled plane would then clip by undefined
  // values.
  for (int i = 0; i < kMaxClipPlanes; ++i) glDisable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
  // Nearly every group has been changed behind the tracker, so the next draw sends them all again.
  Clobber(kDirtyAll);
  glUseProgram(copy_program);
  glUniform4fv(copy_rect_location, 1, uv);
  glActiveTexture(GL_TEXTURE0 + 31);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A bound sampler object overrides the texture's own parameters, so the source texture's filters
  // stay as they were.
  glSamplerParameteri(copy_sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  glSamplerParameteri(copy_sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
  glSamplerParameteri(copy_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(copy_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindSampler(31, copy_sampler);
  glBindVertexArray(copy_vao);
  // Recorded so that the next draw sees its own vertex array is no longer bound.
  bound_vao = copy_vao;
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindSampler(31, 0);
  // The program and the clip distances belong to the pipeline: it sets them again.
  pipeline->InvalidateGlState();
}

// Leaves the read framebuffer on blit_read, holding the surface itself or its resolved twin. Pixel
// coordinates are the same in both, so callers need not know which it is.
void DeviceImpl::AttachForRead(Surface* surface, bool need_single_sample) {
  Clobber(kDirtyFramebuffer);
  const FormatInfo& info = *FindFormat(surface->format());
  const GLenum attachment = info.depth ? DepthAttachment(info) : GL_COLOR_ATTACHMENT0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, blit_read);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  // Empties the colour point first, so a depth surface is not paired with the colour of an earlier
  // copy.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  surface->Attach(GL_READ_FRAMEBUFFER, attachment);
  glReadBuffer(info.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  // Depth surfaces are not resolved, even when single-sampled pixels were asked for.
  if (surface->samples() <= 1 || !need_single_sample || info.depth) return;
  // Resolve into the single-sampled twin and read from that.
  EnsureResolveTexture(surface->width(), surface->height(), info);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_draw);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_texture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glDisable(GL_SCISSOR_TEST);
  Clobber(kDirtyScissor);
  glBlitFramebuffer(0, 0, surface->width(), surface->height(), 0, 0, surface->width(), surface->height(),
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Swaps the multisampled surface for the twin on the same read framebuffer, which is still
  // bound.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_texture, 0);
}

// Does not flush held draws itself; ReadArgb and ReadRaw do that before they call it.
HRESULT DeviceImpl::ReadSurface(Surface* surface, const RECT& rect, void* pixels, std::size_t pitch) {
  self->MakeCurrent();
  const FormatInfo& info = *FindFormat(surface->format());
  if (info.compressed || info.depth) return D3DERR_INVALIDCALL;
  // Must come before the attach: the surface may be out of date while its contents are in the
  // window, and the move rebinds the framebuffers.
  NeedSurface(surface);
  AttachForRead(surface, true);
  // GL counts the row length in texels: a pitch of 256 bytes at 4 bytes a texel gives 64. It is
  // set back to 0 afterwards, so later reads use tightly sized rows.
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / static_cast<std::size_t>(info.bytes)));
  glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, info.pixel_format,
               info.pixel_type, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  return D3D_OK;
}

void DeviceImpl::UploadSurface(Surface* surface, const RECT& rect, const void* pixels, std::size_t pitch) {
  self->FlushPendingDraw();
  self->MakeCurrent();
  // An upload may cover just part of the surface, so the rest must be brought back from the window
  // first.
  NeedSurface(surface);
  const FormatInfo& info = *FindFormat(surface->format());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / static_cast<std::size_t>(info.bytes)));
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  glActiveTexture(GL_TEXTURE0 + 31);
  // The pixels go to a level or face of the owning texture, to the surface's own texture, or, for
  // a surface with neither, through the resolve texture.
  if (surface->container_) {
    glBindTexture(surface->container_->gl_target_, surface->container_->gl_name_);
    glTexSubImage2D(surface->container_->FaceTarget(surface->face_), surface->level_, rect.left, rect.top, w, h,
                    info.pixel_format, info.pixel_type, pixels);
  } else if (surface->gl_texture_) {
    glBindTexture(GL_TEXTURE_2D, surface->gl_texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, w, h, info.pixel_format, info.pixel_type, pixels);
  } else {
    // Multisampled: through the single-sampled twin, then a blit.
    EnsureResolveTexture(surface->width(), surface->height(), info);
    glBindTexture(GL_TEXTURE_2D, resolve_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, w, h, info.pixel_format, info.pixel_type, pixels);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, blit_read);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_draw);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    surface->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    // Copies the uploaded rectangle alone, since the rest of the twin holds unrelated or undefined
    // pixels.
    glBlitFramebuffer(rect.left, rect.top, rect.right, rect.bottom, rect.left, rect.top, rect.right, rect.bottom,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Needed in this branch alone, as the other two do not touch the framebuffer or the scissor
    // test.
    Clobber(kDirtyFramebuffer | kDirtyScissor);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

HRESULT DeviceImpl::Blit(Surface* source, const RECT& sr, Surface* dest, const RECT& dr, GLenum filter) {
  self->MakeCurrent();
  const FormatInfo& si = *FindFormat(source->format());
  const FormatInfo& di = *FindFormat(dest->format());
  if (si.compressed || di.compressed || si.depth != di.depth) return D3DERR_INVALIDCALL;
  const bool same_size = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
  // Depth is copied solely between equal formats at equal size; GL cannot convert depth formats in
  // a blit.
  if (si.depth && (!same_size || si.internal_format != di.internal_format)) return D3DERR_INVALIDCALL;
  // Both calls precede the attaching below, because a move out of the window reuses blit_draw and
  // would undo it.
  NeedSurface(source);
  NeedSurface(dest);
  // A multisampled source resolves first unless the copy is an exact one between equals.
  const bool direct = source->samples() == dest->samples() && same_size;
  // A 4-sample source going to a 4-sample surface at the same size is read directly; going to a
  // single-sampled one, or scaled, it is resolved first.
  AttachForRead(source, !direct);
  if (dest->samples() > 1 && !direct && !si.depth) {
    // GL blits into a multisampled target only from its equal: the rectangle goes through a
    // texture, then is drawn.
    const int w = sr.right - sr.left, h = sr.bottom - sr.top;
    // The scratch texture is exactly the size of the source rectangle, so the uv below covers all
    // of it and DrawCopy does the scaling and filtering.
    EnsureScratch(copy_texture, copy_width, copy_height, copy_format, w, h, si);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_draw);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy_texture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const float uv[4] = {0, 0, 1, 1};
    DrawCopy(copy_texture, uv, dest, dr, filter);
    return D3D_OK;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_draw);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  // Removes the colour left by an earlier copy before a depth surface is attached.
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  dest->Attach(GL_DRAW_FRAMEBUFFER, di.depth ? DepthAttachment(di) : GL_COLOR_ATTACHMENT0);
  glDrawBuffer(di.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  Clobber(kDirtyFramebuffer | kDirtyScissor | kDirtyColorMask | kDirtyDepth);
  // Drops older errors, so the glGetError at the end speaks for this blit.
  while (glGetError() != GL_NO_ERROR) {
  }
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                    si.depth ? GL_DEPTH_BUFFER_BIT | (si.stencil ? GL_STENCIL_BUFFER_BIT : 0) : GL_COLOR_BUFFER_BIT,
                    si.depth ? GL_NEAREST : filter);
  return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::StretchRect(Surface* source, const RECT* source_rect, Surface* dest, const RECT* dest_rect,
                            D3DTEXTUREFILTERTYPE filter) {
  if (!source || !dest) return D3DERR_INVALIDCALL;
  const RECT sr = source_rect ? *source_rect : RECT{0, 0, source->width(), source->height()};
  const RECT dr = dest_rect ? *dest_rect : RECT{0, 0, dest->width(), dest->height()};
  // Arguments are checked before the flush, so a rejected call does not break up a run of held
  // draws.
  if (!ValidRect(sr, source->width(), source->height()) || !ValidRect(dr, dest->width(), dest->height()))
    return D3DERR_INVALIDCALL;
  if (source->is_locked() || dest->is_locked()) return D3DERR_INVALIDCALL;
  // Copying within one surface is allowed as long as the two rectangles stay apart.
  if (source == dest && Overlap(sr, dr)) return D3DERR_INVALIDCALL;
  const bool dest_ok = IsRenderTarget(dest) || (dest->usage() & D3DUSAGE_DEPTHSTENCIL);
  if (!dest_ok) return D3DERR_INVALIDCALL;
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  return impl_->Blit(source, sr, dest, dr, filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
}

HRESULT Device::GetRenderTargetData(Surface* target, Surface* dest) {
  // No scaling or format conversion here: size and format must match. A multisampled target is
  // fine, because Blit resolves it when the sample counts differ.
  if (!target || !dest || target == dest || target->width() != dest->width() || target->height() != dest->height() ||
      target->format() != dest->format() || dest->samples() > 1 || dest->is_locked())
    return D3DERR_INVALIDCALL;
  const RECT r{0, 0, target->width(), target->height()};
  FlushPendingDraw();
  return impl_->Blit(target, r, dest, r, GL_NEAREST);
}

HRESULT Device::ReadArgb(Surface* surface, std::vector<std::uint32_t>* pixels) {
  if (!surface || !pixels) return D3DERR_INVALIDCALL;
  // The read must include draws that are still held back.
  FlushPendingDraw();
  const FormatInfo& info = *FindFormat(surface->format());
  if (info.compressed || info.depth) return D3DERR_INVALIDCALL;
  const int w = surface->width(), h = surface->height();
  const std::size_t pitch = RowPitch(info, w);
  std::vector<std::uint8_t> raw(pitch * static_cast<std::size_t>(h));
  if (Failed(impl_->ReadSurface(surface, RECT{0, 0, w, h}, raw.data(), pitch))) return D3DERR_INVALIDCALL;
  pixels->resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < pixels->size(); ++i) TexelToArgb(info, raw.data() + i * info.bytes, &(*pixels)[i]);
  return D3D_OK;
}

// Returns the texels in the surface's own format; the caller needs *pitch, in bytes, to step from
// one row to the next.
HRESULT Device::ReadRaw(Surface* surface, std::vector<std::uint8_t>* bytes, int* pitch) {
  if (!surface || !bytes || !pitch) return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  const FormatInfo& info = *FindFormat(surface->format());
  if (info.compressed || info.depth) return D3DERR_INVALIDCALL;
  const std::size_t row = RowPitch(info, surface->width());
  bytes->resize(row * static_cast<std::size_t>(surface->height()));
  *pitch = static_cast<int>(row);
  return impl_->ReadSurface(surface, RECT{0, 0, surface->width(), surface->height()}, bytes->data(), row);
}

// ---- Present ------------------------------------------------------------------------------

bool Device::DrawsIntoWindow() const { return impl_->in_window; }

// The rectangle, window and region arguments are ignored: the whole back buffer is shown over the
// whole window.
HRESULT Device::Present(const RECT*, const RECT*, void*, const void*) {
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  MakeCurrent();
  Surface* back = d.back_buffer;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(d.window, &w, &h);
  const bool same = w == back->width() && h == back->height();
  // Advances the frame count that MayDrawToWindow compares with surfaces_needed.
  ++d.presents;
  if (d.in_window) {
    // The frame is already in the window, so a swap is enough. After a resize it goes back to the
    // surfaces and is stretched by the copy below.
    if (same) {
      SDL_GL_SwapWindow(d.window);
      return D3D_OK;
    }
    d.MoveToSurfaces();
  }
  // Drawn with the device's copy program rather than blitted: a blit between the back
  // buffer's format and the window's, turned over, is a program of the driver's own that
  // software drivers build on first use, while the copy program is one the device already
  // has (or builds at start-up). The window's row 0 is its bottom row: the texture is read
  // from its last row up.
  GLuint source = back->gl_texture_;
  // A multisampled back buffer cannot be sampled as a plain 2D texture, so its resolved twin is
  // drawn instead.
  if (back->samples() > 1 || !source) {
    d.AttachForRead(back, true);
    source = d.resolve_texture;
  }
  // Top and bottom are exchanged: with 480 rows, window row 0 samples v = 1 - 0.5/480, which is
  // texture row 479.
  const float uv[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  d.DrawCopy(source, uv, nullptr, RECT{0, 0, w, h}, same ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(d.window);
  return D3D_OK;
}

}  // namespace pgpu
