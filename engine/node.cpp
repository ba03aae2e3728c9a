#include "engine/node.h"

#include <algorithm>

#include "platform/gpukit/math.h"

namespace pelm {

Entity::Entity() : Live<Entity>(this) {
  rotation.FromEuler(0, 0, 0);
  UpdateWorldMatrix();
}

Entity::~Entity() {
  collision_box.origin = Vector3(0, 0, 0);
  collision_box.size = Vector3(0, 0, 0);
  collision_radius = 0;
  children.clear();
  children.shrink_to_fit();
  name.clear();
}

void Entity::SetParent(Entity* new_parent) {
  if (parent != nullptr) parent->RemoveChild(this);
  parent = new_parent;
  if (new_parent != nullptr &&
      std::find(new_parent->children.begin(), new_parent->children.end(), this) ==
          new_parent->children.end())
    new_parent->children.push_back(this);
  MarkDirty();
}

void Entity::RemoveChild(Entity* child) {
  auto it = std::find(children.begin(), children.end(), child);
  if (it != children.end()) children.erase(it);
}

bool Entity::IsSelfOrAncestorOf(const Entity* other) const {
  for (const Entity* e = other; e != nullptr; e = e->parent)
    if (e == this) return true;
  return false;
}

namespace {

// The entity and its ancestors, the entity first. The tree may be as deep as the host makes
// it, so its walks keep their own lists instead of recursing; one list a thread, kept between
// calls, so that a walk allocates only when the tree is deeper than any before.
std::vector<Entity*>& Lineage(Entity* e) {
  thread_local std::vector<Entity*> chain;
  chain.clear();
  for (; e != nullptr; e = e->parent) chain.push_back(e);
  return chain;
}

}  // namespace

void Entity::MarkDirty() {
  thread_local std::vector<Entity*> pending;
  const std::size_t base = pending.size();  // a walk never starts inside another, but stays sound if one did
  pending.push_back(this);
  while (pending.size() > base) {
    Entity* e = pending.back();
    pending.pop_back();
    e->dirty = 1;
    pending.insert(pending.end(), e->children.begin(), e->children.end());
  }
}

void Entity::UpdateWorldMatrix() {
  // From the root down, so that each parent's matrix is current before its child reads it.
  // The world rotation is carried down the same way: the root's, then each child's on it.
  std::vector<Entity*>& chain = Lineage(this);
  Quaternion world_rotation = chain.back()->rotation;
  for (std::size_t k = chain.size(); k-- > 0;) {
    Entity* e = chain[k];
    if (k + 1 < chain.size()) world_rotation = world_rotation.Multiply(e->rotation);
    if (k != 0 && !e->dirty) continue;
    Vector3 p = e->position;
    if (e->parent != nullptr) {
      pgpu::D3DVECTOR out;
      pgpukit::Vec3TransformCoord(&out, &e->position, &e->parent->world_matrix);
      p.Set(out.x, out.y, out.z);
    }
    Vector3 s = e->TotalScale();
    Matrix4 r = world_rotation.ToMatrix();
    Matrix4 scaling, translation;
    pgpukit::MatrixScaling(&scaling, s.x, s.y, s.z);
    pgpukit::MatrixTranslation(&translation, p.x, p.y, p.z);
    pgpukit::MatrixMultiply(&e->world_matrix, &scaling, &r);
    pgpukit::MatrixMultiply(&e->world_matrix, &e->world_matrix, &translation);
    e->dirty = 0;
  }
}

const Matrix4& Entity::GetWorldMatrix() {
  if (dirty) UpdateWorldMatrix();
  return world_matrix;
}

Vector3 Entity::WorldPosition(bool global) {
  if (!global || parent == nullptr) return position;
  pgpu::D3DVECTOR out;
  pgpukit::Vec3TransformCoord(&out, &position, &parent->GetWorldMatrix());
  Vector3 result;
  result.Set(out.x, out.y, out.z);
  return result;
}

Quaternion Entity::WorldRotation(bool global) {
  if (!global || parent == nullptr) return rotation;
  const std::vector<Entity*>& chain = Lineage(this);
  Quaternion q = chain.back()->rotation;
  for (std::size_t k = chain.size() - 1; k-- > 0;) q = q.Multiply(chain[k]->rotation);
  return q;
}

Vector3 Entity::WorldForward() {
  Matrix4 r = WorldRotation(true).ToMatrix();
  Vector3 forward(0, 0, 1);
  pgpu::D3DVECTOR out;
  pgpukit::Vec3TransformCoord(&out, &forward, &r);
  return Vector3(out);
}

Vector3 Entity::TotalScale() const {
  Vector3 s;
  s.Set(scale.x * anim_scale.x, scale.y * anim_scale.y, scale.z * anim_scale.z);
  return s;
}

Vector3 Entity::GetEulerAngles(bool global) {
  Quaternion q = WorldRotation(global);
  Vector3 angles;
  angles.Set(q.Pitch(), q.Yaw(), q.Roll());
  return angles;
}

Vector3 Entity::ToLocalDirection(const Vector3& world_direction) {
  // A rotation matrix's inverse is its transpose.
  Matrix4 r = WorldRotation(true).ToMatrix();
  Matrix4 inverse;
  pgpukit::MatrixTranspose(&inverse, &r);
  pgpu::D3DVECTOR out;
  pgpukit::Vec3TransformNormal(&out, &world_direction, &inverse);
  return Vector3(out);
}

void Entity::SetPosition(float x, float y, float z, bool global) {
  position = global ? ToParentSpace(Vector3(x, y, z)) : Vector3(x, y, z);
  MarkDirty();
}

Vector3 Entity::ToParentSpace(const Vector3& world_point) {
  if (parent == nullptr) return world_point;
  // The parent's world matrix places this entity's position: its inverse takes a world point
  // back, whatever the parent's turn and scale.
  Matrix4 inverse;
  if (pgpukit::MatrixInverse(&inverse, nullptr, &parent->GetWorldMatrix()) != nullptr) {
    Vector3 local;
    pgpukit::Vec3TransformCoord(&local, &world_point, &inverse);
    return local;
  }
  // A parent scaled to nothing has no inverse: only its place can be taken off.
  Vector3 p = parent->WorldPosition(true);
  return Vector3(world_point.x - p.x, world_point.y - p.y, world_point.z - p.z);
}

Quaternion Entity::ToParentRotation(const Quaternion& world_rotation) {
  if (parent == nullptr) return world_rotation;
  // The world rotation is the parent's times the local one: the local one is the parent's
  // inverse (its conjugate over its squared length) times the world one.
  const Quaternion p = parent->WorldRotation(true);
  const float n = p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w;
  if (!(n > 0)) return world_rotation;
  const Quaternion inverse(-p.x / n, -p.y / n, -p.z / n, p.w / n);
  return inverse.Multiply(world_rotation);
}

void Entity::Move(float x, float y, float z) {
  Matrix4 r = rotation.ToMatrix();
  Vector3 step(x, y, z);
  pgpu::D3DVECTOR v;
  pgpukit::Vec3TransformCoord(&v, &step, &r);
  position = Vector3(position.x + v.x, position.y + v.y, position.z + v.z);
  LastMove = Vector3(LastMove.x + v.x, LastMove.y + v.y, LastMove.z + v.z);
  MarkDirty();
}

void Entity::SetRotation(float pitch, float yaw, float roll, bool global) {
  if (kind == kSpriteKind) return;
  Quaternion q;
  q.FromEuler(pitch, yaw, roll);
  if (global) q = ToParentRotation(q);
  rotation.AssignFrom(q);
  MarkDirty();
}

void Entity::Turn(float pitch, float yaw, float roll, bool global) {
  if (kind == kSpriteKind) return;
  if (global) {
    Vector3 a = GetEulerAngles(false);
    rotation.AssignEuler(a.x + pitch, a.y + yaw, a.z + roll);
  } else {
    Quaternion turn;
    turn.FromEuler(pitch, yaw, roll);
    rotation.AssignFrom(rotation.Multiply(turn));
  }
  MarkDirty();
}

void Entity::SetScale(float x, float y, float z) {
  if (kind == kPSystemKind || kind == kSpriteKind) return;
  scale.Set(x, y, z);
  MarkDirty();
}

void Entity::SetAnimScale(float x, float y, float z) {
  if (kind == kPSystemKind || kind == kSpriteKind) return;
  anim_scale.Set(x, y, z);
  MarkDirty();
}

}  // namespace pelm
