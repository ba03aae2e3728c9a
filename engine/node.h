// The Entity record at the start of every scene object, its place in the parent-child tree,
// and its local and global transforms with a lazily rebuilt world matrix.
#pragma once

#include "engine/frame/live.h"
#include <array>
#include <string>
#include <vector>

#include "engine/math.h"

namespace pelm {

class Camera;
class PixelShader;
class ShaderBinding;
class Surface;
class VertexShader;
enum class BindingSort : int;

enum EntityKind : int {
  kCameraKind = 0,
  kMeshKind = 1,  // also every pivot
  kPivotKind = 2,  // never stored; only the class name query names it
  kPSystemKind = 3,
  kLightKind = 4,
  kTerrainKind = 5,
  kSpriteKind = 6,  // the 3D sprite
  kNoKind = 7,      // until the kind's own constructor sets it
};

struct CollisionBox {
  Vector3 origin;
  Vector3 size;
};

class Entity : public Live<Entity> {
 public:
  // What a handle of any entity kind names (engine/frame/report.h).
  using EntityBase = Entity;

  Entity();
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  EntityKind kind = kNoKind;
  std::string name;
  // The name's characters as last handed to the host.
  const char* name_characters = nullptr;
  Vector3 anim_scale{1, 1, 1};
  Entity* parent = nullptr;
  std::vector<Entity*> children;
  unsigned char visible = 1;
  Matrix4 world_matrix;
  // Set on entities made on their own and on the root of a loaded model; clear on the
  // model's inner nodes.
  unsigned char standalone = 1;
  int pick_mode = 0;
  unsigned char auto_fade = 0;
  float fade_near = 0, fade_far = 0;
  int order = 0;
  // Copies handed out by the mesh-buffer exports.
  void* vertex_copy = nullptr;
  void* index_copy = nullptr;
  int collision_type = 0;
  float collision_radius = 0.1f;
  CollisionBox collision_box{{0, 0, 0}, {0.2f, 0.2f, 0.2f}};
  // Sum of the Move steps since the entity was last drawn.
  Vector3 LastMove;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  int dirty = 1;

  // Tree. SetParent keeps both sides together and marks the entity and its descendants
  // dirty, since their world matrices now depend on the new parent.
  void SetParent(Entity* new_parent);
  void RemoveChild(Entity* child);
  // True when `other` is this entity or one of its descendants.
  bool IsSelfOrAncestorOf(const Entity* other) const;

  void MarkDirty();
  void UpdateWorldMatrix();
  // Rebuilds the cached matrix when dirty.
  const Matrix4& GetWorldMatrix();

  Vector3 WorldPosition(bool global);
  Quaternion WorldRotation(bool global);
  // Where the entity faces: +Z turned by its world rotation.
  Vector3 WorldForward();
  Vector3 TotalScale() const;
  // (pitch, yaw, roll) of WorldRotation(global), with the snap.
  Vector3 GetEulerAngles(bool global);
  float GetPitchAngle(bool global) { return GetEulerAngles(global).x; }
  float GetYawAngle(bool global) { return GetEulerAngles(global).y; }
  float GetRollAngle(bool global) { return GetEulerAngles(global).z; }
  // A world direction turned into the entity's own frame (the inverse of its world rotation).
  Vector3 ToLocalDirection(const Vector3& world_direction);

  // Global: (x, y, z) is a world point, taken into the parent's space through the inverse of the
  // parent's world matrix, so the entity lands there whatever the parent's turn and scale.
  void SetPosition(float x, float y, float z, bool global);
  // A world point or rotation in the parent's space (unchanged without a parent).
  Vector3 ToParentSpace(const Vector3& world_point);
  Quaternion ToParentRotation(const Quaternion& world_rotation);
  void Move(float x, float y, float z);
  // Global: the angles are the world rotation; the local rotation becomes the parent's world
  // rotation undone, so the global angles read back as set.
  void SetRotation(float pitch, float yaw, float roll, bool global);
  void Turn(float pitch, float yaw, float roll, bool global);
  void SetScale(float x, float y, float z);
  void SetAnimScale(float x, float y, float z);

  // What each kind does its own way. The defaults serve the kinds that have no surfaces,
  // programs or copies (cameras, lights, particle systems).

  // Draws the entity by its kind in the current pass.
  virtual void Draw() {}
  // Whether the camera's view volume (as of its last set-up) holds the entity.
  virtual bool InView(Camera* camera);
  // The surfaces the entity owns, in order; null for kinds that have none.
  virtual std::vector<Surface*>* Surfaces() { return nullptr; }
  // A new entity of the same kind entered into the lists: a deep copy of the buffers, or an
  // instance sharing them. Null for kinds that cannot be copied.
  virtual Entity* Copy(bool /*deep*/) { return nullptr; }
  // The entity's binding of that sort; null when the kind has none of it.
  virtual ShaderBinding* Binding(BindingSort /*sort*/) { return nullptr; }
  // Slot 0..7 (already checked) of the names that bind texture layers to shader samplers.
  virtual void SetSamplerName(int /*slot*/, const char* /*name*/) {}
  // All eight of those names; null for kinds that have none.
  virtual const std::array<std::string, 8>* SamplerNames() const { return nullptr; }
  // Attaches a program: the binding of that sort starts empty with it.
  virtual void SetVertexShader(VertexShader* /*shader*/) {}
  virtual void SetPixelShader(PixelShader* /*shader*/) {}
};

}  // namespace pelm
