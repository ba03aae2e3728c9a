#include "engine/mesh.h"

#include <algorithm>

#include "engine/brush.h"
#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/selfanimator.h"
#include "engine/skeletal/skeleton.h"
#include "platform/gpukit/math.h"

namespace pelm {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

void CollectForMerge(Entity* source, std::vector<Surface*>* out) {
  if (std::vector<Surface*>* list = source->Surfaces()) out->insert(out->end(), list->begin(), list->end());
  for (Entity* child : source->children)
    if ((child->kind == kMeshKind && child->standalone == 0) || child->kind == kTerrainKind ||
        child->kind == kSpriteKind)
      CollectForMerge(child, out);
}

// The copy of an inner node is an inner node of the copied model too, with the same name, so
// that the walks over a model's parts (copies, scaling, painting, shaders, flat arrays) and
// the search by name find it in the copy as in the original.
void CopyInnerNode(const Mesh& node, Mesh* copy) {
  copy->standalone = node.standalone;
  copy->name = node.name;
  copy->visible = node.visible;
}

}  // namespace

bool BoxInView(const Surface& s, Camera* camera, const Matrix4& world, const Vector3& scale) {
  const float k = LargestScale(scale);
  Vector3 c;
  pgpukit::Vec3TransformCoord(&c, &s.Centre(), &world);
  if (!camera->frustum->ContainsSphere(c.x, c.y, c.z, s.Radius() * k)) return false;
  // The box turned by `world` is tested by the box around all eight of its corners: the two
  // corners min and max alone no longer bound a turned box.
  Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (int i = 0; i < 8; ++i) {
    Vector3 corner((i & 1) ? s.BoxMax().x : s.BoxMin().x, (i & 2) ? s.BoxMax().y : s.BoxMin().y,
                   (i & 4) ? s.BoxMax().z : s.BoxMin().z);
    pgpukit::Vec3TransformCoord(&corner, &corner, &world);
    lo = Vector3(std::min(lo.x, corner.x), std::min(lo.y, corner.y), std::min(lo.z, corner.z));
    hi = Vector3(std::max(hi.x, corner.x), std::max(hi.y, corner.y), std::max(hi.z, corner.z));
  }
  return camera->frustum->ContainsBox(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
}

bool SurfacesInView(const std::vector<Surface*>& list, Camera* camera, const Matrix4& world, const Vector3& scale) {
  for (const Surface* surface : list)
    if (BoxInView(*surface, camera, world, scale)) return true;
  return false;
}

Surface* GetSurface(Entity* entity, int index) {
  std::vector<Surface*>* list = entity != nullptr ? entity->Surfaces() : nullptr;
  if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) return nullptr;
  return (*list)[static_cast<std::size_t>(index)];
}

Mesh* DX9_CreatePivot() {
  Mesh* mesh = new Mesh();
  EntityList.Add(mesh);
  return mesh;
}

void ListIfAnimated(Mesh* mesh) {
  if (mesh->controller != nullptr || mesh->self_animator != nullptr) AnimatedMeshList.Add(mesh);
}

Entity* Mesh::Copy(bool deep) {
  Mesh* mesh = new Mesh();
  if (deep)
    CopyDeep(mesh);
  else
    CopyInstance(mesh);
  EntityList.Add(mesh);
  ListIfAnimated(mesh);
  return mesh;
}

ShaderBinding* Mesh::Binding(BindingSort sort) {
  switch (sort) {
    case BindingSort::kVertex: return &vertex_binding;
    case BindingSort::kPixel: return &pixel_binding;
    case BindingSort::kEffect: return &effect_binding;
  }
  return nullptr;
}

void Mesh::SetSamplerName(int slot, const char* sampler) { sampler_names[static_cast<std::size_t>(slot)] = sampler; }

void SetAutoFade(Entity* entity, float near_distance, float far_distance) {
  entity->fade_near = near_distance;
  entity->fade_far = far_distance;
  entity->auto_fade = 1;
  if (entity->kind == kMeshKind)
    static_cast<Mesh*>(entity)->ForEachInnerChild([&](Mesh* child) { SetAutoFade(child, near_distance, far_distance); });
}

Mesh::Mesh() { kind = kMeshKind; }

