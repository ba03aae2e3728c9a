// Cameras.
#include "engine/context.h"
#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "pelm3d.h"
#include "platform/gpu/device.h"
#include "platform/gpukit/math.h"

using namespace pelm;
using namespace pgpu;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNoCamera = "Camera does not exists!";
constexpr const char* kNotCamera = "Entity is not camera!";

// Some camera setters report their function without the "()" the others have.
[[noreturn]] void FailBare(const char* function, const char* message, const std::source_location& at) {
  ReportError(message, function, at.file_name(), static_cast<int>(at.line()));
}

Camera* NeedCameraBare(PHandle handle, const char* function,
                       const std::source_location& at = std::source_location::current()) {
  Entity* e = Resolve<Entity>(handle);
  if (e == nullptr) FailBare(function, kNoEntity, at);
  if (e->kind != kCameraKind) FailBare(function, kNotCamera, at);
  return static_cast<Camera*>(e);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateCamera(PHandle parent) {
  auto* camera = new Camera();
  CameraList.Add(camera);
  camera->SetParent(Optional<Entity>(parent));
  return HandleOf(camera);
}

PELM_API void pCameraZoom(PHandle camera, float zoom) {
  Camera* c = Need<Camera>(camera, kNoCamera, kNotCamera);
  c->zoom = zoom;
  c->UpdateProjection();
}

PELM_API void pCameraRange(PHandle camera, float near_range, float far_range) {
  Camera* c = Need<Camera>(camera, kNoEntity, kNotCamera);
  c->near_range = near_range;
  c->far_range = far_range;
  c->UpdateProjection();
}

PELM_API void pCameraViewport(PHandle camera, int x, int y, int width, int height) {
  Camera* c = Need<Camera>(camera, kNoEntity, kNotCamera);
  c->TakeGraphics();
  c->viewport_chosen = true;
  c->viewport.X = static_cast<DWORD>(x);
  c->viewport.Y = static_cast<DWORD>(y);
  c->viewport.Width = static_cast<DWORD>(width);
  c->viewport.Height = static_cast<DWORD>(height);
  c->UpdateProjection();
}

PELM_API void pCameraProjMode(PHandle camera, int mode) {
  mode = Clamp(mode, 0, 2);
  Camera* c = NeedCameraBare(camera, "pCameraProjMode");
  c->projection_mode = mode;
  c->UpdateProjection();
  c->visible = mode != 0;
}

PELM_API void pCameraClsMode(PHandle camera, int colour, int depth) {
  colour = Flag(colour);
  depth = Flag(depth);
  Camera* c = NeedCameraBare(camera, "pCameraClsMode");
  c->clear_colour_flag = colour != 0;
  c->clear_depth_flag = depth != 0;
}

PELM_API void pCameraClsColor(PHandle camera, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  Camera* c = NeedCameraBare(camera, "pCameraClsColor");
  c->clear_colour[0] = r;
  c->clear_colour[1] = g;
  c->clear_colour[2] = b;
}

PELM_API void pCameraFogMode(PHandle camera, int mode) {
  mode = Clamp(mode, 0, 1);
  NeedCameraBare(camera, "pCameraFogMode")->fog_mode = mode;
}

PELM_API void pCameraFogRange(PHandle camera, float near_range, float far_range) {
  Camera* c = NeedCameraBare(camera, "pCameraFogRange");
  c->fog_near = near_range;
  c->fog_far = far_range;
}

PELM_API void pCameraFogColor(PHandle camera, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  NeedCameraBare(camera, "pCameraFogColor")->SetFogColor(r, g, b);
}

PELM_API void pCameraClipPlane(PHandle camera, int index, int enabled, float a, float b, float c,
                               float d) {
  Camera* cam = Need<Camera>(camera, kNoCamera, kNotCamera);
  cam->TakeGraphics();
  cam->SetClipPlane(index, enabled != 0, a, b, c, d);
}

PELM_API int pMaxClipPlanes(void) {
  NeedGraphics();
  D3DCAPS9 caps{};
  pelm::Device->GetDeviceCaps(&caps);
  return static_cast<int>(caps.MaxUserClipPlanes);
}

PELM_API void pCameraProject(PHandle camera, float x, float y, float z) {
  Camera* c = Need<Camera>(camera, kNoEntity, kNotCamera);
  c->TakeGraphics();
  Matrix4 world;
  pgpukit::MatrixIdentity(&world);
  Vector3 point(x, y, z);
  pgpukit::Vec3Project(&ProjectedPoint, &point, &c->viewport, &c->projection, &c->view, &world);
}

PELM_API float pProjectedX(void) { return ProjectedPoint.x; }
PELM_API float pProjectedY(void) { return ProjectedPoint.y; }
PELM_API float pProjectedZ(void) { return ProjectedPoint.z; }

PELM_API int pEntityInView(PHandle entity, PHandle camera) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Camera* c = Need<Camera>(camera, kNoCamera, kNotCamera);
  return e->InView(c) ? 1 : 0;
}

}  // extern "C"
