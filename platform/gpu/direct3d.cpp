// The Direct3D object: answers caps and multisample questions from a short-lived hidden GL
// context, so that it works before the engine has a window.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/device_impl.h"

namespace pgpu {

thread_local Device* current_device = nullptr;

namespace {

struct Probe {
  bool ok = false;
  D3DCAPS9 caps{};
  DWORD max_samples = 0;
  D3DDISPLAYMODE mode{};
  // The context the answers were read from, kept for the first device: a second context of
  // the same kind would cost its creation (and a software driver's threads) all over again.
  SDL_Window* spare_window = nullptr;
  SDL_GLContext spare_context = nullptr;
};

Probe& TheProbe();

// The probe's context for a device on `window`, or null when it is gone or will not serve
// that window.
SDL_GLContext TakeSpareContext(SDL_Window* window) {
  Probe& p = TheProbe();
  SDL_GLContext context = p.spare_context;
  if (!context) return nullptr;
  p.spare_context = nullptr;
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    SDL_GL_DeleteContext(context);
    context = nullptr;
  }
  SDL_DestroyWindow(p.spare_window);
  p.spare_window = nullptr;
  return context;
}

void RequestCoreContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool HasClipControl() { return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"); }

// The adapter's answers, read once per process.
const Probe& AdapterProbe() { return TheProbe(); }

Probe& TheProbe() {
  static Probe probe = [] {
    Probe p;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return p;
    // Keeps the GL driver loaded for the whole run: SDL unloads it with the last GL window,
    // and a driver loaded again for every device costs time and leaks inside the driver.
    if (SDL_GL_LoadLibrary(nullptr) != 0) return p;
    SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous_context = SDL_GL_GetCurrentContext();
    RequestCoreContext();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context && epoxy_gl_version() >= 33 && HasClipControl()) {
      GLint max_texture = 0, max_3d = 0, max_samples = 0, clip = 0;
      GLfloat point_range[2] = {1, 1};
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
      glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max_3d);
      glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
      glGetIntegerv(GL_MAX_CLIP_DISTANCES, &clip);
      glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, point_range);
      GLfloat anisotropy = 1;
      if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
      D3DCAPS9& c = p.caps;
      c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
      c.MaxTextureWidth = c.MaxTextureHeight = static_cast<DWORD>(max_texture);
      c.MaxVolumeExtent = static_cast<DWORD>(max_3d);
      c.MaxAnisotropy = static_cast<DWORD>(anisotropy);
      c.MaxSimultaneousTextures = kTextureStageCount;
      c.MaxTextureBlendStages = kTextureStageCount;
      c.MaxActiveLights = kMaxActiveLights;
      c.MaxUserClipPlanes = static_cast<DWORD>(std::min(clip, kMaxClipPlanes));
      c.MaxVertexBlendMatrixIndex = kWorldMatrixCount - 1;
      c.MaxPointSize = point_range[1];
      c.MaxPrimitiveCount = 0xFFFFFF;
      c.MaxVertexIndex = 0xFFFFFF;
      c.VertexShaderVersion = D3DVS_VERSION(3, 0);
      c.MaxVertexShaderConst = kVertexConstantRegisters;
      c.PixelShaderVersion = D3DPS_VERSION(3, 0);
      c.NumSimultaneousRTs = 1;
      p.max_samples = static_cast<DWORD>(max_samples);
      p.ok = true;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      p.mode.Width = static_cast<DWORD>(desktop.w);
      p.mode.Height = static_cast<DWORD>(desktop.h);
      p.mode.RefreshRate = static_cast<DWORD>(desktop.refresh_rate);
    }
    p.mode.Format = D3DFMT_X8R8G8B8;
    if (p.ok) {
      p.spare_window = window;
      p.spare_context = context;
      SDL_GL_MakeCurrent(window, nullptr);
    } else {
      if (context) SDL_GL_DeleteContext(context);
      if (window) SDL_DestroyWindow(window);
    }
    current_device = nullptr;
    if (previous_context) SDL_GL_MakeCurrent(previous_window, previous_context);
    return p;
  }();
  return probe;
}

DWORD override_width = 0, override_height = 0;
bool decode_compressed = false;
int window_drawing = -1;  // -1: as the environment says

bool IsBackBufferFormat(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_X1R5G5B5 ||
         f == D3DFMT_R5G6B5;
}

}  // namespace

Direct3D* Direct3D::Create(DWORD sdk_version) {
  if (sdk_version != D3D_SDK_VERSION) return nullptr;
  const Probe& probe = AdapterProbe();
  if (!probe.ok) return nullptr;
  auto* d3d = new Direct3D();
  d3d->max_samples_ = probe.max_samples;
  d3d->mode_ = probe.mode;
  return d3d;
}

void Direct3D::OverrideMaxTextureSize(DWORD width, DWORD height) {
  override_width = width;
  override_height = height;
}

void Direct3D::OverrideCompressedUpload(bool decode_on_cpu) { decode_compressed = decode_on_cpu; }

void Direct3D::AllowDrawingIntoWindow(bool allow) { window_drawing = allow ? 1 : 0; }

bool WindowDrawingAllowed() {
  if (window_drawing < 0) {
    const char* value = SDL_getenv("PELM_DRAW_INTO_WINDOW");
    window_drawing = value && value[0] == '0' ? 0 : 1;
  }
  return window_drawing == 1;
}