Mesh::~Mesh() {
  Destroy();
  if (instance_source != nullptr) {
    auto& list = instance_source->instances;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  for (Mesh* instance : instances) instance->instance_source = nullptr;
}

void Mesh::Destroy() {
  for (Surface* s : surfaces) delete s;
  surfaces.clear();
  visible_surfaces.clear();
  delete controller;
  controller = nullptr;
  delete self_animator;
  self_animator = nullptr;
  delete skeleton;
  skeleton = nullptr;
}

void Mesh::CopyAnimation(Mesh* target) const {
  target->skeleton = skeleton != nullptr ? skeleton->Clone() : nullptr;
  target->controller = controller != nullptr ? controller->Clone(target->skeleton) : nullptr;
  target->self_animator = self_animator != nullptr ? self_animator->Clone(target) : nullptr;
}

Surface* Mesh::CreateSurface(Brush* brush) {
  Surface* s = new Surface(brush);
  surfaces.push_back(s);
  return s;
}

Surface* Mesh::FindSurface(const Brush* brush) const {
  for (Surface* s : surfaces)
    if (s->brush == brush) return s;
  return nullptr;
}

void Mesh::AddMesh(Entity* source) {
  // Fixed before any is appended, so merging a mesh into itself or into one of its own
  // children ends.
  std::vector<Surface*> sources;
  CollectForMerge(source, &sources);
  for (Surface* s : sources) surfaces.push_back(s->Clone(true));
}

void Mesh::CopyDeep(Mesh* target) {
  for (Surface* s : surfaces) target->surfaces.push_back(s->Clone(true));
  target->sampler_names = sampler_names;
  target->pixel_shader = pixel_shader;
  target->vertex_shader = vertex_shader;
  CopyAnimation(target);
  target->MeshHasGeometry = MeshHasGeometry;
  target->last_animation_update = last_animation_update;
  target->order = order;
  RenderInstance.SetEntityOrder(target, order);
  target->skinning_method = skinning_method;
  target->SetAnimScale(anim_scale.x, anim_scale.y, anim_scale.z);
  target->MarkDirty();
  target->dirty = 1;
  ForEachInnerChild([&](Mesh* child) {
    Mesh* copy = DX9_CreatePivot();
    child->CopyDeep(copy);
    // An inner child sits where its model placed it: its copy keeps that local transform.
    copy->position = child->position;
    copy->rotation = child->rotation;
    copy->scale = child->scale;
    CopyInnerNode(*child, copy);
    ListIfAnimated(copy);
    copy->SetParent(target);
  });
}

void Mesh::CopyInstance(Mesh* target) {
  instances.push_back(target);
  target->instance_source = this;
  for (Surface* s : surfaces) target->surfaces.push_back(s->Clone(false));
  target->sampler_names = sampler_names;
  target->pixel_shader = pixel_shader;
  target->vertex_shader = vertex_shader;
  target->position = position;
  target->rotation = rotation;
  target->scale = scale;
  CopyAnimation(target);
  target->MeshHasGeometry = MeshHasGeometry;
  target->last_animation_update = last_animation_update;
  target->order = order;
  RenderInstance.SetEntityOrder(target, order);
  target->skinning_method = skinning_method;
  target->SetAnimScale(anim_scale.x, anim_scale.y, anim_scale.z);
  target->MarkDirty();
  ForEachInnerChild([&](Mesh* child) {
    Mesh* copy = DX9_CreatePivot();
    child->CopyInstance(copy);
    CopyInnerNode(*child, copy);
    ListIfAnimated(copy);
    copy->SetParent(target);
  });
}

void Mesh::UpdateNormals() {
  for (Surface* s : surfaces) s->UpdateNormals(true);
  ForEachInnerChild([](Mesh* child) { child->UpdateNormals(); });
}

void Mesh::FlipTriangles() {
  for (Surface* s : surfaces) s->FlipTriangles();
  ForEachInnerChild([](Mesh* child) { child->FlipTriangles(); });
}

void BakeSurfaces(const std::vector<Surface*>& list, const Matrix4& m, bool normals) {
  for (Surface* s : list) {
    if (s->vertex_buffer == nullptr) continue;
    Vertex* v = s->LockVB();
    for (int i = 0; i < s->vertex_count; ++i) {
      Vector3 p(v[i].x, v[i].y, v[i].z);
      pgpukit::Vec3TransformCoord(&p, &p, &m);
      v[i].x = p.x, v[i].y = p.y, v[i].z = p.z;
      if (normals) {
        Vector3 n(v[i].nx, v[i].ny, v[i].nz);
        pgpukit::Vec3TransformCoord(&n, &n, &m);
        v[i].nx = n.x, v[i].ny = n.y, v[i].nz = n.z;
      }
    }
    s->UnlockVB();
    s->UpdateBounds();
  }
}

void Mesh::BakeTransform(const Matrix4& m, bool normals) {
  BakeSurfaces(surfaces, m, normals);
  ForEachInnerChild([&](Mesh* child) { child->BakeTransform(m, normals); });
}

void Mesh::Scale(float x, float y, float z) {
  Matrix4 m;
  pgpukit::MatrixScaling(&m, x, y, z);
  BakeTransform(m, false);
}

void Mesh::Position(float x, float y, float z) {
  Matrix4 m;
  pgpukit::MatrixTranslation(&m, x, y, z);
  BakeTransform(m, false);
}

void Mesh::Rotate(float pitch, float yaw, float roll) {
  Matrix4 m;
  pgpukit::MatrixRotationYawPitchRoll(&m, yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                      roll * kDegreesToRadians);
  BakeTransform(m, true);
}

float SurfacesExtent(const std::vector<Surface*>& list, int axis) {
  bool first = true;
  float lo = 0, hi = 0;
  for (const Surface* s : list) {
    const float a = (&s->BoxMin().x)[axis], b = (&s->BoxMax().x)[axis];
    if (first || b > hi) hi = b;
    if (first || a < lo) lo = a;
    first = false;
  }
  return hi - lo;
}

float Mesh::Width() { return SurfacesExtent(surfaces, 0); }
float Mesh::Height() { return SurfacesExtent(surfaces, 1); }
float Mesh::Depth() { return SurfacesExtent(surfaces, 2); }

void Mesh::SetNeedUpdateBoundingSphere(unsigned char flag) {
  for (Surface* s : surfaces) s->need_update_bounding_sphere = flag;
  ForEachInnerChild([&](Mesh* child) { child->SetNeedUpdateBoundingSphere(flag); });
}

void Mesh::SetSurfacesColor(float r, float g, float b) {
  for (Surface* s : surfaces) {
    s->material.Diffuse.r = s->material.Ambient.r = r;
    s->material.Diffuse.g = s->material.Ambient.g = g;
    s->material.Diffuse.b = s->material.Ambient.b = b;
  }
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesColor(r, g, b); });
}

