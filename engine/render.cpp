#include "engine/render.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/quad_batch.h"
#include "platform/gpukit/math.h"
#include "platform/window/clock.h"
#include "platform/window/cursor.h"
#include "platform/window/device_window.h"

namespace pelm {

using namespace pgpu;

Render* RenderPointer = nullptr;
const char* WindowTitle = "Render Window";
std::uintptr_t PreviousWindow = 0;
std::uintptr_t HostWindow = 0;
unsigned char WorldRenderedFlag = 0;
unsigned char PostProcessingEnabled = 0;

const D3DVERTEXELEMENT9 kVertexElements[10] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    {0, 28, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 40, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    {0, 52, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 64, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 68, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 76, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END,
};

namespace {

constexpr const char* kCreate = "Render::Create";

void Identity(Matrix4* m) { pgpukit::MatrixIdentity(m); }

}  // namespace

Render::Render() {
  for (Matrix4& m : AdditionalMatrices) Identity(&m);
}

void Render::SetClsColor(float r, float g, float b, float a) {
  clear_components[0] = r;
  clear_components[1] = g;
  clear_components[2] = b;
  clear_components[3] = a;
  auto component = [](float v) { return static_cast<std::uint32_t>(static_cast<int>(v)); };
  clear_colour =
      (component(a) << 24) | ((component(r) & 0xFF) << 16) | ((component(g) & 0xFF) << 8) | (component(b) & 0xFF);
}

int Render::MaxPixelShaderLevel() {
  D3DCAPS9 caps{};
  Device->GetDeviceCaps(&caps);
  DWORD v = caps.PixelShaderVersion;
  if (v >= D3DPS_VERSION(3, 0)) return 7;
  if (v >= D3DPS_VERSION(2, 0)) return 5;
  if (v >= D3DPS_VERSION(1, 4)) return 4;
  if (v >= D3DPS_VERSION(1, 3)) return 3;
  if (v >= D3DPS_VERSION(1, 2)) return 2;
  if (v >= D3DPS_VERSION(1, 1)) return 1;
  return 0;
}

int Render::MaxMultiSampleType() {
  if (Direct3DObject == nullptr) Direct3DObject = Direct3D::Create(D3D_SDK_VERSION);
  if (Direct3DObject == nullptr) return 0;
  for (DWORD type = 16; type >= 2; --type)
    if (Succeeded(Direct3DObject->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, type, nullptr)))
      return static_cast<int>(type) - 1;
  return 0;
}

bool Render::Create(int w, int h, int d, bool windowed, int vsync, const char* title) {
  // 2D quads still waiting belong to the device this one replaces.
  Quads.Flush();
  frames_per_second = 0;
  frame_counter = 0;
  input_manager = nullptr;
  current_camera = nullptr;
  width = w;
  height = h;
  depth = d;
  vertical_sync = vsync;

  if (HostWindow != 0) {
    MainWindow = pwindow::AdoptHostWindow(HostWindow);
  } else {
    pwindow::WindowClass window_class{
        "DXWindow", pwindow::kClassHorizontalRedraw | pwindow::kClassVerticalRedraw | pwindow::kClassSaveBits,
        WindowProc, pwindow::kArrowCursor};
    CheckAs(pwindow::RegisterWindowClass(window_class) != 0, kCreate, "Can't register window class!");
    if (windowed) {
      MainWindow = pwindow::CreateWindow("DXWindow", title, pwindow::kStyleOverlappedWindow | pwindow::kStyleVisible, 0,
                                         0, w, h);
      CheckAs(MainWindow != nullptr, "Redner::Create", "Can't create new window in windowed mode!");
      unsigned style = pwindow::GetWindowStyle(MainWindow);
      pwindow::Rect rect{0, 0, w, h};
      pwindow::AdjustWindowRect(&rect, style, false);
      int screen_w = 0, screen_h = 0;
      pwindow::GetScreenSize(&screen_w, &screen_h);
      pwindow::SetWindowPosition(MainWindow, (screen_w - w) >> 1, (screen_h - h) >> 1, rect.right - rect.left,
                                 rect.bottom - rect.top, pwindow::kNoZOrder | pwindow::kShowWindow);
      pwindow::ShowWindow(MainWindow, pwindow::kShow);
      pwindow::UpdateWindow(MainWindow);
    } else {
      MainWindow = pwindow::CreateFullScreenWindow("DXWindow", title, pwindow::kStyleVisible, w, h);
      CheckAs(MainWindow != nullptr, kCreate, "Can't create new window in fullscrean mode!");
      pwindow::SetCursor(pwindow::kNoCursor);
    }
  }

  if (Direct3DObject == nullptr) {
    Direct3DObject = Direct3D::Create(D3D_SDK_VERSION);
    CheckAs(Direct3DObject != nullptr, kCreate, "Can't create Direct3D!");
  }
  D3DCAPS9 caps{};
  Direct3DObject->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  D3DDISPLAYMODE mode{};
  Direct3DObject->GetAdapterDisplayMode(0, &mode);

  back_buffer_format = d == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5;
  DWORD multisample = AntiAliasLevel == 0 ? D3DMULTISAMPLE_NONE : static_cast<DWORD>(AntiAliasLevel + 1);
  if (multisample != D3DMULTISAMPLE_NONE &&
      Failed(Direct3DObject->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, back_buffer_format, windowed ? 1 : 0,
                                                        multisample, nullptr)))
    multisample = D3DMULTISAMPLE_NONE;

