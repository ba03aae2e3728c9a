// The Direct3D object and the device's bookkeeping: caps, defaults, state read-back,
// viewports, lights, reference counts.
#include <cmath>
#include <numbers>

#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

TEST(Direct3DTest, AnswersBeforeAnyWindow) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  EXPECT_EQ(Direct3D::Create(31), nullptr);
  Direct3D* d3d = Direct3D::Create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_GE(caps.MaxUserClipPlanes, 8u);
  EXPECT_GE(caps.MaxPointSize, 1.0f);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DMULTISAMPLE_NONE, nullptr), D3D_OK);
  EXPECT_LT(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, 17, nullptr), 0);
  // The engine walks 16 down to 2 for the best supported count; at least one must answer.
  DWORD best = 0;
  for (DWORD n = 16; n >= 2 && !best; --n)
    if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, n, nullptr) == D3D_OK) best = n;
  EXPECT_GE(best, 2u);
  Direct3D::OverrideMaxTextureSize(512, 512);
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  EXPECT_EQ(caps.MaxTextureWidth, 512u);
  Direct3D::OverrideMaxTextureSize(0, 0);
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  EXPECT_GT(caps.MaxTextureWidth, 512u);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Direct3DTest, DeviceNeedsAnOpenGLWindow) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  Direct3D* d3d = Direct3D::Create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 32;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.hDeviceWindow = plain;
  pp.Windowed = 1;
  Device* device = nullptr;
  EXPECT_LT(d3d->CreateDevice(0, D3DDEVTYPE_HAL, plain, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), 0);
  EXPECT_EQ(device, nullptr);
  SDL_DestroyWindow(plain);
  d3d->Release();
}

TEST(Direct3DTest, TextureLimitSeamReachesNewDevices) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  Direct3D* d3d = Direct3D::Create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  Direct3D::OverrideMaxTextureSize(512, 256);
  SDL_Window* window = SDL_CreateWindow("limits", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 32;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.hDeviceWindow = window;
  pp.Windowed = 1;
  Device* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  EXPECT_EQ(caps.MaxTextureHeight, 256u);
  Texture* t = nullptr;
  EXPECT_EQ(device->CreateTexture(512, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  if (t) t->Release();
  EXPECT_EQ(device->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  // Without an automatic depth surface there is none to get, and depth clears fail.
  Surface* depth = nullptr;
  EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  DWORD z = 1;
  device->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  SDL_DestroyWindow(window);
  Direct3D::OverrideMaxTextureSize(0, 0);
}

using StateTest = DeviceTest;

TEST_F(StateTest, StartsFromDirect3DDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},           {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_CULLMODE, D3DCULL_CCW},         {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},       {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_STENCILENABLE, 0},              {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_LOCALVIEWER, 1},                {D3DRS_CLIPPING, 1},
      {D3DRS_FILLMODE, D3DFILL_SOLID},       {D3DRS_SEPARATEALPHABLENDENABLE, 0},
      {D3DRS_POINTSIZE, Bits(1.0f)},         {D3DRS_FOGEND, Bits(1.0f)},
  };
  for (const Case& c : cases) {
    DWORD v = 0xDEADBEEF;
    ASSERT_EQ(device_->GetRenderState(c.state, &v), D3D_OK);
    EXPECT_EQ(v, c.value) << c.state;
  }
  DWORD v = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
  device_->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, 3u);
  device_->GetSamplerState(5, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
  device_->GetSamplerState(5, D3DSAMP_MIPFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_NONE));
  D3DMATRIX m{};
  device_->GetTransform(D3DTS_WORLDMATRIX(200), &m);
  EXPECT_EQ(m.m[3][3], 1.0f);
  EXPECT_EQ(m.m[0][1], 0.0f);
  D3DVIEWPORT9 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, static_cast<DWORD>(kWidth));
  EXPECT_EQ(vp.Height, static_cast<DWORD>(kHeight));
}