void Mesh::SetSurfacesAmbientColor(float r, float g, float b) {
  for (Surface* s : surfaces) s->material.Ambient = {r, g, b, s->material.Ambient.a};
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesAmbientColor(r, g, b); });
}

void Mesh::SetSurfacesEmissiveColor(float r, float g, float b) {
  for (Surface* s : surfaces) s->material.Emissive = {r, g, b, s->material.Emissive.a};
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesEmissiveColor(r, g, b); });
}

void Mesh::SetSurfacesSpecularColor(float r, float g, float b) {
  for (Surface* s : surfaces) s->material.Specular = {r, g, b, s->material.Specular.a};
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesSpecularColor(r, g, b); });
}

void Mesh::SetSurfacesAlpha(float alpha) {
  for (Surface* s : surfaces) s->material.Diffuse.a = alpha;
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesAlpha(alpha); });
}

void Mesh::SetSurfacesShininess(float shininess) {
  for (Surface* s : surfaces) s->material.Specular.r = s->material.Specular.g = s->material.Specular.b = shininess;
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesShininess(shininess); });
}

void Mesh::SetSurfacesTexture(int index, Texture* texture, int frame) {
  for (Surface* s : surfaces) s->layers[static_cast<std::size_t>(index)] = TextureLayer{frame, texture};
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesTexture(index, texture, frame); });
}

void Mesh::SetSurfacesBlend(int blend) {
  for (Surface* s : surfaces) s->blend = blend;
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesBlend(blend); });
}

void Mesh::SetSurfacesFX(int fx) {
  for (Surface* s : surfaces) s->fx = fx;
  ForEachInnerChild([&](Mesh* child) { child->SetSurfacesFX(fx); });
}

const Surface* Mesh::FirstSurface() const {
  if (MeshHasGeometry == 0 || surfaces.empty()) return nullptr;
  return surfaces.front();
}

void Mesh::DrawSurface(Surface* surface, const Matrix4& world, const Vector3& total_scale) {
  BindSamplerTextures(this, surface);
  if (effect != nullptr && DrawWithEffect(this, surface, world)) return;
  surface->Render(world, total_scale, pixel_shader != nullptr, false, false);
}

bool Mesh::InView(Camera* camera) {
  if (MeshHasGeometry == 0) return false;
  const Matrix4& world = GetWorldMatrix();
  Vector3 s;
  s.Set(scale.x * anim_scale.x, scale.y * anim_scale.y, scale.z * anim_scale.z);
  if (SurfacesInView(surfaces, camera, world, s)) return true;
  bool seen = false;
  ForEachInnerChild([&](Mesh* child) { seen = seen || child->InView(camera); });
  return seen;
}

}  // namespace pelm
