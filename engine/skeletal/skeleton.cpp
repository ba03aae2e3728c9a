#include "engine/skeletal/skeleton.h"

#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/context.h"
#include "engine/effect.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/loaders/b3dloader.h"
#include "engine/mesh.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/surface.h"
#include "engine/vshader.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

Matrix4 IdentityMatrix() {
  Matrix4 m;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
  return m;
}

namespace {

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  pgpukit::MatrixMultiply(&r, &a, &b);
  return r;
}

Matrix4 Translation(const Vector3& v) {
  Matrix4 r;
  pgpukit::MatrixTranslation(&r, v.x, v.y, v.z);
  return r;
}

Vector3 TransformCoordSnapped(const Vector3& v, const Matrix4& m) {
  Vector3 r;
  pgpukit::Vec3TransformCoord(&r, &v, &m);
  r.Set(r.x, r.y, r.z);
  return r;
}

Matrix4 WithoutTranslation(Matrix4 m) {
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
  return m;
}

// Bones uploaded to the device or a shader: everything but the grouping bone.
bool Uploaded(const Bone& bone) { return bone.palette_index != Bone::kGroupingIndex; }

}  // namespace

// ---- Bone -----------------------------------------------------------------------------------

Bone::Bone()
    : skin(IdentityMatrix()),
      world(IdentityMatrix()),
      palette(IdentityMatrix()),
      inverse_bind(IdentityMatrix()),
      bind(IdentityMatrix()) {}

void Bone::SetPose(int index, float x, float y, float z, float qx, float qy, float qz, float qw) {
  rest_position = local_position = Vector3(x, y, z);
  rest_rotation = local_rotation = Quaternion(qx, qy, qz, qw);
  palette_index = index;
}

Quaternion Bone::RestWorldRotation(bool chain) const {
  if (chain && parent != nullptr) return parent->RestWorldRotation(true).Multiply(rest_rotation);
  return rest_rotation;
}

Vector3 Bone::RestWorldPosition(bool chain) const {
  if (!chain || parent == nullptr) return rest_position;
  const Matrix4 placement =
      Product(parent->RestWorldRotation(true).ToMatrix(), Translation(parent->RestWorldPosition(true)));
  return TransformCoordSnapped(rest_position, placement);
}

void Bone::ComputeBindMatrix() {
  bind = Product(RestWorldRotation(true).ToMatrix(), Translation(RestWorldPosition(true)));
  pgpukit::MatrixInverse(&inverse_bind, nullptr, &bind);
}

void Bone::UpdateMatrix() {
  if (parent != nullptr) {
    world_position = TransformCoordSnapped(local_position, parent->world);
    world_rotation = parent->world_rotation.Multiply(local_rotation);
  } else {
    world_position = local_position;
    world_rotation = local_rotation;
  }
  world = Product(world_rotation.ToMatrix(), Translation(world_position));
  skin = Product(inverse_bind, world);
}

void Bone::UpdateMatrices(const Matrix4& entity_world) {
  UpdateMatrix();
  palette = Product(skin, entity_world);
  for (const auto& child : children) child->UpdateMatrices(entity_world);
}

void Bone::SetDeviceMatrices() const {
  // Slots exist for indices 0..255 only; a bone numbered past them has no slot to fill.
  if (Uploaded(*this) && palette_index >= 0 && palette_index <= 255)
    Device->SetTransform(D3DTS_WORLDMATRIX(static_cast<DWORD>(palette_index)), &palette);
  for (const auto& child : children) child->SetDeviceMatrices();
}

int Bone::CountBones(bool recursive) const {
  int n = static_cast<int>(children.size());
  if (recursive)
    for (const auto& child : children) n += child->CountBones(true);
  return n;
}

Bone* Bone::FindByName(const std::string& bone_name) {
  for (const auto& child : children)
    if (strcasecmp(child->name.c_str(), bone_name.c_str()) == 0) return child.get();
  for (const auto& child : children)
    if (Bone* found = child->FindByName(bone_name)) return found;
  return nullptr;
}

void Bone::AddChild(std::unique_ptr<Bone> bone) { children.push_back(std::move(bone)); }

void Bone::AttachTrack(AnimTrack* track) {
  track->bones.emplace_back(palette_index, this);
  for (const auto& child : children) child->AttachTrack(track);
}

std::unique_ptr<Bone> Bone::Clone(Bone* new_parent) const {
  auto copy = std::make_unique<Bone>();
  copy->skin = skin;
  copy->palette = palette;
  copy->inverse_bind = inverse_bind;
  copy->bind = bind;
  copy->local_rotation = local_rotation;
  copy->local_position = local_position;
  copy->rest_rotation = rest_rotation;
  copy->rest_position = rest_position;
  copy->name = name;
  copy->palette_index = palette_index;
  copy->parent = new_parent;
  for (const auto& child : children) copy->children.push_back(child->Clone(copy.get()));
  return copy;
}

// ---- Software skinning ----------------------------------------------------------------------

