// The mesh entity (kind 1): an ordered list of surfaces it owns, its shader and animation
// attachments, and the operations over whole mesh trees. The same record serves pivots, which
// never receive geometry.
//
// "Inner children" are the direct children of kind 1 whose standalone flag is clear (the inner
// nodes of a loaded model); tree operations visit them depth first after the mesh's own
// surfaces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/shader_binding.h"
#include "engine/surface.h"

namespace pelm {

class Brush;
class PixelShader;
class VertexShader;
class Effect;
class Skeleton;
class AnimController;
class SelfAnimator;

class Mesh : public Entity {
 public:
  static constexpr EntityKind kKind = kMeshKind;

  Mesh();
  // Destroy() and leaves its instance relations.
  ~Mesh() override;

  PixelShader* pixel_shader = nullptr;
  VertexShader* vertex_shader = nullptr;
  // Held while attached; effect_binding.effect names the same record.
  Ref<Effect> effect;
  std::vector<Surface*> surfaces;
  unsigned char MeshHasGeometry = 0;
  // What the shader and effect modules apply when the mesh is drawn.
  ShaderBinding vertex_binding;
  ShaderBinding pixel_binding;
  ShaderBinding effect_binding;
  // Owned: made by the model builder, copied with the mesh and deleted by Destroy.
  Skeleton* skeleton = nullptr;
  AnimController* controller = nullptr;
  // Milliseconds of the library's clock at the last animation step; -1 before the first.
  std::int64_t last_animation_update = -1;
  std::array<std::string, 8> sampler_names;
  int skinning_method = 1;
  std::vector<Mesh*> instances;
  Mesh* instance_source = nullptr;
  std::string BonesArrayName;
  std::vector<Surface*> visible_surfaces;
  SelfAnimator* self_animator = nullptr;

  // Attach a program to the mesh and the inner nodes of its model at every depth, emptying
  // the binding of that sort (and, for pixel shaders and effects, the sampler names).
  void SetVertexShader(VertexShader* shader) override;
  void SetPixelShader(PixelShader* shader) override;
  void SetEffect(Effect* effect);

  // Deletes the surfaces (dropping their buffer references) and the animation records.
  void Destroy();
  Surface* CreateSurface(Brush* brush);
  Surface* FindSurface(const Brush* brush) const;
  // Appends deep copies of the surfaces of `source` and its inner children (and of its terrain
  // and sprite children).
  void AddMesh(Entity* source);
  void CopyDeep(Mesh* target);
  void CopyInstance(Mesh* target);
  // The skeleton, controller and self-animator of a copy.
  void CopyAnimation(Mesh* target) const;
  void UpdateNormals();
  void FlipTriangles();
  void Scale(float x, float y, float z);
  void Position(float x, float y, float z);
  void Rotate(float pitch, float yaw, float roll);
  float Width();
  float Height();
  float Depth();
  void SetNeedUpdateBoundingSphere(unsigned char flag);

  // Primitive builders: each fills a mesh that has no geometry yet, and does nothing otherwise.
  void CreateSphere(int segments);
  void CreateCone(int segments, bool solid);
  void CreateCylinder(int segments, bool solid);
  void CreateCube();

  // Material setters over the surfaces and the inner children; colours 0..1.
  void SetSurfacesColor(float r, float g, float b);
  void SetSurfacesAmbientColor(float r, float g, float b);
  void SetSurfacesEmissiveColor(float r, float g, float b);
  void SetSurfacesSpecularColor(float r, float g, float b);
  void SetSurfacesAlpha(float alpha);
  void SetSurfacesShininess(float shininess);
  void SetSurfacesTexture(int index, Texture* texture, int frame);
  void SetSurfacesBlend(int blend);
  void SetSurfacesFX(int fx);
  // The first surface, when the mesh has geometry and a surface.
  const Surface* FirstSurface() const;

