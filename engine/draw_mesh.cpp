// The mesh draw of a pass: world transform, draw-order gate, distance fade, and each surface
// drawn at once or queued as transparent.
#include <cmath>

#include "engine/camera.h"
#include "engine/draw_queue.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/shader_binding.h"
#include "engine/skeletal/skeleton.h"

namespace pelm {

using namespace pgpu;

float FadeAlpha(float distance, float near_distance, float far_distance) {
  if (distance < near_distance) return 1.0f;
  if (distance > far_distance) return 0.0f;
  // With the two distances equal the ramp has no width: at that distance the entity is whole.
  if (!(far_distance > near_distance)) return 1.0f;
  return 1.0f - (distance - near_distance) / (far_distance - near_distance);
}

namespace {

// Lines of a record from its start (a mesh's draw reads fields up to its surface list and
// skeleton; a surface's, its material, bounds, layers and buffers).
template <std::size_t kBytes>
void PrefetchRecord(const void* p) {
  for (std::size_t at = 0; at < kBytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}

}  // namespace

void PrefetchForDraw(const Entity* e, int step) {
  if (step == 0) {
    PrefetchRecord<sizeof(Mesh) < 576 ? sizeof(Mesh) : 576>(e);
    return;
  }
  if (e->kind != kMeshKind) return;
  const auto* mesh = static_cast<const Mesh*>(e);
  const std::vector<Surface*>& list = mesh->surfaces;
  if (step == 1) {
    __builtin_prefetch(&mesh->skeleton);  // past the record's first lines
    if (!list.empty()) __builtin_prefetch(list.data());
    return;
  }
  for (std::size_t i = 0; i < list.size() && i < 2; ++i) {
    const Surface* s = list[i];
    if (step == 2) {
      PrefetchRecord<sizeof(Surface)>(s);
    } else if (step == 3) {
      if (s->vertex_buffer) PrefetchRecord<128>(s->vertex_buffer);
      if (s->index_buffer) PrefetchRecord<192>(s->index_buffer);  // its format and largest index
    } else {
      if (s->vertex_buffer) s->vertex_buffer->PrefetchContents();
      if (s->index_buffer) s->index_buffer->PrefetchContents();
    }
  }
}

void Mesh::Draw() {
  LastMove = Vector3(0, 0, 0);
  const Matrix4& world = GetWorldMatrix();
  if (order != 0 && RenderInstance.drawing_order_lists == 0) return;
  Camera* camera = RenderInstance.current_camera;
  if (auto_fade && RenderInstance.drawing_queue == 0 && camera != nullptr) {
    Vector3 d = WorldPosition(true).Sub(camera->WorldPosition(true));
    SetSurfacesAlpha(FadeAlpha(d.Length(), fade_near, fade_far));
  }
  if (!visible || MeshHasGeometry == 0) return;
  Device->SetTransform(D3DTS_WORLD, &world);
  const bool shaded = vertex_shader != nullptr || pixel_shader != nullptr || effect != nullptr;
  if (shaded) ApplyShaderBindings(this);
  // A skinned mesh draws the surfaces its animation step listed, through its skeleton.
  if (skeleton == nullptr || !DrawSkinned(this, world)) {
    const Vector3 total_scale = TotalScale();
    for (Surface* s : surfaces) {
      if (order == 0 && s->IsTransparent())
        RenderQueue.QueueSurface(s, this);
      else
        DrawSurface(s, world, total_scale);
    }
  }
  if (shaded) {
    Device->SetVertexShader(nullptr);
    Device->SetPixelShader(nullptr);
  }
}

}  // namespace pelm