#if defined(__SSE2__)
namespace {

// v x m for the row vector (v, 1), every column at once: ((x m0j + y m1j) + z m2j) + m3j, the
// order of the scalar transform, then divided by the w column, so that each result is the
// one Vec3TransformCoord gives bit for bit.
inline __m128 TransformCoord(__m128 x, __m128 y, __m128 z, const Matrix4& m) {
  const __m128 r =
      _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_loadu_ps(m.m[0])), _mm_mul_ps(y, _mm_loadu_ps(m.m[1]))),
                            _mm_mul_ps(z, _mm_loadu_ps(m.m[2]))),
                 _mm_loadu_ps(m.m[3]));
  return _mm_div_ps(r, _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 3)));
}

}  // namespace

void SkinVertices(const Vertex* from, Vertex* to, int count, const SkinPalette& palette) {
  static_assert(offsetof(Vertex, x) == 0 && offsetof(Vertex, nx) == 28 && sizeof(Vertex) == 84);
  for (int i = 0; i < count; ++i) {
    const Vertex& s = from[i];
    Vertex& d = to[i];
    const std::uint8_t slot = palette.slot_of[s.indices & 0xFFu];
    const __m128 p = TransformCoord(_mm_set1_ps(s.x), _mm_set1_ps(s.y), _mm_set1_ps(s.z), palette.points[slot]);
    const __m128 n = TransformCoord(_mm_set1_ps(s.nx), _mm_set1_ps(s.ny), _mm_set1_ps(s.nz), palette.normals[slot]);
    alignas(16) float moved[8];
    _mm_store_ps(moved, p);
    _mm_store_ps(moved + 4, n);
    std::memcpy(static_cast<void*>(&d), &s, sizeof(Vertex));
    d.x = moved[0], d.y = moved[1], d.z = moved[2];
    d.nx = moved[4], d.ny = moved[5], d.nz = moved[6];
  }
}
#else
void SkinVertices(const Vertex* from, Vertex* to, int count, const SkinPalette& palette) {
  for (int i = 0; i < count; ++i) {
    const Vertex& s = from[i];
    Vertex& d = to[i];
    d = s;
    const std::uint8_t slot = palette.slot_of[s.indices & 0xFFu];
    const Vector3 p(s.x, s.y, s.z), n(s.nx, s.ny, s.nz);
    Vector3 r;
    pgpukit::Vec3TransformCoord(&r, &p, &palette.points[slot]);
    d.x = r.x, d.y = r.y, d.z = r.z;
    pgpukit::Vec3TransformCoord(&r, &n, &palette.normals[slot]);
    d.nx = r.x, d.ny = r.y, d.nz = r.z;
  }
}
#endif

// ---- Skeleton -------------------------------------------------------------------------------

Skeleton::Skeleton(std::unique_ptr<Bone> root_bone) : root(std::move(root_bone)) { Index(); }

void Skeleton::Index() {
  bones_.clear();
  std::memset(slot_of_, 0, sizeof slot_of_);
  std::vector<Bone*> pending;
  if (root) pending.push_back(root.get());
  // Parents first, children in order.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    bones_.push_back(pending[i]);
    for (const auto& child : pending[i]->children) pending.push_back(child.get());
  }
  // Vertex indices are bytes: bones numbered 1..255 can be named by a vertex, the first bone
  // of a number wins. Index 0 and every unknown index keep slot 0, the unskinned placement.
  std::vector<Bone*> slotted;
  for (Bone* bone : bones_) {
    const int index = bone->palette_index;
    if (index < 1 || index > 255 || slot_of_[index] != 0 || slotted.size() >= 255) continue;
    slotted.push_back(bone);
    slot_of_[index] = static_cast<std::uint8_t>(slotted.size());
  }
  points_.assign(slotted.size() + 1, IdentityMatrix());
  normals_.assign(slotted.size() + 1, IdentityMatrix());
  names_for_.clear();
  element_names_.clear();
  posed_ = false;
}

void Skeleton::CreateBone(Mesh* mesh, const B3DNode& node, Bone* parent) {
  auto made = std::make_unique<Bone>();
  Bone* bone = made.get();
  bone->SetPose(node.bone_index, node.position.x, node.position.y, node.position.z, node.rotation.x, node.rotation.y,
                node.rotation.z, node.rotation.w);
  bone->name = node.name;
  bone->parent = parent;
  bone->ComputeBindMatrix();
  bone->UpdateMatrix();
  if (parent != nullptr) {
    parent->AddChild(std::move(made));
  } else {
    delete mesh->skeleton;
    mesh->skeleton = new Skeleton(std::move(made));
  }
  if (mesh->controller != nullptr) mesh->controller->AddBoneKeys(bone->palette_index, node.keys);
  for (const B3DNode& child : node.children)
    if (child.bone_index != 0) CreateBone(mesh, child, bone);
  // The whole tree is there once the outermost call ends.
  if (parent == nullptr) mesh->skeleton->Index();
}