TEST_F(StateTest, EveryStateReadsBackAndBadIndicesFail) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_FOGSTART, Bits(12.5f)), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0), D3D_OK);
  DWORD v = 0;
  device_->GetRenderState(D3DRS_FILLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DFILL_WIREFRAME));
  device_->GetRenderState(D3DRS_FOGSTART, &v);
  EXPECT_EQ(v, Bits(12.5f));
  device_->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &v);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(kRenderStateCount), 1), D3DERR_INVALIDCALL);
  // Stages 8 and up fail and change nothing.
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(15, D3DSAMP_MAXANISOTROPY, 8), D3D_OK);
  EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_MAXANISOTROPY, 8), D3DERR_INVALIDCALL);
  device_->GetSamplerState(15, D3DSAMP_MAXANISOTROPY, &v);
  EXPECT_EQ(v, 8u);

  D3DMATRIX m{};
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i) * 0.5f;
  for (DWORD t : {DWORD{D3DTS_VIEW}, DWORD{D3DTS_PROJECTION}, DWORD{D3DTS_TEXTURE7}, DWORD{D3DTS_WORLD},
                  DWORD{D3DTS_WORLDMATRIX(255)}}) {
    ASSERT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(t), &m), D3D_OK) << t;
    D3DMATRIX back{};
    device_->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(t), &back);
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0) << t;
  }
  EXPECT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(24), &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(256), &m), D3DERR_INVALIDCALL);

  float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(device_->SetVertexShaderConstantF(254, constants, 2), D3D_OK);
  EXPECT_EQ(device_->SetVertexShaderConstantF(255, constants, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetPixelShaderConstantF(223, constants, 1), D3D_OK);
  EXPECT_EQ(device_->SetPixelShaderConstantF(224, constants, 1), D3DERR_INVALIDCALL);
  float back[8] = {};
  device_->GetVertexShaderConstantF(254, back, 2);
  EXPECT_EQ(std::memcmp(back, constants, sizeof back), 0);
}

TEST_F(StateTest, ViewportOutsideTheTargetFailsAndKeepsTheOld) {
  const D3DVIEWPORT9 good{4, 4, 20, 20, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&good), D3D_OK);
  const D3DVIEWPORT9 bad[] = {{0, 0, kWidth + 1, kHeight, 0, 1},
                              {1, 0, kWidth, kHeight, 0, 1},
                              {0, 40, 10, 9, 0, 1},
                              {0xFFFFFFF0u, 0, 0x20, 10, 0, 1}};
  for (const D3DVIEWPORT9& vp : bad) EXPECT_EQ(device_->SetViewport(&vp), D3DERR_INVALIDCALL);
  D3DVIEWPORT9 now{};
  device_->GetViewport(&now);
  EXPECT_EQ(std::memcmp(&now, &good, sizeof now), 0);
  // A new target brings a viewport covering all of it.
  Surface* target = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &target), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
  device_->GetViewport(&now);
  EXPECT_EQ(now.X, 0u);
  EXPECT_EQ(now.Width, 16u);
  EXPECT_EQ(now.Height, 8u);
  Surface* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->SetRenderTarget(0, back);
  back->Release();
  target->Release();
}

TEST_F(StateTest, LightsByIndexAndInvalidRecordsRefused) {
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1, 0.5f, 0.25f, 1};
  point.Position = {1, 2, 3};
  point.Range = 100;
  point.Attenuation0 = 1;
  ASSERT_EQ(device_->SetLight(7, &point), D3D_OK);
  D3DLIGHT9 back{};
  ASSERT_EQ(device_->GetLight(7, &back), D3D_OK);
  EXPECT_EQ(std::memcmp(&back, &point, sizeof back), 0);
  EXPECT_EQ(device_->GetLight(3, &back), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->LightEnable(7, 1), D3D_OK);
  int enabled = 0;
  device_->GetLightEnable(7, &enabled);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(device_->state().light_count, 8);
  EXPECT_TRUE(device_->state().lights[7].enabled);
  // Enabling a light never set makes it Direct3D's default light.
  ASSERT_EQ(device_->LightEnable(20, 1), D3D_OK);
  ASSERT_EQ(device_->GetLight(20, &back), D3D_OK);
  EXPECT_EQ(back.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(back.Direction.z, 1.0f);

  D3DLIGHT9 directional{};
  directional.Type = D3DLIGHT_DIRECTIONAL;
  directional.Direction = {0, -1, 0};
  D3DLIGHT9 spot = point;
  spot.Type = D3DLIGHT_SPOT;
  spot.Direction = {0, 0, 1};
  spot.Theta = 0;
  spot.Phi = std::numbers::pi_v<float> / 2;
  EXPECT_EQ(device_->SetLight(0, &directional), D3D_OK);
  EXPECT_EQ(device_->SetLight(1, &spot), D3D_OK);
  struct Bad {
    const char* what;
    D3DLIGHT9 light;
  };
  std::vector<Bad> bad;
  bad.push_back({"unknown type", point});
  bad.back().light.Type = static_cast<D3DLIGHTTYPE>(4);
  bad.push_back({"directional without direction", directional});
  bad.back().light.Direction = {0, 0, 0};
  bad.push_back({"negative range", point});
  bad.back().light.Range = -1;
  bad.push_back({"negative attenuation", point});
  bad.back().light.Attenuation1 = -0.5f;
  bad.push_back({"cone wider than pi", spot});
  bad.back().light.Phi = 4;
  bad.push_back({"inner cone over outer", spot});
  bad.back().light.Theta = 2;
  for (const Bad& b : bad) EXPECT_EQ(device_->SetLight(0, &b.light), D3DERR_INVALIDCALL) << b.what;
  device_->GetLight(0, &back);
  EXPECT_EQ(back.Type, D3DLIGHT_DIRECTIONAL);
}

