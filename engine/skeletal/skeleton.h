// The bone tree of a skinned mesh. Each animation step poses the bones from their local poses
// and recomputes the skin and palette matrices; when the mesh is drawn the palette deforms its
// surfaces in one of three ways, chosen per mesh by its skinning mode:
//   0  device blending: the palette goes into the device's world-matrix slots and the
//      fixed-function indexed vertex blending moves each vertex by one matrix;
//   1  software skinning (the default): the surface's bind pose is skinned into its vertex
//      buffer, already in world space, and drawn with an identity world transform;
//   2  shader skinning: the palette is uploaded to the mesh's vertex shader or effect under its
//      bones-array name, and the shader skins.
// Modes 0 and 2 need hardware vertex processing; without it every skinned mesh skins in
// software. Software skinning into a temporary buffer also serves polygon picking.
//
// One bone per vertex: the first blend-index byte names the bone by its palette index (0 for
// none); blend weights are not used. A vertex naming no bone of the skeleton is unskinned: it
// follows the mesh entity as a whole, in every mode that can tell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace pgpu {
class VertexBuffer;
}

namespace pelm {

class AnimTrack;
class Camera;
class Effect;
class Mesh;
class Surface;
class VertexShader;
struct B3DNode;
struct Vertex;

// The identity matrix (a new Matrix4 is all zeros).
Matrix4 IdentityMatrix();

class Bone {
 public:
  // The palette index of the grouping bone "loaderRootBone", which is never uploaded.
  static constexpr int kGroupingIndex = 300;

  Bone();
  Bone(const Bone&) = delete;
  Bone& operator=(const Bone&) = delete;

  // inverse bind x world: a bind-pose vertex in model space to its posed place in model space.
  Matrix4 skin;
  // The posed transform in the model's space: rotate by the world rotation, then translate.
  Matrix4 world;
  // skin x the mesh entity's world matrix: what is uploaded and applied to vertices.
  Matrix4 palette;
  Matrix4 inverse_bind;
  // The rest transform in model space.
  Matrix4 bind;
  // The animated pose relative to the parent bone.
  Quaternion local_rotation;
  Vector3 local_position;
  Quaternion world_rotation;
  Vector3 world_position;
  // The node's pose as loaded.
  Quaternion rest_rotation;
  Vector3 rest_position;
  std::string name;
  Bone* parent = nullptr;
  std::vector<std::unique_ptr<Bone>> children;
  // The model file's bone number, counted from 1: the device slot D3DTS_WORLDMATRIX(index) and
  // the shader array element.
  int palette_index = 0;

  // Rest and local pose := the given one; palette index := index.
  void SetPose(int index, float x, float y, float z, float qx, float qy, float qz, float qw);
  // With chain and a parent: the parent's chained rest world value combined with the own one.
  Quaternion RestWorldRotation(bool chain) const;
  Vector3 RestWorldPosition(bool chain) const;
  void ComputeBindMatrix();
  // World pose from the parent's and the local pose, then the world and skin matrices.
  void UpdateMatrix();
  // The subtree, parents first: UpdateMatrix, then palette := skin x entity world.
  void UpdateMatrices(const Matrix4& entity_world);
  // The subtree's palettes into the device's world-matrix slots.
  void SetDeviceMatrices() const;
  // Children, or with `recursive` all descendants (the bone itself not counted).
  int CountBones(bool recursive) const;
  // The first child of that name (ignoring case), else the first hit below each child in
  // order; the bone's own name is not tested.
  Bone* FindByName(const std::string& bone_name);
  void AddChild(std::unique_ptr<Bone> bone);
  // Appends (palette index, bone) for every bone of the subtree to the track.
  void AttachTrack(AnimTrack* track);
  // A deep copy of the subtree under `new_parent`.
  std::unique_ptr<Bone> Clone(Bone* new_parent) const;
  std::string GetName() const { return name; }
};

// What software skinning transforms with: per vertex bone index (0..255) a slot of the two
// matrix arrays, slot 0 being the unskinned placement.
struct SkinPalette {
  const std::uint8_t* slot_of = nullptr;  // 256 entries
  const Matrix4* points = nullptr;
  const Matrix4* normals = nullptr;  // the same matrices without their translation
};

// Copies `count` vertices from `from` to `to`, moving each position and normal by the matrix
// of its bone. Normals are not renormalised; the other fields are copied as they are.
void SkinVertices(const Vertex* from, Vertex* to, int count, const SkinPalette& palette);

class Skeleton {
 public:
  explicit Skeleton(std::unique_ptr<Bone> root_bone);
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  std::unique_ptr<Bone> root;

