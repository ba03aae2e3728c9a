#include "engine/light.h"

#include "engine/camera.h"
#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "platform/gpu/device.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr float kByte = 0.003921569f;  // 1/255

}  // namespace

void Light::SetD3DLight(D3DLIGHTTYPE type, float range, const Vector3& place,
                        const Vector3& direction, float theta, float phi, float r, float g,
                        float b, float a) {
  light = D3DLIGHT9{};
  light.Type = type;
  light.Diffuse = {r * kByte, g * kByte, b * kByte, a * kByte};
  light.Specular = {1, 1, 1, 1};
  light.Ambient = {0, 0, 0, 0};
  light.Position = place;
  pgpukit::Vec3Normalize(&light.Direction, &direction);
  light.Range = range;
  light.Falloff = 1.0f;
  light.Attenuation0 = type == D3DLIGHT_DIRECTIONAL ? 0.0f : 1.0f;
  light.Theta = theta;
  light.Phi = phi;
  device_index = -1;
  kind = kLightKind;
}

void Light::InitDirectional(const Vector3& direction, float r, float g, float b, float a) {
  SetD3DLight(D3DLIGHT_DIRECTIONAL, 0, Vector3(), direction, 0, 0, r, g, b, a);
}

void Light::InitPoint(const Vector3& place, float range, float r, float g, float b, float a) {
  SetD3DLight(D3DLIGHT_POINT, range, place, Vector3(), 0, 0, r, g, b, a);
}

void Light::InitSpot(const Vector3& place, const Vector3& direction, float range, float theta,
                     float phi, float r, float g, float b, float a) {
  SetD3DLight(D3DLIGHT_SPOT, range, place, direction, theta, phi, r, g, b, a);
}

void Light::SetLightNumber(int index) {
  if (device_index >= 0)
    Check(Succeeded(Device->LightEnable(static_cast<DWORD>(device_index), 0)), "Can't disable light!");
  Check(Succeeded(Device->SetLight(static_cast<DWORD>(index), &light)), "Can't create light!");
  Check(Succeeded(Device->LightEnable(static_cast<DWORD>(index), 1)), "Can't enable light!");
  device_index = index;
}

void Light::SetColor(float r, float g, float b, float a) {
  light.Diffuse = {r * kByte, g * kByte, b * kByte, a * kByte};
  SetLightNumber(device_index);
}

void Light::Update() {
  (void)GetWorldMatrix();
  if (!visible) {
    Check(Succeeded(Device->LightEnable(static_cast<DWORD>(device_index), 0)), "Can't disable light!");
    return;
  }
  Matrix4 r = WorldRotation(true).ToMatrix();
  Vector3 down(0, -1, 0);
  pgpukit::Vec3TransformCoord(&light.Direction, &down, &r);
  pgpukit::Vec3Normalize(&light.Direction, &light.Direction);
  light.Position = WorldPosition(true);
  Check(Succeeded(Device->SetLight(static_cast<DWORD>(device_index), &light)), "Can't create light!");
  Check(Succeeded(Device->LightEnable(static_cast<DWORD>(device_index), 1)), "Can't enable light!");
}

void Light::Disable() {
  if (device_index >= 0 && Device != nullptr) Device->LightEnable(static_cast<DWORD>(device_index), 0);
}

bool Light::InView(Camera* camera) {
  return camera->frustum->ContainsPoint(position.x, position.y, position.z);
}

int FreeLightIndex() {
  for (int index = 0;; ++index) {
    bool taken = false;
    for (Light* l : LightList)
      if (l->device_index == index) {
        taken = true;
        break;
      }
    if (!taken) return index;
  }
}

}  // namespace pelm
