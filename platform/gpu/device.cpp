// Device creation and teardown, and the state block: every set is kept as given (and read back
// by the matching get); GL hears of it at the next draw, and only of what changed.
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gpu/device_impl.h"

namespace pgpu {
namespace {

// Render states are DWORDs, so float states are stored by bit pattern, not by value: 1.0f becomes
// 0x3F800000. Copying the bytes avoids an aliasing violation.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Which GL state group each render state feeds (0: read by programs only).
std::uint32_t RenderStateGroup(DWORD state) {
  switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_BLENDFACTOR: return kDirtyBlend;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC: return kDirtyDepth;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS: return kDirtyRaster;
    case D3DRS_COLORWRITEENABLE: return kDirtyColorMask;
    case D3DRS_SCISSORTESTENABLE: return kDirtyScissor;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC: return kDirtyStencil;
    case D3DRS_MULTISAMPLEANTIALIAS:
    case D3DRS_MULTISAMPLEMASK: return kDirtyMultisample;
    case D3DRS_DITHERENABLE: return kDirtyMisc;
    // A change to such a state still raises render_serial in SetRenderState, which is how it gets
    // noticed without a dirty bit.
    default: return 0;
  }
}

// Guards TransformSlot, which takes whatever isn't view, projection or texture for a world matrix
// and would index outside the array on other values.
bool IsTransform(DWORD t) {
  return t == D3DTS_VIEW || t == D3DTS_PROJECTION || (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) ||
         (t >= D3DTS_WORLD && t < D3DTS_WORLD + kWorldMatrixCount);
}

// Direct3D 9 refuses lights its documentation calls invalid.
bool ValidLight(const D3DLIGHT9& l) {
  // Each check below covers just the types that use the field, so a point light may carry a zero
  // direction and a directional light any range.
  if (l.Type != D3DLIGHT_POINT && l.Type != D3DLIGHT_SPOT && l.Type != D3DLIGHT_DIRECTIONAL) return false;
  if (l.Type != D3DLIGHT_POINT) {
    const float len = l.Direction.x * l.Direction.x + l.Direction.y * l.Direction.y + l.Direction.z * l.Direction.z;
    // Written as a negation so that NaN, which fails every comparison, is refused too. The tests
    // below do the same.
    if (!(len > 0.0f)) return false;
  }
  if (l.Type != D3DLIGHT_DIRECTIONAL) {
    // The upper limit keeps the square of the range finite in a float.
    if (!(l.Range >= 0.0f && l.Range <= std::sqrt(std::numeric_limits<float>::max()))) return false;
    if (!(l.Attenuation0 >= 0.0f && l.Attenuation1 >= 0.0f && l.Attenuation2 >= 0.0f)) return false;
  }
  if (l.Type == D3DLIGHT_SPOT) {
    // The inner cone angle may not exceed the outer one, and the outer one may not exceed pi.
    if (!(l.Theta >= 0.0f && l.Phi >= l.Theta && l.Phi <= 3.14159274f)) return false;
  }
  return true;
}

}  // namespace

Device::Device() : impl_(std::make_unique<DeviceImpl>(this)) {}

Device::~Device() {
  // This must happen in the destructor body, while impl_ still exists.
  impl_->Teardown();
}

void Device::OnLastRelease() {}

