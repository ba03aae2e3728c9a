// The draw-order lists and the transparent queue of the Render object.
#include <cmath>
#include <limits>

#include "engine/draw_queue.h"

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/pshader.h"
#include "engine/render.h"
#include "engine/shader_binding.h"
#include "engine/skeletal/skeleton.h"

namespace pelm {

using namespace pgpu;

namespace {

void EraseFirst(std::vector<OrderEntry>& list, const Entity* entity, bool* erased) {
  if (*erased) return;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->entity == entity) {
      list.erase(it);
      *erased = true;
      return;
    }
}

// A key that is not a number sorts as the nearest, so the ordering stays total.
float SortKey(float key) { return std::isnan(key) ? -std::numeric_limits<float>::infinity() : key; }

}  // namespace

TransparentQueue RenderQueue;

void Render::SetEntityOrder(Entity* entity, int order) {
  bool erased = false;
  EraseFirst(PreDrawList, entity, &erased);
  EraseFirst(PostDrawList, entity, &erased);
  if (order == 0) return;
  std::vector<OrderEntry>& list = order > 0 ? PreDrawList : PostDrawList;
  list.push_back({order, entity});
  for (std::size_t i = list.size() - 1; i > 0; --i) {
    const int ahead = list[i - 1].order;
    if (order > 0 ? ahead >= order : ahead <= order) break;
    std::swap(list[i], list[i - 1]);
  }
}

void Render::ForgetEntity(Entity* entity) {
  for (std::vector<OrderEntry>* list : {&PreDrawList, &PostDrawList})
    std::erase_if(*list, [entity](const OrderEntry& e) { return e.entity == entity; });
  RenderQueue.Forget(entity);
}

void Render::FlushTransparentQueue() { RenderQueue.Flush(); }

void TransparentQueue::Forget(const Entity* entity) {
  for (std::size_t i = 0; i < used; ++i)
    if (items[i].state.entity == entity) items[i].state.surface = nullptr;
}

void Render::DrawOrderList(const std::vector<OrderEntry>& list) {
  // An empty list leaves only its end state: the depth test on.
  if (list.empty()) {
    Device->SetRenderState(D3DRS_ZENABLE, 1);
    return;
  }
  drawing_order_lists = 1;
  Device->SetRenderState(D3DRS_ZENABLE, 0);
  for (std::size_t i = 0; i < list.size(); ++i) list[i].entity->Draw();
  Device->SetRenderState(D3DRS_ZENABLE, 1);
  drawing_order_lists = 0;
}

void TransparentQueue::QueueSurface(Surface* surface, Entity* entity, const Matrix4* world) {
  Camera* current_camera = RenderInstance.current_camera;
  if (current_camera == nullptr) return;
  Vector3 c = Vector3::Lerp(surface->BoxMin(), surface->BoxMax(), 0.5f);
  pgpukit::Vec3TransformCoord(&c, &c, world != nullptr ? world : &entity->GetWorldMatrix());
  Vector3 d = c.Sub(current_camera->WorldPosition(true));
  const float key = d.x * d.x + d.y * d.y + d.z * d.z;

  if (used == items.size()) items.emplace_back();
  if (used == keys.size()) keys.emplace_back();
  RenderQueueItem& item = items[used];
  item.key = key;
  RenderItemState& state = item.state;
  state.entity = entity;
  state.surface = surface;
  state.vertex_binding = state.pixel_binding = state.effect_binding = nullptr;
  state.skeleton = nullptr;
  state.skinning_method = 1;
  state.own_world = world != nullptr;
  if (world != nullptr) state.world = *world;
  if (entity->kind == kMeshKind) {
    Mesh* mesh = static_cast<Mesh*>(entity);
    state.vertex_binding = &mesh->vertex_binding;
    state.pixel_binding = &mesh->pixel_binding;
    state.effect_binding = &mesh->effect_binding;
    state.skeleton = mesh->skeleton;
    state.sampler_names = mesh->sampler_names;  // assignment reuses the slots' text storage
    state.bones_array_name = mesh->BonesArrayName;
    state.skinning_method = mesh->skinning_method;
  } else {
    // Terrains and 3D sprites draw queued surfaces with their own programs and names.
    state.vertex_binding = entity->Binding(BindingSort::kVertex);
    state.pixel_binding = entity->Binding(BindingSort::kPixel);
    if (const std::array<std::string, 8>* names = entity->SamplerNames())
      state.sampler_names = *names;
    else
      for (std::string& name : state.sampler_names) name.clear();
    state.bones_array_name.clear();
  }
  keys[used] = {key, static_cast<int>(used)};
  ++used;
}