TEST_F(StateTest, ReferencesAndBindingsKeepObjectsAlive) {
  Texture* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 2u);
  EXPECT_EQ(texture->Release(), 1u);
  Surface* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 3u);  // the level's reference counts on its texture
  texture->Release();
  level->Release();
  // Bound, the texture outlives its last reference and still draws.
  device_->SetTexture(0, texture);
  EXPECT_EQ(texture->Release(), 0u);
  BaseTexture* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetType(), D3DRTYPE_TEXTURE);
  bound->Release();
  device_->SetTexture(0, nullptr);  // now it goes

  Surface* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
  Surface* none = reinterpret_cast<Surface*>(1);
  EXPECT_EQ(device_->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
  device_->SetDepthStencilSurface(depth);
  depth->Release();
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, TwoDevicesDrawTheirOwnResources) {
  // A second device on a second window, as a host window gives; both stay usable, each call
  // reaching its own GL context.
  SDL_Window* window = SDL_CreateWindow("second", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 16;
  pp.BackBufferHeight = 16;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.hDeviceWindow = window;
  pp.Windowed = 1;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  Device* second = nullptr;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &second), D3D_OK);
  Texture* mine = nullptr;
  Texture* theirs = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mine), D3D_OK);
  ASSERT_EQ(second->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &theirs), D3D_OK);
  for (auto [t, color] : {std::pair{mine, 0xFF112233u}, std::pair{theirs, 0xFF445566u}}) {
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    std::memcpy(lr.pBits, &color, 4);
    t->UnlockRect(0);
  }
  second->SetRenderState(D3DRS_LIGHTING, 0);
  for (Device* d : {device_, second}) {
    d->SetTexture(0, d == device_ ? mine : theirs);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetFVF(kTexturedFvf);
  }
  const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, ~0u, 0, 0}, {16, 0, 0.5f, 1, ~0u, 1, 0}, {0, 16, 0.5f, 1, ~0u, 0, 1},
                                  {16, 16, 0.5f, 1, ~0u, 1, 1}};
  for (int round = 0; round < 2; ++round)
    for (Device* d : {device_, second}) {
      d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
      ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    }
  EXPECT_EQ(BackBuffer()[5 * kWidth + 5], 0xFF112233u);
  Surface* back = nullptr;
  second->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<std::uint32_t> pixels;
  ASSERT_EQ(second->ReadArgb(back, &pixels), D3D_OK);
  EXPECT_EQ(pixels[5 * 16 + 5], 0xFF445566u);
  back->Release();
  // A resource keeps its device; a binding keeps only the bound object.
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(second->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  theirs->Release();                  // lives on, bound to stage 0
  EXPECT_EQ(second->Release(), 1u);   // the buffer still holds the device
  EXPECT_EQ(vb->Release(), 0u);       // the device goes with it, and the bound texture
  mine->Release();
  device_->SetTexture(0, nullptr);
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace pgpu::testing