Skeleton* Skeleton::Clone() const { return new Skeleton(root ? root->Clone(nullptr) : nullptr); }

void Skeleton::Pose(const Matrix4& entity_world) {
  if (!root) return;
  root->UpdateMatrices(entity_world);
  points_[0] = entity_world;
  normals_[0] = WithoutTranslation(entity_world);
  std::size_t slot = 1;
  for (Bone* bone : bones_) {
    const int index = bone->palette_index;
    if (index < 1 || index > 255 || slot_of_[index] != slot) continue;
    points_[slot] = bone->palette;
    normals_[slot] = WithoutTranslation(bone->palette);
    ++slot;
  }
  posed_ = true;
}

Bone* Skeleton::BoneAt(int palette_index) const {
  for (Bone* bone : bones_)
    if (bone->palette_index == palette_index) return bone;
  return nullptr;
}

void Skeleton::SetDeviceMatrices() const {
  if (root) root->SetDeviceMatrices();
}

const std::vector<std::string>& Skeleton::ElementNames(const std::string& array_name) {
  if (names_for_ != array_name || element_names_.empty()) {
    // Built once per name, of any length: a long name from the host cannot overflow a buffer
    // and the per-draw upload allocates nothing.
    names_for_ = array_name;
    element_names_.clear();
    element_names_.push_back(array_name + "[0]");
    for (Bone* bone : bones_) element_names_.push_back(array_name + "[" + std::to_string(bone->palette_index) + "]");
  }
  return element_names_;
}

void Skeleton::SetShaderBones(VertexShader* shader, const std::string& array_name, const Matrix4& entity_world) {
  const std::vector<std::string>& names = ElementNames(array_name);
  shader->SetMatrix(names[0].c_str(), &entity_world);
  for (std::size_t b = 0; b < bones_.size(); ++b)
    if (Uploaded(*bones_[b])) shader->SetMatrix(names[b + 1].c_str(), &bones_[b]->palette);
}

void Skeleton::SetEffectBones(Effect* effect, const std::string& array_name, const Matrix4& entity_world) {
  const std::vector<std::string>& names = ElementNames(array_name);
  effect->SetMatrix(names[0].c_str(), &entity_world);
  for (std::size_t b = 0; b < bones_.size(); ++b)
    if (Uploaded(*bones_[b])) effect->SetMatrix(names[b + 1].c_str(), &bones_[b]->palette);
}

SkinPalette Skeleton::Palette() const { return SkinPalette{slot_of_, points_.data(), normals_.data()}; }

pgpu::VertexBuffer* Skeleton::ApplySkin(Surface* surface) {
  if (!posed_ || surface->vertex_buffer == nullptr || surface->vertex_count <= 0) return nullptr;
  VertexBuffer* buffer = nullptr;
  CheckAs(Succeeded(Device->CreateVertexBuffer(static_cast<DWORD>(surface->vertex_count) * sizeof(Vertex),
                                               D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer)),
          "Skeleton::ApplySkin", "Can't create temporary vertex buffer!");
  void* data = nullptr;
  CheckAs(Succeeded(buffer->Lock(0, 0, &data, 0)), "Skeleton::ApplySkin", "Can't lock temporary vertex buffer!");
  Vertex* to = static_cast<Vertex*>(data);
  // Skinned from the bind pose: the vertex buffer may hold the pose software skinning drew.
  int posed = 0;
  const Vertex* from = surface->LockBindPose(&posed);
  posed = std::min(posed, surface->vertex_count);
  SkinVertices(from, to, posed, Palette());
  surface->UnlockBindPose();
  // Vertices added after the bind pose was taken have no rest place to skin from.
  if (posed < surface->vertex_count) {
    const Vertex* current = surface->LockVB(pgpu::D3DLOCK_READONLY);
    std::memcpy(static_cast<void*>(to + posed), current + posed,
                static_cast<std::size_t>(surface->vertex_count - posed) * sizeof(Vertex));
    surface->UnlockVB();
  }
  CheckAs(Succeeded(buffer->Unlock()), "Skeleton::ApplySkin", "Can't unlock temporary vertex buffer!");
  return buffer;
}

void Skeleton::ApplySkinAndDraw(Surface* surface, const Matrix4& world, const Vector3& scale, bool layers_bound) {
  if (surface->skinned_ahead) {
    // Skinned before the pass began: only the upload is left.
    surface->skinned_ahead = false;
    surface->UnlockVB();
  } else if (posed_ && surface->vertex_buffer != nullptr) {
    int count = 0;
    const Vertex* from = surface->LockBindPose(&count);
    Vertex* to = surface->LockVB();
    // Vertices past the bind pose (added to the surface later) stay as they are.
    SkinVertices(from, to, std::min(count, surface->vertex_count), Palette());
    surface->UnlockVB();
    surface->UnlockBindPose();
  }
  surface->Render(world, scale, layers_bound, true, false);
}

}  // namespace pelm