// The order matters: bindings go first, since an object that dies with its binding may need the
// pipeline and the context, then the pipeline, then the remaining GL names, and the context last.
void DeviceImpl::Teardown() {
  self->MakeCurrent();
  // Passing null drops the held draw without running it, because SetPendingDraw flushes only for a
  // new holder.
  if (Holding()) self->SetPendingDraw(nullptr, nullptr);  // nothing is shown any more
  for (auto& t : textures) Rebind<BaseTexture>(t, nullptr);
  Rebind<VertexBuffer>(stream, nullptr);
  Rebind<IndexBuffer>(indices, nullptr);
  Rebind<VertexDeclaration>(declaration, nullptr);
  Rebind<Shader>(vertex_shader, nullptr);
  Rebind<Shader>(pixel_shader, nullptr);
  Rebind<Surface>(target, nullptr);
  Rebind<Surface>(depth, nullptr);
  // These declarations have no public reference from their creation, just the binding taken by
  // MakeDeviceOwned, so this is what lets them die.
  for (auto& [fvf_value, decl] : fvf_declarations) static_cast<Object*>(decl)->Unbind();
  fvf_declarations.clear();
  fvf_declaration = nullptr;
  if (back_buffer) static_cast<Object*>(back_buffer)->Unbind();
  if (auto_depth) static_cast<Object*>(auto_depth)->Unbind();
  back_buffer = auto_depth = nullptr;
  // Comes after the shaders are unbound, because a dying Shader hands its program back to the
  // pipeline.
  pipeline.reset();
  while (buffers_with_arrays) ForgetBuffer(buffers_with_arrays);
  vertex_arena.Clear();
  index_arena.Clear();
  for (const auto& a : stream_arrays) glDeleteVertexArrays(1, &a.vao);
  stream_arrays.clear();
  // Without a context there is nothing to delete. Names that are still zero are harmless, as GL
  // ignores them.
  if (context) {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteFramebuffers(1, &blit_read);
    glDeleteFramebuffers(1, &blit_draw);
    glDeleteSamplers(kSamplerCount, samplers);
    glDeleteTextures(1, &resolve_texture);
    glDeleteTextures(1, &copy_texture);
    glDeleteProgram(copy_program);
    glDeleteSamplers(1, &copy_sampler);
    glDeleteVertexArrays(1, &copy_vao);
    glDeleteBuffers(1, &stream_vertices);
    glDeleteBuffers(1, &stream_indices);
    // The context is detached from the thread before it is deleted.
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  // A later device could be allocated at this address, and MakeCurrent would then take its context
  // for current and skip the switch.
  if (current_device == self) current_device = nullptr;
  if (direct3d) direct3d->Release();
}

void Device::MakeCurrent() {
  // Comparing the device pointer avoids the SDL call, and holds as long as contexts are switched
  // through here or current_device is updated along with them.
  if (current_device == this) return;
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  current_device = this;
}

// Writes the state arrays directly instead of calling the setters, so it must raise the serials
// and dirty marks itself at the end. present and auto_depth must be set before the call, since the
// viewport, the scissor and the depth test are derived from them. Render states not named here
// keep what they held.
void DeviceImpl::SetDefaults() {
  DWORD* r = state.render;
  // Depth testing starts enabled only if the device made its own depth surface.
  r[D3DRS_ZENABLE] = auto_depth ? D3DZB_TRUE : D3DZB_FALSE;
  r[D3DRS_FILLMODE] = D3DFILL_SOLID;
  r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRS_ZWRITEENABLE] = 1;
  r[D3DRS_LASTPIXEL] = 1;
  r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRS_CULLMODE] = D3DCULL_CCW;
  r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_FOGEND] = FloatBits(1.0f);
  r[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  r[D3DRS_STENCILFAIL] = r[D3DRS_STENCILZFAIL] = r[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_STENCILMASK] = r[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  r[D3DRS_CLIPPING] = 1;
  r[D3DRS_LIGHTING] = 1;
  r[D3DRS_COLORVERTEX] = 1;
  r[D3DRS_LOCALVIEWER] = 1;
  r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  r[D3DRS_POINTSIZE] = FloatBits(1.0f);
  r[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  r[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  r[D3DRS_MULTISAMPLEANTIALIAS] = 1;
  r[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  r[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  r[D3DRS_COLORWRITEENABLE] = r[D3DRS_COLORWRITEENABLE1] = r[D3DRS_COLORWRITEENABLE2] =
      r[D3DRS_COLORWRITEENABLE3] = 0xF;
  r[D3DRS_BLENDOP] = r[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  r[172] = 3;  // D3DRS_POSITIONDEGREE: cubic
  r[173] = 1;  // D3DRS_NORMALDEGREE: linear
  r[178] = r[179] = FloatBits(1.0f);  // tessellation levels
  r[182] = FloatBits(1.0f);           // D3DRS_ADAPTIVETESS_Z
  r[D3DRS_CCW_STENCILFAIL] = r[D3DRS_CCW_STENCILZFAIL] = r[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
  r[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  r[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  for (DWORD s = 0; s < kTextureStageCount; ++s) {
    DWORD* t = state.stage[s];
    // Only stage 0 starts active. Its second argument, CURRENT, means the diffuse colour there
    // because no stage precedes it, so the default output is texture times diffuse, with alpha
    // from the texture.
    t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set of its own number.
    t[D3DTSS_TEXCOORDINDEX] = s;
    t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (DWORD s = 0; s < kSamplerCount; ++s) {
    DWORD* p = state.sampler[s];
    p[D3DSAMP_ADDRESSU] = p[D3DSAMP_ADDRESSV] = p[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    p[D3DSAMP_MAGFILTER] = p[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    p[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    p[D3DSAMP_MAXANISOTROPY] = 1;
  }
  state.view = state.projection = kIdentity;
  for (auto& m : state.texture) m = kIdentity;
  for (auto& m : state.world) m = kIdentity;
  // The whole back buffer with depth 0 to 1; the scissor rectangle starts out the same size.
  state.viewport = {0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
  scissor = {0, 0, static_cast<std::int32_t>(present.BackBufferWidth),
             static_cast<std::int32_t>(present.BackBufferHeight)};
  // From here on, everything that remembers a serial or relies on a dirty bit is told to look
  // again, since the writes above went around the setters.
  state.transform_serial = state.light_serial = state.material_serial = 1;
  ++state.render_serial;
  ++state.view_serial;
  state.vertex_constant_serial = state.pixel_constant_serial = 1;
  Clobber(kDirtyAll);
  // One bit per sampler, as SetSamplerState sets them.
  dirty_samplers = 0xFFFFu;
  for (auto& known : sampler_known) known = false;
  for (DWORD s = 0; s < kSamplerCount; ++s) StageChanged(s);
}

const DeviceState& Device::state() const { return impl_->state; }

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) const {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = impl_->caps;
  return D3D_OK;
}

HRESULT Device::GetDirect3D(Direct3D** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  // This reference belongs to the caller, who must release it.
  impl_->direct3d->AddRef();
  *direct3d = impl_->direct3d;
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  // Scenes don't nest: a second BeginScene fails and leaves the first one open, and EndScene fails
  // without one.
  if (impl_->in_scene) return D3DERR_INVALIDCALL;
  impl_->in_scene = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!impl_->in_scene) return D3DERR_INVALIDCALL;
  impl_->in_scene = false;
  return D3D_OK;
}

// The pattern of the setters here: validate, return early if nothing changes, run the held draw,
// store, then raise a serial or dirty mark. The early return matters for speed, as a redundant set
// neither breaks up held draws nor causes GL work at the next draw.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  DWORD& slot = impl_->state.render[state];
  if (slot == value) return D3D_OK;
  // Must come before the store, because the held draw was issued under the old value and would
  // otherwise be drawn with the new one.
  FlushPendingDraw();
  slot = value;
  // Raised for every changed state, including those that belong to no GL group.
  ++impl_->state.render_serial;
  impl_->dirty |= RenderStateGroup(state);
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = impl_->state.render[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kTextureStageCount || type >= kTextureStageStateCount) return D3DERR_INVALIDCALL;
  DWORD& slot = impl_->state.stage[stage][type];
  if (slot == value) return D3D_OK;
  FlushPendingDraw();
  slot = value;
  ++impl_->state.render_serial;
  // render_serial tells that some state changed; this narrows it to the stage, for callers
  // comparing StageSerial.
  impl_->StageChanged(stage);
  return D3D_OK;
}

std::uint64_t Device::StageSerial(DWORD stage) const {
  // 0 stands for a stage out of range.
  return stage < kSamplerCount ? impl_->stage_serial[stage] : 0;
}

std::uint64_t Device::StagesSerial() const { return impl_->stages_serial; }

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const {
  if (stage >= kTextureStageCount || type >= kTextureStageStateCount || !value) return D3DERR_INVALIDCALL;
  *value = impl_->state.stage[stage][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kSamplerCount || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  DWORD& slot = impl_->state.sampler[sampler][type];
  if (slot == value) return D3D_OK;
  FlushPendingDraw();
  slot = value;
  // Sampler states go by this mask rather than render_serial: a change on sampler 3 sets bit 0x8,
  // and the other samplers are left alone.
  impl_->dirty_samplers |= 1u << sampler;
  impl_->StageChanged(sampler);
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
  if (sampler >= kSamplerCount || type >= kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
  *value = impl_->state.sampler[sampler][type];
  return D3D_OK;
}

namespace {
// The caller must have checked t with IsTransform, as the last line accepts anything.
// D3DTS_TEXTURE0 + 3 gives texture[3], and D3DTS_WORLD + 2 gives world[2].
D3DMATRIX* TransformSlot(DeviceState& s, DWORD t) {
  if (t == D3DTS_VIEW) return &s.view;
  if (t == D3DTS_PROJECTION) return &s.projection;
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &s.texture[t - D3DTS_TEXTURE0];
  return &s.world[t - D3DTS_WORLD];
}
}  // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix || !IsTransform(state)) return D3DERR_INVALIDCALL;
  D3DMATRIX* slot = TransformSlot(impl_->state, state);
  // Compares bits, so 0.0 and -0.0 count as different; that costs a needless update but never
  // misses a change.
  if (std::memcmp(slot, matrix, sizeof *matrix) == 0) return D3D_OK;
  // Held indexed draws carry their own world matrix.
  if (state != D3DTS_WORLD || !impl_->Holding()) FlushPendingDraw();
  *slot = *matrix;
  ++impl_->state.transform_serial;
  // The view, projection and texture matrices have numbers below D3DTS_WORLD, so this serial stays
  // put while only world matrices change.
  if (state < D3DTS_WORLD) ++impl_->state.view_serial;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
  if (!matrix || !IsTransform(state)) return D3DERR_INVALIDCALL;
  *matrix = *TransformSlot(impl_->state, state);
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || !ValidLight(*light)) return D3DERR_INVALIDCALL;
  // Lights aren't compared with the old value, so each accepted call flushes and raises
  // light_serial.
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  // Setting light 5 in an empty list makes six slots, and the valid flag tells the skipped ones
  // from lights really set. Growing may move the array, so the pointer and count in the state must
  // be refreshed with it.
  if (index >= d.lights.size()) {
    d.lights.resize(static_cast<std::size_t>(index) + 1);
    d.state.lights = d.lights.data();
    d.state.light_count = static_cast<int>(d.lights.size());
  }
  // The enabled flag isn't touched, so replacing a light that is on leaves it on.
  d.lights[index].light = *light;
  d.lights[index].valid = true;
  ++d.state.light_serial;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) const {
  if (!light || index >= impl_->lights.size() || !impl_->lights[index].valid) return D3DERR_INVALIDCALL;
  *light = impl_->lights[index].light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, int enable) {
  // Runs before the light is looked up, so the held draw sees the lights as they were, even when
  // SetLight adds one below.
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  if (index >= d.lights.size() || !d.lights[index].valid) {
    // Direct3D enables a light never set as a white directional light down +z.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    if (Failed(SetLight(index, &light))) return D3DERR_INVALIDCALL;
  }
  // The slot exists by now, since SetLight has grown the list if the index was past its end.
  d.lights[index].enabled = enable != 0;
  ++d.state.light_serial;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, int* enable) const {
  // An index never set is an error, not a disabled light. LightEnable creates the light even when
  // called with 0, and after that this succeeds.
  if (!enable || index >= impl_->lights.size() || !impl_->lights[index].valid) return D3DERR_INVALIDCALL;
  *enable = impl_->lights[index].enabled ? 1 : 0;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  // A bytewise comparison, like the one for transforms.
  if (std::memcmp(&impl_->state.material, material, sizeof *material) == 0) return D3D_OK;
  FlushPendingDraw();
  impl_->state.material = *material;
  ++impl_->state.material_serial;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) const {
  if (!material) return D3DERR_INVALIDCALL;
  *material = impl_->state.material;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  if (!plane || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  std::memcpy(impl_->state.clip_plane[index], plane, sizeof(float) * 4);
  // Clip planes have no serial of their own, so both the transform and the render serial go up,
  // and whoever follows either one notices.
  ++impl_->state.transform_serial;
  ++impl_->state.render_serial;
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) const {
  if (!plane || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, impl_->state.clip_plane[index], sizeof(float) * 4);
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(DWORD start, const float* data, DWORD count) {
  // start and count are in registers of four floats. Subtracting avoids the overflow that start +
  // count could have: 10 + 0xFFFFFFFA wraps to 4 and would pass. The test on start comes first so
  // that the subtraction can't wrap either. start may equal the limit, but then only a count of 0
  // passes.
  if (!data || start > kVertexConstantRegisters || count > kVertexConstantRegisters - start) return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  // Two registers copy 32 bytes.
  std::memcpy(impl_->state.vertex_constants[start], data, sizeof(float) * 4 * count);
  ++impl_->state.vertex_constant_serial;
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(DWORD start, const float* data, DWORD count) {
  if (!data || start > kPixelConstantRegisters || count > kPixelConstantRegisters - start) return D3DERR_INVALIDCALL;
  FlushPendingDraw();
  std::memcpy(impl_->state.pixel_constants[start], data, sizeof(float) * 4 * count);
  ++impl_->state.pixel_constant_serial;
  return D3D_OK;
}

HRESULT Device::GetVertexShaderConstantF(DWORD start, float* data, DWORD count) const {
  // The same bounds as the setter, so a range that can be set can be read back.
  if (!data || start > kVertexConstantRegisters || count > kVertexConstantRegisters - start) return D3DERR_INVALIDCALL;
  std::memcpy(data, impl_->state.vertex_constants[start], sizeof(float) * 4 * count);
  return D3D_OK;
}

HRESULT Device::GetPixelShaderConstantF(DWORD start, float* data, DWORD count) const {
  if (!data || start > kPixelConstantRegisters || count > kPixelConstantRegisters - start) return D3DERR_INVALIDCALL;
  std::memcpy(data, impl_->state.pixel_constants[start], sizeof(float) * 4 * count);
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, BaseTexture* texture) {
  if (stage >= kSamplerCount) return D3DERR_INVALIDCALL;
  DeviceImpl& d = *impl_;
  // Compares the object, not its contents: rebinding the same texture does nothing here even if
  // its texels have changed.
  if (d.textures[stage] == texture) return D3D_OK;
  // Has to precede Rebind, which may drop the last hold on a texture the held draw still uses.
  FlushPendingDraw();
  DeviceImpl::Rebind(d.textures[stage], texture);
  // The kind is kept in step with the binding, with kNone for an empty stage.
  d.inputs.textures[stage] = texture ? texture->kind() : TextureKind::kNone;
  d.dirty_textures |= 1u << stage;
  d.StageChanged(stage);
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, BaseTexture** texture) {
  if (stage >= kSamplerCount || !texture) return D3DERR_INVALIDCALL;
  *texture = impl_->textures[stage];
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// Takes over the program, which the destructor gives back to the pipeline.
Shader::Shader(Device* device, ProgramStage stage, Program* program)
    : Resource(device), stage_(stage), program_(program) {}

Shader::~Shader() {
  device_->MakeCurrent();
  // Teardown resets the pipeline, so a shader that dies after that finds none and skips this.
  if (device_->impl_->pipeline) device_->impl_->pipeline->DestroyProgram(program_);
}

HRESULT Device::CreateVertexShader(const char* glsl, VertexShader** shader, std::string* log) {
  return impl_->CreateShader(ProgramStage::kVertex, glsl, shader, log);
}

HRESULT Device::CreatePixelShader(const char* glsl, PixelShader** shader, std::string* log) {
  return impl_->CreateShader(ProgramStage::kPixel, glsl, shader, log);
}

// *out is null after a failure past the first check, so the caller never keeps a stale pointer.
// The new shader starts with one public reference, owned by the caller.
HRESULT DeviceImpl::CreateShader(ProgramStage stage, const char* glsl, Shader** out, std::string* log) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!glsl) return D3DERR_INVALIDCALL;
  // Creating the program needs this device's context, and another device's may be current.
  self->MakeCurrent();
  Program* program = pipeline->CreateProgram(stage, glsl, log);
  if (!program) return D3DERR_INVALIDCALL;
  *out = new Shader(self, stage, program);
  return D3D_OK;
}

HRESULT Device::SetVertexShader(VertexShader* shader) {
  // VertexShader and PixelShader are the same C++ type, so the compiler can't catch a mix-up and
  // the stage is checked here. Null is accepted and unbinds the shader.
  if (shader && shader->stage() != ProgramStage::kVertex) return D3DERR_INVALIDCALL;
  if (shader != impl_->vertex_shader) FlushPendingDraw();
  DeviceImpl::Rebind(impl_->vertex_shader, shader);
  return D3D_OK;
}

HRESULT Device::SetPixelShader(PixelShader* shader) {
  if (shader && shader->stage() != ProgramStage::kPixel) return D3DERR_INVALIDCALL;
  // As with textures, the held draw has to run while the old shader is still bound and alive.
  if (shader != impl_->pixel_shader) FlushPendingDraw();
  DeviceImpl::Rebind(impl_->pixel_shader, shader);
  return D3D_OK;
}

HRESULT Device::GetVertexShader(VertexShader** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = impl_->vertex_shader;
  // With nothing bound the caller gets null and D3D_OK, and has nothing to release.
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT Device::GetPixelShader(PixelShader** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = impl_->pixel_shader;
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

}  // namespace pgpu