  // Draws one surface at once: through the effect when the mesh has one, else the surface draw.
  void DrawSurface(Surface* surface, const Matrix4& world, const Vector3& total_scale);

  // ---- Animation (engine/skeletal/mesh_animation.cpp) ----
  // Requests go to the node animator when the mesh has one, else to its controller; Animate
  // and SetAnimTime reach the inner meshes of its model too. Mode 0 stops (for a skeleton the
  // track of the whole skeleton, whatever bone is named).
  void Animate(int index, int mode, float speed, int transition, const std::string& bone_name);
  int AnimSeq(const std::string& bone_name) const;
  float AnimLength(const std::string& bone_name) const;
  float AnimTime(const std::string& bone_name) const;
  // Node animation answers false, even while it plays.
  bool Animating(const std::string& bone_name) const;
  void SetAnimTime(float time, const std::string& bone_name);
  // The step of the world update for the current camera: node animation moves the entity; a
  // skinned mesh lists the surfaces the camera sees and, when it sees one, mixes its tracks
  // and poses its skeleton.
  void UpdateAnimation();
  // Seconds since the last step (0 for the first), starting the next.
  float AnimationStep();
  // ---- end of animation ----

  void Draw() override;
  bool InView(Camera* camera) override;
  std::vector<Surface*>* Surfaces() override { return &surfaces; }
  Entity* Copy(bool deep) override;
  ShaderBinding* Binding(BindingSort sort) override;
  void SetSamplerName(int slot, const char* name) override;

  // Inner children in child order.
  template <class F>
  void ForEachInnerChild(F&& f) {
    for (Entity* child : children)
      if (child->kind == kMeshKind && child->standalone == 0) f(static_cast<Mesh*>(child));
  }

  // Bakes `m` into the vertices (and for a rotation the normals) of the tree.
  void BakeTransform(const Matrix4& m, bool normals);
};

// Asks the memory system early for what drawing `e` will read, one step of the chain at a
// time, each step once the one before has arrived: 0 its own record, 1 its surface list and
// skeleton pointer, 2 its first surfaces, 3 their buffers, 4 where the buffers' GL storage is. Entities are separate heap records, so a pass over
// many small meshes otherwise waits on each in turn.
void PrefetchForDraw(const Entity* e, int step);

// The visibility of one surface placed by `world` and `scale`: its sphere, then its box; and
// whether any surface of a list is visible so.
bool BoxInView(const Surface& s, Camera* camera, const Matrix4& world, const Vector3& scale);
bool SurfacesInView(const std::vector<Surface*>& list, Camera* camera, const Matrix4& world, const Vector3& scale);

// The same over one surface list, without recursion (terrains and 3D sprites).
void BakeSurfaces(const std::vector<Surface*>& list, const Matrix4& m, bool normals);
// Extent along axis 0, 1 or 2 of the union of the surfaces' boxes; 0 for no surfaces.
float SurfacesExtent(const std::vector<Surface*>& list, int axis);

// The surface at `index` of the entity's list, or null when the index is out of range or the
// kind has no surfaces.
Surface* GetSurface(Entity* entity, int index);

// A new sequence of frames first..last of sequence `index` in the mesh and every inner mesh of
// its model; the mesh's own new index (0 without an animator).
int DX9_ExtractAnimSeq(Mesh* mesh, int index, int first_frame, int last_frame);
// A new sequence read from another model file, the same way.
int DX9_LoadAnimSeq(Mesh* mesh, const char* file_name);

// A new mesh without geometry, appended to EntityList.
Mesh* DX9_CreatePivot();

// Enters an animated copy into AnimatedMeshList.
void ListIfAnimated(Mesh* mesh);

// Sets the fade range on the entity (and for a mesh on its inner children).
void SetAutoFade(Entity* entity, float near_distance, float far_distance);
// The fade alpha at `distance`: 1 below near, 0 beyond far, linear between.
float FadeAlpha(float distance, float near_distance, float far_distance);

}  // namespace pelm
