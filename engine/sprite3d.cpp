#include "engine/sprite3d.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/draw_queue.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/texture.h"

namespace pelm {

using namespace pgpu;

namespace {

struct QuadCorner {
  float x, y, z, u, v;
};
constexpr QuadCorner kQuad[4] = {
    {-1, -1, -1, 0, 1}, {-1, 1, -1, 0, 0}, {1, 1, -1, 1, 0}, {1, -1, -1, 1, 1}};

}  // namespace

Sprite3D::Sprite3D() {
  kind = kSpriteKind;
  UpdateWorldMatrix();
}

Sprite3D::~Sprite3D() {
  for (Surface* s : surfaces) delete s;
  surfaces.clear();
  if (instance_source != nullptr) std::erase(instance_source->instances, this);
  for (Sprite3D* instance : instances) instance->instance_source = nullptr;
}

void Sprite3D::Build() {
  if (built) return;
  built = 1;
  Surface* s = new Surface(nullptr);
  surfaces.push_back(s);
  s->AllocateVB(4);
  s->AllocateIB(6);
  Vertex* v = s->LockVB();
  for (int i = 0; i < 4; ++i) {
    v[i].Init();
    v[i].x = kQuad[i].x;
    v[i].y = kQuad[i].y;
    v[i].z = kQuad[i].z;
    v[i].colour = 0xFFFFFFFF;
    v[i].u0 = v[i].u1 = kQuad[i].u;
    v[i].v0 = v[i].v1 = kQuad[i].v;
  }
  s->UnlockVB();
  Triangle* t = s->LockIB();
  t[0] = {0, 1, 2};
  t[1] = {3, 0, 2};
  s->UnlockIB();
  DX9_UpdateNormals(s, true);
  s->UpdateBounds();
  s->material.Ambient = {AmbientLightColor[0], AmbientLightColor[1], AmbientLightColor[2], AmbientLightColor[3]};
}

void Sprite3D::Load(const char* file, int flags) {
  if (built) return;
  Build();
  // The sprite's surfaces hold the texture: it goes with the last of them.
  Ref<Texture> texture = new Texture();
  DX9_LoadTexture(texture, file, flags, false);
  for (Surface* s : surfaces) s->layers[0] = TextureLayer{0, texture};
}

void Sprite3D::Scale(float x, float y) {
  scale.Set(x, y, 1);
  MarkDirty();
}

void Sprite3D::Rotate(float angle) {
  rotation.AssignEuler(0, 0, angle);
  MarkDirty();
}

Entity* Sprite3D::Copy(bool deep) {
  auto* copy = new Sprite3D();
  if (deep)
    CopyDeep(copy);
  else
    CopyInstance(copy);
  EntityList.Add(copy);
  return copy;
}

void Sprite3D::CopyFields(Sprite3D* target) const {
  CopyShadingTo(target);
  target->view_mode = view_mode;
  target->handle_x = handle_x;
  target->handle_y = handle_y;
}

void Sprite3D::CopyDeep(Sprite3D* target) {
  for (Surface* s : surfaces) target->surfaces.push_back(s->Clone(true));
  CopyFields(target);
}

void Sprite3D::CopyInstance(Sprite3D* target) {
  instances.push_back(target);
  target->instance_source = this;
  for (Surface* s : surfaces) target->surfaces.push_back(s->Clone(false));
  CopyFields(target);
}

void Sprite3D::FaceRotation(float pitch, float yaw, float roll) {
  // The facing turn is the one rotation a sprite takes from outside: set it as a mesh would.
  kind = kMeshKind;
  SetRotation(pitch, yaw, roll, true);
  kind = kSpriteKind;
}

void Sprite3D::Draw() {
  LastMove = Vector3(0, 0, 0);
  GetWorldMatrix();
  Render& render = RenderInstance;
  if (order != 0 && render.drawing_order_lists == 0) return;
  Camera* camera = render.current_camera;
  if (auto_fade && render.drawing_queue == 0 && camera != nullptr) {
    const float alpha = FadeAlpha(WorldPosition(true).Sub(camera->WorldPosition(true)).Length(), fade_near, fade_far);
    for (Surface* s : surfaces) s->material.Diffuse.a = alpha;
  }
  if (!visible || !built || surfaces.empty()) return;

  // Surface 0 faces the pass camera by the view mode and is shifted by the handle, for this
  // draw only; the sprite then returns to its own place and roll. The facing placement is
  // worked out before anything is drawn or queued, so that a transparent sprite drawn later
  // by the queue faces the camera as an opaque one does.
  const Vector3 kept_position = position;
  const float own_roll = rotation.Roll();
  position = Vector3(position.x + handle_x, position.y + handle_y, position.z);
  MarkDirty();
  if (camera != nullptr) {
    const Vector3 c = camera->GetEulerAngles(true);
    switch (view_mode) {
      case 1: FaceRotation(c.x, c.y, c.z); break;
      case 3: FaceRotation(c.x, c.y, own_roll); break;
      case 4: FaceRotation(0, c.y, own_roll); break;
      default: break;
    }
  }
  UpdateWorldMatrix();
  const Matrix4 facing = world_matrix;
  position = kept_position;
  MarkDirty();
  Rotate(own_roll);
  UpdateWorldMatrix();

  if (render.drawing_queue == 0 && order == 0) {
    auto it =
        std::find_if(surfaces.begin(), surfaces.end(), [](const Surface* s) { return SpriteSurfaceTransparent(*s); });
    if (it != surfaces.end()) {
      RenderQueue.QueueSurface(*it, this, it == surfaces.begin() ? &facing : &world_matrix);
      return;
    }
  }
  if (vertex_shader != nullptr) vertex_binding.Apply();
  if (pixel_shader != nullptr) pixel_binding.Apply();
  const bool layers_bound = pixel_shader != nullptr;
  Device->SetTransform(D3DTS_WORLD, &facing);
  Device->SetRenderState(D3DRS_LIGHTING, 0);
  surfaces[0]->Render(facing, TotalScale(), layers_bound, false, false);
  Device->SetRenderState(D3DRS_LIGHTING, 1);
  Device->SetTransform(D3DTS_WORLD, &world_matrix);
  for (std::size_t i = 1; i < surfaces.size(); ++i)
    surfaces[i]->Render(world_matrix, TotalScale(), layers_bound, false, false);
  Device->SetVertexShader(nullptr);
  Device->SetPixelShader(nullptr);
}

}  // namespace pelm
