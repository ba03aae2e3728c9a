// The camera: one view of the scene with its projection, viewport, range, fog, clear colour
// and flags and its user clip planes. Each visible camera with a projection renders a pass.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "platform/gpu/types.h"

namespace pelm {

struct ClipPlane {
  unsigned char enabled = 0;
  float a = 0, b = 0, c = 0, d = 0;
};

class Camera : public Entity {
 public:
  static constexpr EntityKind kKind = kCameraKind;

  Camera();
  ~Camera() override;

  Matrix4 projection;
  Frustum* frustum = nullptr;
  int fog_mode = 0;
  float fog_near = 1.0f, fog_far = 1000.0f;
  pgpu::D3DCOLOR fog_colour = 0xFF000000;
  // 0 none, 1 perspective, 2 orthographic.
  int projection_mode = 1;
  unsigned char clear_colour_flag = 1, clear_depth_flag = 1;
  float near_range = 1.0f, far_range = 1000.0f;
  pgpu::D3DVIEWPORT9 viewport{};
  float clear_colour[3] = {0, 0, 0};
  Matrix4 view;
  float zoom = 1.0f;
  std::vector<ClipPlane> clip_planes;
  // A camera made before graphics start has no screen to take its viewport and clip planes
  // from: it takes them when it is first used with graphics (TakeGraphics). A viewport the
  // host chose in the meantime stays.
  bool awaiting_graphics = false;
  bool viewport_chosen = false;

  // The whole screen as viewport and the device's clip planes, once, for a camera made before
  // graphics started; nothing otherwise or while graphics are not started.
  void TakeGraphics();

  void UpdateProjection();
  void SetFogColor(float r, float g, float b);
  void ApplyFog();
  void UpdateViewMatrix();
  // Puts the camera on the device for a pass and rebuilds its view and frustum.
  void Update();
  void SetClipPlane(int index, unsigned char enabled, float a, float b, float c, float d);

  bool InView(Camera* camera) override;
};

// The screen point of the last camera projection: x, y in pixels and the depth.
extern Vector3 ProjectedPoint;

}  // namespace pelm