void TransparentQueue::SortByDepth(std::ptrdiff_t first, std::ptrdiff_t last) {
  // Quicksort, largest key first: recurse into the left part, loop on the right.
  while (first < last) {
    const float pivot = SortKey(keys[static_cast<std::size_t>((first + last) / 2)].key);
    std::ptrdiff_t i = first, j = last;
    while (i <= j) {
      while (SortKey(keys[static_cast<std::size_t>(i)].key) > pivot) ++i;
      while (SortKey(keys[static_cast<std::size_t>(j)].key) < pivot) --j;
      if (i <= j) {
        std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    }
    if (first < j) SortByDepth(first, j);
    first = i;
  }
}

namespace {

// A queued surface of a terrain (or any kind without effects): its vertex and pixel programs,
// the surface's layers through its sampler names into the pixel shader, and the surface draw.
void DrawWithOwnPrograms(const RenderItemState& item, const Matrix4& world) {
  ShaderBinding* vertex = item.vertex_binding;
  ShaderBinding* pixel = item.pixel_binding;
  const bool vertex_shaded = vertex != nullptr && vertex->vertex_shader != nullptr;
  const bool pixel_shaded = pixel != nullptr && pixel->pixel_shader != nullptr;
  if (vertex_shaded) vertex->Apply();
  if (pixel_shaded) {
    pixel->Apply();
    for (std::size_t i = 0; i < item.sampler_names.size(); ++i) {
      const std::string& name = item.sampler_names[i];
      if (name.empty()) continue;
      const TextureLayer& layer = item.surface->layers[i];
      pixel->pixel_shader->SetSamplerTexture(name.c_str(), layer.texture, layer.frame);
    }
  }
  item.surface->Render(world, item.entity->TotalScale(), pixel_shaded, false, false);
  if (vertex_shaded || pixel_shaded) {
    Device->SetVertexShader(nullptr);
    Device->SetPixelShader(nullptr);
  }
}

}  // namespace

void TransparentQueue::Flush() {
  Render& render = RenderInstance;
  const std::size_t count = used;
  if (count > 1) SortByDepth(0, static_cast<std::ptrdiff_t>(count) - 1);
  render.drawing_queue = 1;
  for (std::size_t k = 0; k < count; ++k) {
    const RenderItemState& item = items[static_cast<std::size_t>(keys[k].index)].state;
    if (item.surface == nullptr) continue;
    Entity* e = item.entity;
    const Matrix4& world = item.own_world ? item.world : e->GetWorldMatrix();
    Device->SetTransform(D3DTS_WORLD, &world);
    if (e->kind == kSpriteKind) {
      Vector3 scale;
      scale.Set(e->scale.x * e->anim_scale.x, e->scale.y * e->anim_scale.y, e->scale.z * e->anim_scale.z);
      item.surface->Render(world, scale, false, false, false);
      continue;
    }
    if (e->kind == kMeshKind) {
      Mesh* mesh = static_cast<Mesh*>(e);
      const bool shaded = mesh->vertex_shader != nullptr || mesh->pixel_shader != nullptr || mesh->effect != nullptr;
      if (shaded) ApplyShaderBindings(mesh);
      if (mesh->skeleton != nullptr && mesh->skeleton->posed())
        DrawQueuedSkinned(mesh, item.surface, world);
      else
        mesh->DrawSurface(item.surface, world, e->TotalScale());
      if (shaded) {
        Device->SetVertexShader(nullptr);
        Device->SetPixelShader(nullptr);
      }
      continue;
    }
    DrawWithOwnPrograms(item, world);
  }
  render.drawing_queue = 0;
  used = 0;
}

}  // namespace pelm