  // Builds a bone and its bone descendants from a model's bone node, below `parent`; without a
  // parent the mesh gets a new skeleton holding the bone as its root. The node's keys go into
  // the animation sets of the mesh's controller.
  static void CreateBone(Mesh* mesh, const B3DNode& bone_node, Bone* parent);

  // A copy for a mesh copy, in the rest pose until its first step.
  Skeleton* Clone() const;

  // Poses every bone from its local pose and the mesh entity's world matrix.
  void Pose(const Matrix4& entity_world);
  // Whether Pose has run since the skeleton was made.
  bool posed() const { return posed_; }
  // The bone of that palette index, or null.
  Bone* BoneAt(int palette_index) const;
  int bone_count() const { return static_cast<int>(bones_.size()); }

  // The palette into the device's world-matrix slots.
  void SetDeviceMatrices() const;
  // Element 0 of the array `array_name` := the entity's world matrix, element i := the palette
  // of the bone numbered i.
  void SetShaderBones(VertexShader* shader, const std::string& array_name, const Matrix4& entity_world);
  void SetEffectBones(Effect* effect, const std::string& array_name, const Matrix4& entity_world);

  // The palette as software skinning uses it; valid once posed.
  SkinPalette Palette() const;
  // A new temporary vertex buffer holding the surface's bind pose skinned into world space;
  // the caller releases it. Null when the skeleton has not been posed yet or the surface has
  // no vertices.
  pgpu::VertexBuffer* ApplySkin(Surface* surface);
  // Skins the surface's bind pose into its own vertex buffer and draws it; the caller has set
  // an identity world transform, the skinned vertices being in world space already.
  void ApplySkinAndDraw(Surface* surface, const Matrix4& world, const Vector3& scale, bool layers_bound);

 private:
  // Palette slots in bone order after a change of the tree.
  void Index();
  // The element names of `array_name`, made once per name.
  const std::vector<std::string>& ElementNames(const std::string& array_name);

  std::vector<Bone*> bones_;       // every bone, parents first
  std::uint8_t slot_of_[256] = {};  // vertex bone index -> slot of the arrays below
  std::vector<Matrix4> points_;     // slot 0: the entity world matrix
  std::vector<Matrix4> normals_;
  bool posed_ = false;
  std::string names_for_;
  std::vector<std::string> element_names_;  // [0] element 0, then per bone of bones_
};

// Draws a skinned mesh's surfaces by its skinning mode (queueing the transparent ones); false
// when the mesh is not drawn as skinned (its skeleton was never posed), so that its own
// surface list is drawn in the bind pose.
bool DrawSkinned(Mesh* mesh, const Matrix4& world);
// One surface of a skinned mesh, at once.
void DrawSkinnedSurface(Mesh* mesh, Surface* surface, const Matrix4& world);
// A queued transparent surface of a skinned mesh, with the mesh's skinning states around it.
void DrawQueuedSkinned(Mesh* mesh, Surface* surface, const Matrix4& world);
// Before the entity list of a pass is drawn: when the pass skins many vertices in software,
// skins every surface its draws will skin, spread over the skinning threads, and leaves their
// vertex buffers locked for those draws to upload. The vertices are those the draws would
// make; a vertex buffer two skinned surfaces share is left to its draws.
void SkinAheadOfPass();
// After the pass: unlocks what no draw took.
void EndSkinAhead();
// Whether the camera (as of its last set-up) sees the surface's bounding sphere placed by
// `world` and `scale`; never without a camera.
bool SurfaceInView(const Surface& surface, const Camera* camera, const Matrix4& world, const Vector3& scale);

}  // namespace pelm
