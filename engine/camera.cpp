#include "engine/camera.h"

#include <cmath>
#include <cstring>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "platform/gpu/device.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

Vector3 ProjectedPoint{0, 0, 1};

namespace {

DWORD BitsOf(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof f);
  return bits;
}

}  // namespace

Camera::Camera() {
  frustum = new Frustum();
  viewport = {0, 0, static_cast<DWORD>(RenderInstance.width),
              static_cast<DWORD>(RenderInstance.height), 0.0f, 1.0f};
  D3DCAPS9 caps{};
  if (Device != nullptr) Device->GetDeviceCaps(&caps);
  clip_planes.resize(caps.MaxUserClipPlanes);
  awaiting_graphics = Device == nullptr;
  UpdateProjection();
  UpdateViewMatrix();
  kind = kCameraKind;
}

Camera::~Camera() {
  clip_planes.clear();
  clip_planes.shrink_to_fit();
  delete frustum;
  frustum = nullptr;
}

void Camera::TakeGraphics() {
  if (!awaiting_graphics || Device == nullptr) [[likely]]
    return;
  awaiting_graphics = false;
  D3DCAPS9 caps{};
  Device->GetDeviceCaps(&caps);
  clip_planes.resize(caps.MaxUserClipPlanes);
  if (viewport_chosen) return;
  viewport = {0, 0, static_cast<DWORD>(RenderInstance.width), static_cast<DWORD>(RenderInstance.height), 0.0f, 1.0f};
  UpdateProjection();
}

void Camera::UpdateProjection() {
  if (projection_mode == 0) {
    pgpukit::MatrixIdentity(&projection);
    return;
  }
  // A viewport without area would give an aspect or extent that is not a number; a width or
  // height of at least one pixel keeps the projection finite.
  float w = viewport.Width > 0 && static_cast<std::int32_t>(viewport.Width) > 0
                ? static_cast<float>(viewport.Width) : 1.0f;
  float h = viewport.Height > 0 && static_cast<std::int32_t>(viewport.Height) > 0
                ? static_cast<float>(viewport.Height) : 1.0f;
  if (projection_mode == 1) {
    float fov = std::atan2(1.0f / zoom, 1.0f);
    pgpukit::MatrixPerspectiveFovLH(&projection, fov, w / h, near_range, far_range);
  } else {
    pgpukit::MatrixOrthoLH(&projection, w, h, near_range, far_range);
  }
}

void Camera::SetFogColor(float r, float g, float b) {
  auto component = [](float v) { return static_cast<DWORD>(Clamp(static_cast<int>(v), 0, 255)); };
  fog_colour = 0xFF000000u + component(r) * 65536u + component(g) * 256u + component(b);
}

void Camera::ApplyFog() {
  if (fog_mode == 1) {
    Device->SetRenderState(D3DRS_FOGENABLE, 1);
    Device->SetRenderState(D3DRS_FOGCOLOR, fog_colour);
    Device->SetRenderState(D3DRS_RANGEFOGENABLE, 1);
    Device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    Device->SetRenderState(D3DRS_FOGSTART, BitsOf(fog_near));
    Device->SetRenderState(D3DRS_FOGEND, BitsOf(fog_far));
  } else {
    Device->SetRenderState(D3DRS_FOGENABLE, 0);
  }
}

void Camera::UpdateViewMatrix() {
  pgpukit::MatrixInverse(&view, nullptr, &GetWorldMatrix());
}

void Camera::Update() {
  TakeGraphics();
  UpdateViewMatrix();
  // Without graphics there is no device to set up: a world update still moves and animates.
  if (Device == nullptr || !visible || projection_mode <= 0) return;
  ApplyFog();
  RenderInstance.PassClearFlags[0] = clear_colour_flag;
  RenderInstance.PassClearFlags[1] = clear_depth_flag;
  RenderInstance.SetClsColor(clear_colour[0], clear_colour[1], clear_colour[2], 255);
  Device->SetViewport(&viewport);
  DWORD mask = 0;
  for (std::size_t j = 0; j < clip_planes.size(); ++j) {
    const ClipPlane& p = clip_planes[j];
    if (!p.enabled) continue;
    float plane[4] = {p.a, p.b, p.c, p.d};
    Device->SetClipPlane(static_cast<DWORD>(j), plane);
    mask |= 1u << j;
  }
  Device->SetRenderState(D3DRS_CLIPPLANEENABLE, mask);
  Device->SetTransform(D3DTS_VIEW, &view);
  Device->SetTransform(D3DTS_PROJECTION, &projection);
  frustum->Update(view, projection);
}

void Camera::SetClipPlane(int index, unsigned char enabled, float a, float b, float c, float d) {
  CheckAs(index >= 0 && static_cast<std::size_t>(index) < clip_planes.size(), "Camera::SetClipPlane",
          "Invalid clip plane index!");
  clip_planes[static_cast<std::size_t>(index)] = {enabled, a, b, c, d};
}

bool Camera::InView(Camera* camera) {
  Vector3 p = WorldPosition(true);
  return camera->frustum->ContainsPoint(p.x, p.y, p.z);
}

bool Entity::InView(Camera*) { return false; }

}  // namespace pelm
