// The frame: animation and collisions, the scene's passes, and the flip.
#include "engine/context.h"
#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/model_builder.h"
#include "engine/render.h"
#include "engine/skeletal/skeleton.h"
#include "engine/soundmanager.h"
#include "engine/world_steps.h"
#include "platform/gpukit/math.h"
#include "pelm3d.h"

using namespace pelm;
using namespace pgpu;

namespace {

bool Active(const Camera* camera) { return camera->visible && camera->projection_mode > 0; }

void RunPass() {
  RenderInstance.BeginFrame(PostProcessingEnabled != 0);
  SkinAheadOfPass();
  // Each step of the fetch chain runs a few entities after the one before it.
  constexpr std::size_t kAhead[5] = {16, 12, 8, 4, 2};
  for (std::size_t i = 0; i < EntityList.Size(); ++i) {
    for (int step = 0; step < 5; ++step)
      if (i + kAhead[step] < EntityList.Size()) PrefetchForDraw(EntityList[i + kAhead[step]], step);
    EntityList[i]->Draw();
  }
  if (PostProcessingEnabled) RenderInstance.ApplyPostEffects();
  RenderInstance.EndFrame();
  EndSkinAhead();
}

}  // namespace

extern "C" {

// Models loaded on other threads join the scene at the first of these three calls.
PELM_API void pUpdateWorld(float speed) {
  JoinLoadedModels();
  for (Camera* camera : CameraList) {
    if (!Active(camera)) continue;
    RenderInstance.current_camera = camera;
    camera->Update();
    for (Mesh* mesh : AnimatedMeshList) AnimateMesh(mesh, speed);
  }
  UpdateCollisions();
}

PELM_API void pRenderWorld(float) {
  NeedGraphics();
  JoinLoadedModels();
  if (ListenerEntity != nullptr) {
    // Where the listener stands and which way it faces, so that turning it moves sounds
    // between the speakers.
    const Vector3 p = ListenerEntity->WorldPosition(true);
    const Matrix4 turn = ListenerEntity->WorldRotation(true).ToMatrix();
    Vector3 front(0, 0, 1), top(0, 1, 0);
    pgpukit::Vec3TransformNormal(&front, &front, &turn);
    pgpukit::Vec3TransformNormal(&top, &top, &turn);
    ListenerParameters[0] = {p.x, p.y, p.z};
    ListenerParameters[1] = {front.x, front.y, front.z};
    ListenerParameters[2] = {top.x, top.y, top.z};
    paudio::Listener_SetParameters(&ListenerParameters[0], &ListenerParameters[1], &ListenerParameters[2], nullptr);
  }
  WorldRenderedFlag = 1;
  for (std::size_t i = 0; i < LightList.Size(); ++i) LightList[i]->Update();
  if (!CameraList.Empty()) {
    for (Camera* camera : CameraList) {
      if (!Active(camera)) continue;
      RenderInstance.current_camera = camera;
      RunPass();
      RenderInstance.PassClearFlags[0] = RenderInstance.PassClearFlags[1] = 1;
    }
  } else {
    float saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = RenderInstance.clear_components[i];
    RenderInstance.SetClsColor(saved[0], saved[1], saved[2], 255);
    RenderInstance.current_camera = nullptr;
    RunPass();
    RenderInstance.RestoreClsColor(saved);
    RenderInstance.PassClearFlags[0] = RenderInstance.PassClearFlags[1] = 1;
  }
}

PELM_API int pFlip(void) {
  NeedGraphics();
  JoinLoadedModels();
  if (WorldRenderedFlag == 0) RenderInstance.BeginFrame(false);
  D3DVIEWPORT9 full{0, 0, static_cast<DWORD>(RenderInstance.width),
                    static_cast<DWORD>(RenderInstance.height), 0.0f, 1.0f};
  pelm::Device->SetViewport(&full);
  if (WorldRenderedFlag == 0) RenderInstance.EndFrame();
  int triangles = RenderInstance.Flip();
  WorldRenderedFlag = 0;
  return triangles;
}

PELM_API int pTrisRendered(void) { return RenderInstance.FrameTriangleCount[0]; }

PELM_API int pGetFPS(void) { return RenderInstance.frames_per_second; }

}  // extern "C"