  D3DPRESENT_PARAMETERS present{};
  present.BackBufferWidth = static_cast<DWORD>(w);
  present.BackBufferHeight = static_cast<DWORD>(h);
  present.BackBufferFormat = back_buffer_format;
  present.BackBufferCount = 1;
  present.MultiSampleType = multisample;
  present.MultiSampleQuality = 0;
  present.SwapEffect = windowed ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIP;
  present.hDeviceWindow = pwindow::DeviceWindowHandle(MainWindow);
  present.Windowed = windowed ? 1 : 0;
  present.EnableAutoDepthStencil = 1;
  present.AutoDepthStencilFormat = d == 16 ? D3DFMT_D15S1 : D3DFMT_D24S8;
  present.Flags = 0;
  present.FullScreen_RefreshRateInHz = 0;
  present.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

  DWORD flags;
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
    flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    HardwareVertexProcessing = 1;
  } else {
    flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    HardwareVertexProcessing = 0;
  }
  CheckAs(Succeeded(Direct3DObject->CreateDevice(0, D3DDEVTYPE_HAL, present.hDeviceWindow, flags, &present, &Device)),
          kCreate, "Can't create Direct3D device!");
  CheckAs(Succeeded(Device->CreateRenderTarget(static_cast<DWORD>(w), static_cast<DWORD>(h), back_buffer_format,
                                               D3DMULTISAMPLE_NONE, 0, 1, &BackBufferCopy)),
          kCreate, "Can't create Direct3D device!");

  Matrix4 projection;
  pgpukit::MatrixPerspectiveFovLH(&projection, 0.7853982f, static_cast<float>(w) / static_cast<float>(h), 1.0f,
                                  1000.0f);
  Device->SetTransform(D3DTS_PROJECTION, &projection);

  Device->SetRenderState(D3DRS_LIGHTING, 1);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
  Device->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
  Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  Device->SetRenderState(D3DRS_SPECULARENABLE, 1);
  Device->SetRenderState(D3DRS_AMBIENT, 0xFF7F7F7F);

  SetClsColor(0, 0, 0, 255);
  interval_length = 1000;
  counting_on = 1;
  interval_start = pwindow::TimeGetTime();
  SkinningMethod = 1;
  TextureFilterMode = 1;
  FrameTriangleCount[0] = FrameTriangleCount[1] = 0;
  drawing_queue = 0;

  RenderPointer = this;

  PostEffectsAvailable = 1;
  PostPassPending = 0;
  // Made by the first post pass that needs them (a host that runs none never pays for two
  // screen-size targets); one the device then refuses makes that pass draw no post effect.
  PostEffectTargets[0] = PostEffectTargets[1] = nullptr;

  render_to_texture_depth = nullptr;  // made by the first render to a texture

  Device->CreateVertexDeclaration(kVertexElements, &VertexDeclaration);
  return true;
}

pgpu::Surface* Render::RenderToTextureDepth(int target_width, int target_height) {
  pgpu::Surface* old = render_to_texture_depth;
  if (old != nullptr && old->width() >= target_width && old->height() >= target_height) return old;
  // Large enough for every target so far; a bound older one lives on through its binding.
  const auto w = static_cast<DWORD>(std::max(target_width, old != nullptr ? old->width() : 1));
  const auto h = static_cast<DWORD>(std::max(target_height, old != nullptr ? old->height() : 1));
  if (old != nullptr) old->Release();
  render_to_texture_depth = nullptr;
  if (Failed(Device->CreateDepthStencilSurface(w, h, depth == 16 ? D3DFMT_D16 : D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1,
                                               &render_to_texture_depth)))
    CheckAs(Succeeded(Device->CreateDepthStencilSurface(w, h, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1,
                                                        &render_to_texture_depth)),
            kCreate, "Can't create depth-stencil surface for rendering to texture!");
  return render_to_texture_depth;
}

void Render::BeginFrame(bool post_processing) {
  if (current_camera != nullptr) current_camera->Update();
  DWORD flags = (PassClearFlags[0] ? D3DCLEAR_TARGET : 0) | (PassClearFlags[1] ? D3DCLEAR_ZBUFFER : 0);
  Device->Clear(0, nullptr, flags, clear_colour, 1.0f, 0);
  Device->BeginScene();
  if (post_processing && PostEffectsAvailable == 1) PostPassPending = 1;
  DrawOrderList(PreDrawList);
}

void Render::EndFrame() {
  FlushTransparentQueue();
  DrawOrderList(PostDrawList);
  if (PostPassPending == 1) ApplyPostEffects();
  Device->EndScene();
}

int Render::Flip() {
  Device->Present(nullptr, nullptr, nullptr, nullptr);
  if (pwindow::PeekMessage(&message, nullptr, 0, 0, pwindow::kRemove)) {
    pwindow::TranslateMessage(&message);
    pwindow::DispatchMessage(&message);
  } else if (input_manager != nullptr && ManualInputUpdate == 0) {
    LastKey = 0;
    input_manager->UpdateMouse();
  }
  frame_counter += 1;
  if (counting_on) {
    if (pwindow::TimeGetTime() - interval_start >= interval_length) {
      interval_start = pwindow::TimeGetTime();
      frames_per_second = frame_counter;
      frame_counter = 0;
    }
  }
  FrameTriangleCount[0] = FrameTriangleCount[1];
  FrameTriangleCount[1] = 0;
  return FrameTriangleCount[0];
}

}  // namespace pelm
