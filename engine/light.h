// Lights: each drives one fixed-function device light, directional, point or spot.
#pragma once

#include "engine/node.h"
#include "platform/gpu/types.h"

namespace pelm {

class Light : public Entity {
 public:
  static constexpr EntityKind kKind = kLightKind;

  // A freed light leaves the device, so no other light inherits its light.
  ~Light() override { Disable(); }

  pgpu::D3DLIGHT9 light{};
  // The device light index it occupies; -1 until it has one.
  int device_index = -1;

  void SetD3DLight(pgpu::D3DLIGHTTYPE type, float range, const Vector3& place,
                   const Vector3& direction, float theta, float phi, float r, float g, float b,
                   float a);
  void InitDirectional(const Vector3& direction, float r, float g, float b, float a);
  void InitPoint(const Vector3& place, float range, float r, float g, float b, float a);
  void InitSpot(const Vector3& place, const Vector3& direction, float range, float theta,
                float phi, float r, float g, float b, float a);
  void SetLightNumber(int index);
  void SetColor(float r, float g, float b, float a);
  // Each frame: the entity's position and facing go to the device light, or it is disabled
  // while the entity is hidden.
  void Update();
  // Takes the light off the device, so that its index can serve another light.
  void Disable();

  bool InView(Camera* camera) override;
};

// The lowest device light index no light of LightList holds.
int FreeLightIndex();

}  // namespace pelm
