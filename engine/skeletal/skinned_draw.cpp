// Drawing a skinned mesh by its skinning mode: the device's blending states and palette, the
// bones uploaded to its shader or effect, and each surface drawn as is or skinned in software.
#include <algorithm>
#include <vector>

#include "engine/camera.h"
#include "engine/draw_queue.h"
#include "engine/effect.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/shader_binding.h"
#include "engine/skeletal/skeleton.h"
#include "engine/skeletal/skin_workers.h"
#include "engine/surface.h"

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

// ---- Skinning ahead of a pass ---------------------------------------------------------------

namespace {

// Below this many vertices in a pass the draws skin their surfaces themselves: waking the
// workers would cost more than it saves.
constexpr int kSkinAheadVertices = 16384;
// Vertices one task skins: surfaces of any size spread evenly over the threads.
constexpr int kVerticesPerTask = 2048;

struct AheadSurface {
  Surface* surface;
  const Skeleton* skeleton;
};

struct AheadTask {
  const Vertex* from;
  Vertex* to;
  int count;
  const Skeleton* skeleton;
};

struct Ahead {
  std::vector<AheadSurface> seen;    // every surface of an animated skinned mesh
  std::vector<AheadSurface> chosen;  // those this pass skins in software
  std::vector<AheadTask> tasks;
  std::vector<Surface*> locked;  // skinned ahead, their vertex buffers still locked
};

Ahead& TheAhead() {
  static Ahead* ahead = new Ahead;
  return *ahead;
}

void RunTask(void* context, std::size_t i) {
  const AheadTask& t = static_cast<const AheadTask*>(context)[i];
  SkinVertices(t.from, t.to, t.count, t.skeleton->Palette());
}

bool ByBuffer(const AheadSurface& a, const AheadSurface& b) {
  return std::less<const void*>()(a.surface->vertex_buffer, b.surface->vertex_buffer);
}

}  // namespace

void SkinAheadOfPass() {
  Ahead& a = TheAhead();
  a.seen.clear();
  a.chosen.clear();
  const Camera* camera = RenderInstance.current_camera;
  std::size_t vertices = 0;
  // Only an animated mesh is ever posed, and each of them is in the entity list as well: the
  // scene's other entities are not visited.
  for (Mesh* mesh : AnimatedMeshList) {
    if (mesh->kind != kMeshKind || mesh->skeleton == nullptr) continue;
    for (Surface* s : mesh->surfaces)
      if (s->vertex_buffer != nullptr) a.seen.push_back({s, mesh->skeleton});
    // What Mesh::Draw and DrawSkinned decide for the entity list's own draws; meshes of the
    // order lists are drawn outside it and skin as they draw.
    if (mesh->order != 0 || !mesh->visible || mesh->MeshHasGeometry == 0 || !mesh->skeleton->posed()) continue;
    if (mesh->skinning_method != kSoftwareSkinning && RenderInstance.HardwareVertexProcessing != 0) continue;
    const Matrix4& world = mesh->GetWorldMatrix();
    const Vector3 scale = mesh->TotalScale();
    for (Surface* s : mesh->surfaces) {
      if (s->vertex_buffer == nullptr || s->vertex_count <= 0 || !SurfaceInView(*s, camera, world, scale)) continue;
      a.chosen.push_back({s, mesh->skeleton});
      vertices += static_cast<std::size_t>(s->vertex_count);
    }
  }
  if (vertices < static_cast<std::size_t>(kSkinAheadVertices) || a.chosen.size() < 2 || SkinThreadCount() < 2) return;
  // A vertex buffer that two skinned surfaces share (instances of one mesh) is written by each
  // draw in turn: those draws skin for themselves.
  std::sort(a.seen.begin(), a.seen.end(), ByBuffer);
  auto shared = [&](const Surface* s) {
    auto [first, last] =
        std::equal_range(a.seen.begin(), a.seen.end(), AheadSurface{const_cast<Surface*>(s), nullptr}, ByBuffer);
    return last - first > 1;
  };
  a.tasks.clear();
  for (const AheadSurface& c : a.chosen) {
    Surface* s = c.surface;
    if (shared(s)) continue;
    int count = 0;
    const Vertex* from = s->LockBindPose(&count);
    Vertex* to = s->LockVB();
    count = std::min(count, s->vertex_count);
    for (int first = 0; first < count; first += kVerticesPerTask)
      a.tasks.push_back({from + first, to + first, std::min(kVerticesPerTask, count - first), c.skeleton});
    a.locked.push_back(s);
  }
  RunSkinTasks(a.tasks.size(), RunTask, a.tasks.data());
  for (Surface* s : a.locked) {
    s->UnlockBindPose();
    s->skinned_ahead = true;
  }
}

void EndSkinAhead() {
  Ahead& a = TheAhead();
  // A surface no draw took is given back as skinned.
  for (Surface* s : a.locked)
    if (s->skinned_ahead) {
      s->skinned_ahead = false;
      s->UnlockVB();
    }
  a.locked.clear();
}

}  // namespace pelm