D3DCAPS9 Direct3D::Caps() const {
  D3DCAPS9 caps = AdapterProbe().caps;
  if (override_width) caps.MaxTextureWidth = std::min(override_width, caps.MaxTextureWidth);
  if (override_height) caps.MaxTextureHeight = std::min(override_height, caps.MaxTextureHeight);
  return caps;
}

HRESULT Direct3D::GetDeviceCaps(DWORD adapter, D3DDEVTYPE type, D3DCAPS9* caps) const {
  if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps) return D3DERR_INVALIDCALL;
  *caps = Caps();
  return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(DWORD adapter, D3DDISPLAYMODE* mode) const {
  if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
  *mode = mode_;
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(DWORD adapter, D3DDEVTYPE type, D3DFORMAT format, int,
                                             DWORD multisample_type, DWORD* quality_levels) const {
  if (adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(format);
  if (!info || !(info->render_target || info->depth) || multisample_type > 16) return D3DERR_INVALIDCALL;
  const bool ok = multisample_type <= D3DMULTISAMPLE_NONMASKABLE || multisample_type <= max_samples_;
  if (quality_levels) *quality_levels = ok ? 1 : 0;
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CreateDevice(DWORD adapter, D3DDEVTYPE type, void* focus_window, DWORD flags,
                               D3DPRESENT_PARAMETERS* present, Device** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (adapter != 0 || type != D3DDEVTYPE_HAL || !present) return D3DERR_INVALIDCALL;
  if (!(flags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING))) return D3DERR_INVALIDCALL;
  auto* window = static_cast<SDL_Window*>(present->hDeviceWindow ? present->hDeviceWindow : focus_window);
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS pp = *present;
  if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (pp.BackBufferWidth == 0) pp.BackBufferWidth = static_cast<DWORD>(w);
    if (pp.BackBufferHeight == 0) pp.BackBufferHeight = static_cast<DWORD>(h);
  }
  if (pp.BackBufferFormat == D3DFMT_UNKNOWN) pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (!IsBackBufferFormat(pp.BackBufferFormat) || pp.BackBufferCount > 1) return D3DERR_INVALIDCALL;
  const D3DCAPS9 caps = Caps();
  if (pp.BackBufferWidth > caps.MaxTextureWidth || pp.BackBufferHeight > caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  if (Failed(
          CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, pp.BackBufferFormat, pp.Windowed, pp.MultiSampleType, nullptr)))
    return D3DERR_INVALIDCALL;
  const FormatInfo* depth_info = pp.EnableAutoDepthStencil ? FindFormat(pp.AutoDepthStencilFormat) : nullptr;
  if (pp.EnableAutoDepthStencil && (!depth_info || !depth_info->depth)) return D3DERR_INVALIDCALL;
  pp.BackBufferCount = 1;

  SDL_GLContext context = TakeSpareContext(window);
  if (!context) {
    RequestCoreContext();
    context = SDL_GL_CreateContext(window);
  }
  if (!context) return D3DERR_NOTAVAILABLE;
  if (epoxy_gl_version() < 33 || !HasClipControl()) {
    SDL_GL_DeleteContext(context);
    return D3DERR_NOTAVAILABLE;
  }
  auto* device = new Device();
  current_device = device;
  DeviceImpl& d = *device->impl_;
  d.direct3d = this;
  AddRef();
  d.window = window;
  d.context = context;
  d.caps = caps;
  d.present = pp;
  d.has_anisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
  d.has_s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc") && !decode_compressed;
  d.float_viewport = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_viewport_array");
  SDL_GL_SetSwapInterval(pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

  // Direct3D's conventions: depth 0..1, y up in clip space landing on row 0 at the top.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex
  glEnable(GL_PROGRAM_POINT_SIZE);
  // GL names sprite corners in window terms with y up; with rows counted downwards, its
  // lower-left origin is the top-left corner where Direct3D starts sprite coordinates.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGenFramebuffers(1, &d.framebuffer);
  glGenFramebuffers(1, &d.blit_read);
  glGenFramebuffers(1, &d.blit_draw);
  glGenSamplers(kSamplerCount, d.samplers);
  for (int i = 0; i < static_cast<int>(kSamplerCount); ++i) glBindSampler(static_cast<GLuint>(i), d.samplers[i]);
  // Absent vertex colours read as white, as Direct3D's fixed-function inputs do.
  glVertexAttrib4f(static_cast<GLuint>(AttributeLocation(D3DDECLUSAGE_COLOR, 0)), 1, 1, 1, 1);
  glVertexAttrib4f(static_cast<GLuint>(AttributeLocation(D3DDECLUSAGE_COLOR, 1)), 0, 0, 0, 0);

  Surface* back = nullptr;
  if (Failed(device->CreateRenderTarget(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat,
                                        pp.MultiSampleType, 0, 1, &back))) {
    device->Release();
    return D3DERR_NOTAVAILABLE;
  }
  back->MakeDeviceOwned();
  d.back_buffer = back;
  if (depth_info) {
    Surface* depth = nullptr;
    if (Failed(device->CreateDepthStencilSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.AutoDepthStencilFormat,
                                                 pp.MultiSampleType, 0, 1, &depth))) {
      device->Release();
      return D3DERR_NOTAVAILABLE;
    }
    depth->MakeDeviceOwned();
    d.auto_depth = depth;
  }
  DeviceImpl::Rebind(d.target, d.back_buffer);
  DeviceImpl::Rebind(d.depth, d.auto_depth);
  d.pipeline = std::make_unique<Pipeline>();
  d.SetUpWindowDrawing();
  d.SetDefaults();
  *present = pp;
  *out = device;
  return D3D_OK;
}

}  // namespace pgpu
