// The model builder: B3D records to meshes, surfaces and textures.
#include "engine/model_builder.h"

#include <cstring>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/loaders/helpers.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/selfanimator.h"
#include "engine/skeletal/skeleton.h"
#include "engine/texture.h"
#include "platform/gpukit/math.h"

namespace pelm {

namespace {

// CopyVertices moves whole vertex records with one memcpy, so a field added to either type has to
// stop the build here instead of shifting the data of every surface.
static_assert(sizeof(B3DVertex) == sizeof(Vertex), "model vertices are copied into surfaces as they are");
static_assert(sizeof(B3DTriangle) == sizeof(Triangle), "model triangles are copied into surfaces as they are");

constexpr int kSecondCoordinateSet = 65536;

// A model's textures are held by the surfaces that draw with them (and by their copies); the
// load holds them only until its surfaces are built, so a texture no brush names goes at once.
void LoadModelTextures(std::vector<B3DTexture>& entries, std::vector<Ref<Texture>>* held) {
  for (B3DTexture& entry : entries) {
    Ref<Texture> texture = new Texture();
    // A texture that fails to load is passed over and the model still builds. Its entry gets no
    // texture here, and the layers that name it are built from the entry as it stands.
    if (!DX9_LoadTexture(texture, entry.file.c_str(), entry.flags, true)) continue;
    TextureTransform& t = texture->transform;
    t.coordinate_set = (entry.flags & kSecondCoordinateSet) ? 1 : 0;
    t.blend = entry.blend;
    t.position_u = entry.x_pos;
    t.position_v = entry.y_pos;
    // The file gives the size of the texture on the surface, while the transform multiplies
    // coordinates, hence the reciprocal: an x_scale of 2 gives scale_u 0.5.
    t.scale_u = 1.0f / entry.x_scale;
    t.scale_v = 1.0f / entry.y_scale;
    t.rotation = entry.rotation;
    t.flags = entry.flags;
    t.Update();
    entry.texture = texture;
    // Comes last because the move empties the local reference, which the entry has to be given
    // first.
    held->push_back(std::move(texture));
  }
}

// Both kinds of load share ReadModel, so its checks take from here the name of the public function
// the host called.
const char* LoadFunction(bool animated) { return animated ? "DX9_LoadAnimMesh" : "DX9_LoadMesh"; }

// The whole load.
void LoadInto(Mesh* mesh, const char* file_name, bool animated) {
  // Loading into a mesh that already has geometry reads no file and adds no surfaces. BuildModel
  // sets this flag through DX9_BuildMeshFromB3D, so a second load of the same mesh ends here.
  if (mesh->MeshHasGeometry == 0) {
    ModelFile file;
    ReadModel(file_name, animated, &file);
    BuildModel(mesh, file_name, file, animated);
  }
  // Has to follow the build, which clears standalone on each node it fills, the root included.
  mesh->standalone = 1;
}

// With a null bake the vertices stay in the node's own space. Otherwise positions go through the
// whole matrix and normals through its upper part alone, then back to unit length because the
// scale in it changes their length.
void CopyVertices(Surface* surface, const B3DTriSet& set, const Matrix4* bake) {
  Vertex* out = surface->LockVB();
  std::memcpy(static_cast<void*>(out), set.vertices.data(), set.vertices.size() * sizeof(Vertex));
  if (bake != nullptr) {
    Matrix4 turn = *bake;
    // Vec3TransformCoord adds the translation row, which a direction must not receive: for an
    // unturned node at (10, 0, 0), the normal (0, 1, 0) would come out as (10, 1, 0) before
    // normalizing.
    turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0;
    for (std::size_t i = 0; i < set.vertices.size(); ++i) {
      Vertex& v = out[i];
      pgpu::D3DVECTOR p{v.x, v.y, v.z}, n{v.nx, v.ny, v.nz}, r;
      pgpukit::Vec3TransformCoord(&r, &p, bake);
      v.x = r.x, v.y = r.y, v.z = r.z;
      pgpukit::Vec3TransformCoord(&r, &n, &turn);
      pgpukit::Vec3Normalize(&r, &r);
      v.nx = r.x, v.ny = r.y, v.nz = r.z;
    }
  }
  surface->UnlockVB();
  // An animated model's surfaces may skin: their bind pose is the vertices as loaded. A static
  // model's surfaces get one only when something asks for it.
  if (bake == nullptr) {
    surface->LockOVB();
    CheckAs(pgpu::Succeeded(surface->bind_pose_buffer->Unlock()), "Surface::UnlockVB", "Can't unlock vertex buffer!");
  }
}

// Ids outside the file's lists name nothing: they are treated like -1 rather than read past
// the lists' ends.
template <class T>
T* Entry(std::vector<T>& list, int id) {
  return id >= 0 && static_cast<std::size_t>(id) < list.size() ? &list[static_cast<std::size_t>(id)] : nullptr;
}

void ApplyBrush(Surface* surface, const B3DBrush& brush, std::vector<B3DTexture>& textures) {
  surface->material.Diffuse = {brush.red, brush.green, brush.blue, brush.alpha};
  surface->material.Specular = {brush.shininess, brush.shininess, brush.shininess, brush.shininess};
  surface->blend = brush.blend;
  surface->fx = static_cast<int>(brush.fx);
  for (int slot = 0; slot < B3DBrush::kTextureSlots; ++slot) {
    // An id of -1 leaves the layer as the surface made it. Another id outside the list still
    // replaces the layer, with a null texture: given 3 textures, id 2 finds the last one and id 3
    // finds none.
    if (brush.texture_id[slot] == -1) continue;
    const B3DTexture* entry = Entry(textures, brush.texture_id[slot]);
    surface->layers[static_cast<std::size_t>(slot)] = TextureLayer{0, entry ? entry->texture : nullptr};
  }
}

void BuildSurface(Mesh* mesh, const B3DTriSet& set, std::vector<B3DTexture>& textures,
                  std::vector<B3DBrush>& brushes, bool animated) {
  Surface* surface = mesh->CreateSurface(nullptr);
  surface->vertex_alpha = set.vertex_alpha;
  surface->AllocateVB(static_cast<int>(set.vertices.size()));
  surface->AllocateIB(static_cast<int>(set.triangles.size() * 3));
  // The static bake reads world_matrix directly, without a dirty test, so the caller must have run
  // UpdateWorldMatrix on this mesh first.
  CopyVertices(surface, set, animated ? nullptr : &mesh->world_matrix);
  Triangle* triangles = surface->LockIB();
  std::memcpy(static_cast<void*>(triangles), set.triangles.data(), set.triangles.size() * sizeof(Triangle));
  surface->UnlockIB();
  surface->UpdateBounds();
  DX9_UpdateNormals(surface, false);
  surface->material.Ambient = {AmbientLightColor[0], AmbientLightColor[1], AmbientLightColor[2], AmbientLightColor[3]};
  // A set with no brush, or with an id outside the list, keeps the surface's initial material
  // apart from the ambient colour set above.
  if (set.brush_id != -1)
    if (const B3DBrush* brush = Entry(brushes, set.brush_id)) ApplyBrush(surface, *brush, textures);
}

// The two halves use different lists: node keys play `played`, which may come from a node above,
// while a controller is made only for the node's own sequences.
void AnimateNode(Mesh* mesh, B3DNode& node, const std::vector<B3DSequence>& played) {
  if (!node.keys.empty()) {
    SelfAnimator::Create(mesh, node, played);
    AddAnimatedMesh(mesh);
  }
  if (!node.sequences.empty()) {
    // Sequence i becomes the controller's animation set i.
    auto* controller = new AnimController();
    delete mesh->controller;
    mesh->controller = controller;
    mesh->skinning_method = RenderInstance.SkinningMethod;
    for (B3DSequence& sequence : node.sequences) {
      // The rate is corrected in the record itself, so child nodes, which are built afterwards and
      // may inherit this list, read 30 too.
      if (sequence.fps == 0) sequence.fps = 30;
      controller->sets.push_back(AnimationSet::FromSequence(sequence));
    }
  }
}

}  // namespace

void AddAnimatedMesh(Mesh* mesh) { AnimatedMeshList.Add(mesh); }

void DX9_LoadMesh(Mesh* mesh, const char* file_name) { LoadInto(mesh, file_name, false); }

void DX9_LoadAnimMesh(Mesh* mesh, const char* file_name) { LoadInto(mesh, file_name, true); }

void ReadModel(const char* file_name, bool animated, ModelFile* out) {
  const char* function = LoadFunction(animated);
  CheckAs(DX9_GetMeshFileType(file_name) == 0, function, "Unsupported mesh file type!");
  B3DLoader loader;
  CheckAs(loader.LoadFile(file_name, out->root, out->textures, out->brushes), function,
          "Failed loading mesh from B3D file!");
}

// The textures must be loaded before the build, since ApplyBrush copies the texture out of each
// entry. `held` lives until this function returns, which keeps them alive until the surfaces have
// taken them.
void BuildModel(Mesh* mesh, const char* file_name, ModelFile& file, bool animated) {
  SetModelDirectory(file_name);
  std::vector<Ref<Texture>> held;
  LoadModelTextures(file.textures, &held);
  DX9_BuildMeshFromB3D(mesh, file.root, file.textures, file.brushes, animated);
}

void DX9_BuildMeshFromB3D(Mesh* mesh, B3DNode& node, std::vector<B3DTexture>& textures,
                          std::vector<B3DBrush>& brushes, bool animated, const std::vector<B3DSequence>* inherited) {
  mesh->name = node.name;
  mesh->MeshHasGeometry = 1;
  mesh->standalone = 0;

  mesh->position = node.position;
  mesh->rotation = Quaternion(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w);
  mesh->anim_scale = node.scale;
  // UpdateWorldMatrix scales an entity by its own TotalScale only, so the parent's scale must be
  // multiplied in here: a parent of 2 and a node of 0.5 give 1. In a static build the parent still
  // has its scale at this point, because it is reset only after its children are built.
  if (mesh->parent != nullptr) {
    const Vector3& p = mesh->parent->anim_scale;
    mesh->anim_scale.Set(mesh->anim_scale.x * p.x, mesh->anim_scale.y * p.y, mesh->anim_scale.z * p.z);
  }
  // The fields above were written directly, without the setters that mark the entity dirty.
  mesh->MarkDirty();
  mesh->UpdateWorldMatrix();

  for (const B3DTriSet& set : node.tri_sets) BuildSurface(mesh, set, textures, brushes, animated);

  // A node without sequences plays those of the node above it, at every depth, so that
  // sequence i means the same frames on every mesh of the model.
  static const std::vector<B3DSequence> kNone;
  const std::vector<B3DSequence>& played = !node.sequences.empty() ? node.sequences : inherited ? *inherited : kNone;
  if (animated) AnimateNode(mesh, node, played);

  for (B3DNode& child : node.children) {
    // A bone never becomes a mesh. A static build skips it together with everything below it.
    if (child.bone_index == 0) {
      Mesh* child_mesh = DX9_CreatePivot();
      // The parent is attached before recursing, because the child's build reads the parent's
      // anim_scale and world matrix.
      child_mesh->SetParent(mesh);
      DX9_BuildMeshFromB3D(child_mesh, child, textures, brushes, animated, &played);
    } else if (animated && (child.bone_index == 1 || child.bone_index == B3DNode::kRootBone)) {
      AddAnimatedMesh(mesh);
      Skeleton::CreateBone(mesh, child, nullptr);
    }
  }

  if (animated) {
    // The controller plays on the skeleton its bones built.
    if (!node.sequences.empty()) mesh->controller->skeleton = mesh->skeleton;
    return;
  }
  // The vertices now hold the node's transform, and keeping it would apply it twice: a vertex at x
  // 1 in an unscaled, unturned node at x 5 is baked to 6 and would be drawn at 11. The reset waits
  // until the children are done, since their bakes go through this matrix.
  mesh->position = Vector3();
  mesh->anim_scale = Vector3(1, 1, 1);
  mesh->rotation = Quaternion();
  mesh->MarkDirty();
}

}  // namespace pelm
