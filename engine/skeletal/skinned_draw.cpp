// Drawing a skinned mesh by its skinning mode: the device's blending states and palette, the
// bones uploaded to its shader or effect, and each surface drawn as is or skinned in software.
#include "engine/camera.h"
#include "engine/draw_queue.h"
#include "engine/effect.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/mesh.h"
#include "engine/shader_binding.h"
#include "engine/skeletal/skeleton.h"

namespace pelm {

using namespace pgpu;

namespace {

enum : int { kDeviceBlending = 0, kSoftwareSkinning = 1, kShaderSkinning = 2 };

bool DeviceBlends(const Mesh* mesh) {
  return RenderInstance.HardwareVertexProcessing != 0 && mesh->skinning_method == kDeviceBlending;
}

// Before the surfaces: the device's palette in device blending, and in every mode the bones of
// a shader or effect that names an array for them.
void BeginSkinned(Mesh* mesh, const Matrix4& world) {
  Skeleton* skeleton = mesh->skeleton;
  if (DeviceBlends(mesh)) {
    Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_0WEIGHTS);
    Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1);
    skeleton->SetDeviceMatrices();
  }
  if (mesh->BonesArrayName.empty()) return;
  if (mesh->effect != nullptr)
    skeleton->SetEffectBones(mesh->effect, mesh->BonesArrayName, world);
  else if (mesh->vertex_shader != nullptr)
    skeleton->SetShaderBones(mesh->vertex_shader, mesh->BonesArrayName, world);
}

void EndSkinned(const Mesh* mesh) {
  if (!DeviceBlends(mesh)) return;
  Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
}

}  // namespace

void DrawSkinnedSurface(Mesh* mesh, Surface* surface, const Matrix4& world) {
  const Vector3 scale = mesh->TotalScale();
  BindSamplerTextures(mesh, surface);
  if (mesh->skinning_method != kSoftwareSkinning && RenderInstance.HardwareVertexProcessing != 0) {
    // The device or the shader moves the vertices; the buffer keeps the bind pose.
    const bool drawn = mesh->effect != nullptr && ForEachEffectPass(mesh->effect, [&] {
                         RenderInstance.FrameTriangleCount[1] += surface->triangle_count;
                         surface->Draw();
                       });
    if (!drawn) surface->Render(world, scale, mesh->pixel_shader != nullptr, true, false);
    return;
  }
  // Skinned vertices are in world space already.
  const Matrix4 identity = IdentityMatrix();
  Device->SetTransform(D3DTS_WORLD, &identity);
  mesh->skeleton->ApplySkinAndDraw(surface, world, scale, mesh->pixel_shader != nullptr || mesh->effect != nullptr);
}

bool DrawSkinned(Mesh* mesh, const Matrix4& world) {
  if (mesh->skeleton == nullptr || !mesh->skeleton->posed()) return false;
  BeginSkinned(mesh, world);
  // Each pass tests the surfaces against its own camera: with several cameras, the list of the
  // last animation step belongs to the last camera only.
  const Camera* camera = RenderInstance.current_camera;
  const Vector3 scale = mesh->TotalScale();
  for (Surface* s : mesh->surfaces) {
    if (!SurfaceInView(*s, camera, world, scale)) continue;
    if (mesh->order == 0 && s->IsTransparent())
      RenderQueue.QueueSurface(s, mesh);
    else
      DrawSkinnedSurface(mesh, s, world);
  }
  EndSkinned(mesh);
  return true;
}

void DrawQueuedSkinned(Mesh* mesh, Surface* surface, const Matrix4& world) {
  BeginSkinned(mesh, world);
  DrawSkinnedSurface(mesh, surface, world);
  EndSkinned(mesh);
}

}  // namespace pelm
