// The mesh tree, surfaces, materials and textures a load makes from a written file, the baked
// and kept transforms, and the reports.
#include <pthread.h>

#include <cmath>

#include "engine/model_builder.h"
#include "engine/render.h"
#include "engine/skeletal/animcontroller.h"
#include "models_fixture.h"

namespace models_test {
namespace {

using pelm::Mesh;
using pelm::Surface;

class Models : public ModelFolder {};

b3dw::TriangleSet Set(int brush_id, std::vector<std::array<int, 3>> triangles) {
  b3dw::TriangleSet set;
  set.brush_id = brush_id;
  set.triangles = std::move(triangles);
  return set;
}

// Three vertices at the unit axis points with the normal +X, one triangle.
b3dw::Mesh AxisMesh() {
  b3dw::Mesh mesh;
  mesh.flags = b3dw::Mesh::kNormals;
  for (std::array<float, 3> p : {std::array<float, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
    b3dw::Vertex v;
    v.position = p;
    v.normal = {1, 0, 0};
    mesh.vertices.push_back(v);
  }
  mesh.tri_sets.push_back(Set(-1, {{0, 1, 2}}));
  return mesh;
}

b3dw::Node MeshNode(const char* name, std::array<float, 3> position, std::array<float, 3> scale,
                    std::array<float, 4> rotation) {
  b3dw::Node node;
  node.name = name;
  node.position = position;
  node.scale = scale;
  node.rotation = rotation;
  node.mesh = AxisMesh();
  return node;
}

// Root (0, 5, 0) scaled 3; its child A at (1, 0, 0) turned half about Y; A's child B at
// (0, 0, 1) turned half about Y again and scaled 2; and a bone below the root. A half turn
// maps (x, y, z) to (-x, y, -z) whichever way it is read.
b3dw::Scene ChainScene() {
  b3dw::Node b = MeshNode("B", {0, 0, 1}, {2, 2, 2}, {0, 0, 1, 0});
  b3dw::Node a = MeshNode("A", {1, 0, 0}, {1, 1, 1}, {0, 0, 1, 0});
  a.children.push_back(b);
  b3dw::Node bone;
  bone.name = "Bone";
  bone.bone = std::vector<std::pair<int, float>>{{0, 1.0f}};
  b3dw::Node root = MeshNode("Root", {0, 5, 0}, {3, 3, 3}, {1, 0, 0, 0});
  root.children = {a, bone};
  b3dw::Scene scene;
  scene.roots.push_back(root);
  return scene;
}

void ExpectNear(const pelm::Vector3& v, std::array<float, 3> want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(v.x, want[0], 1e-4f);
  EXPECT_NEAR(v.y, want[1], 1e-4f);
  EXPECT_NEAR(v.z, want[2], 1e-4f);
}

TEST_F(Models, TreeOfMeshNodesRootListedLast) {
  const std::string file = Write(ChainScene(), "chain.b3d");
  const std::size_t before = pelm::EntityList.Size();
  PHandle parent = pCreatePivot(0);
  Mesh* root = AsMesh(pLoadMesh(file.c_str(), parent));

  // Bones never become meshes: three meshes, the root last.
  ASSERT_EQ(pelm::EntityList.Size(), before + 1 + 3);
  EXPECT_EQ(pelm::EntityList[before + 3], root);
  ASSERT_EQ(root->children.size(), 1u);
  Mesh* a = static_cast<Mesh*>(root->children[0]);
  ASSERT_EQ(a->children.size(), 1u);
  Mesh* b = static_cast<Mesh*>(a->children[0]);
  EXPECT_EQ(pelm::EntityList[before + 1], a);
  EXPECT_EQ(pelm::EntityList[before + 2], b);
  EXPECT_EQ(root->parent, reinterpret_cast<pelm::Entity*>(parent));

  struct Expect {
    Mesh* mesh;
    const char* name;
    unsigned char standalone;
  } meshes[] = {{root, "Root", 1}, {a, "A", 0}, {b, "B", 0}};
  for (const Expect& e : meshes) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.mesh->name, e.name);
    EXPECT_EQ(e.mesh->standalone, e.standalone);
    EXPECT_EQ(e.mesh->MeshHasGeometry, 1);
    EXPECT_EQ(e.mesh->surfaces.size(), 1u);
  }
}

TEST_F(Models, StaticLoadBakesTheNodeChainIntoVertices) {
  Mesh* root = AsMesh(pLoadMesh(Write(ChainScene(), "chain.b3d").c_str(), 0));
  Mesh* a = static_cast<Mesh*>(root->children[0]);
  Mesh* b = static_cast<Mesh*>(a->children[0]);
  // World transforms by hand: root at (0, 5, 0) scale 3; A at 3 * (1, 0, 0) + root = (3, 5, 0),
  // scale 3, half turn; B at half turn of 3 * (0, 0, 1) + A = (3, 5, -3), scale 6, no turn.
  struct Case {
    Mesh* mesh;
    const char* name;
    std::array<float, 3> x, y, z, normal;  // the images of the three vertices and of +X
  } cases[] = {
      {root, "Root", {3, 5, 0}, {0, 8, 0}, {0, 5, 3}, {1, 0, 0}},
      {a, "A", {0, 5, 0}, {3, 8, 0}, {3, 5, -3}, {-1, 0, 0}},
      {b, "B", {9, 5, -3}, {3, 11, -3}, {3, 5, 3}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.mesh->position, {0, 0, 0}, "position reset");
    ExpectNear(c.mesh->anim_scale, {1, 1, 1}, "scale reset");
    EXPECT_FLOAT_EQ(c.mesh->rotation.w, 1.0f);
    Surface* s = c.mesh->surfaces[0];
    std::vector<pelm::Vertex> v = Vertices(s);
    ASSERT_EQ(v.size(), 3u);
    ExpectNear({v[0].x, v[0].y, v[0].z}, c.x, "vertex 0");
    ExpectNear({v[1].x, v[1].y, v[1].z}, c.y, "vertex 1");
    ExpectNear({v[2].x, v[2].y, v[2].z}, c.z, "vertex 2");
    for (const pelm::Vertex& each : v) ExpectNear({each.nx, each.ny, each.nz}, c.normal, "normal");
    // The bind pose holds the same vertices.
    const pelm::Vertex* pose = s->LockOVB();
    EXPECT_EQ(std::memcmp(pose, v.data(), v.size() * sizeof(pelm::Vertex)), 0);
    s->bind_pose_buffer->Unlock();
    // The model drawn where its entity stands: the world matrix is the identity.
    const pelm::Matrix4& world = c.mesh->GetWorldMatrix();
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(world.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  }
}

TEST_F(Models, AnimatedLoadKeepsNodeTransformsAndVertices) {
  Mesh* root = AsMesh(pLoadAnimMesh(Write(ChainScene(), "chain.b3d").c_str(), 0));
  Mesh* a = static_cast<Mesh*>(root->children[0]);
  Mesh* b = static_cast<Mesh*>(a->children[0]);
  ExpectNear(root->position, {0, 5, 0}, "root position");
  ExpectNear(a->position, {1, 0, 0}, "A position");
  ExpectNear(b->position, {0, 0, 1}, "B position");
  // The animation scale carries the parents' product.
  ExpectNear(root->anim_scale, {3, 3, 3}, "root scale");
  ExpectNear(a->anim_scale, {3, 3, 3}, "A scale");
  ExpectNear(b->anim_scale, {6, 6, 6}, "B scale");
  // The file's rotation (w, x, y, z) = (0, 0, 1, 0) read as its conjugate.
  EXPECT_NEAR(a->rotation.y, -1.0f, 1e-6f);
  EXPECT_NEAR(a->rotation.w, 0.0f, 1e-6f);
  for (Mesh* m : {root, a, b}) {
    std::vector<pelm::Vertex> v = Vertices(m->surfaces[0]);
    ExpectNear({v[0].x, v[0].y, v[0].z}, {1, 0, 0}, "vertex as in the file");
    EXPECT_EQ(m->standalone, m == root ? 1 : 0);
  }
}

// What an animated load gives each mesh: a self-animator for node keys, a controller with one
// animation set per sequence, a skeleton for bones.
TEST_F(Models, AnimatedLoadHandsKeysSequencesAndBonesOver) {
  b3dw::Scene scene;
  scene.version = 2;
  b3dw::Node root = MeshNode("Root", {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 0});
  b3dw::Keys keys;
  keys.flags = b3dw::Keys::kPosition;
  keys.keys.resize(2);
  keys.keys[1].frame = 10;
  root.keys.push_back(keys);
  b3dw::Anim anim;
  anim.sequences.resize(2);
  anim.sequences[0].end_frame = 10;  // fps 0
  anim.sequences[1].start_frame = 10;
  anim.sequences[1].end_frame = 20;
  anim.sequences[1].fps = 24;
  root.anim = anim;
  // Two bones below the root are grouped under one node; the child mesh inherits the sequences.
  for (const char* name : {"Hip", "Neck"}) {
    b3dw::Node bone;
    bone.name = name;
    bone.bone = std::vector<std::pair<int, float>>{{0, 1.0f}};
    root.children.push_back(bone);
  }
  root.children.push_back(MeshNode("Hat", {0, 1, 0}, {1, 1, 1}, {1, 0, 0, 0}));
  scene.roots.push_back(root);

  const std::size_t animated_before = pelm::AnimatedMeshList.Size();
  Mesh* mesh = AsMesh(pLoadAnimMesh(Write(scene, "walker.b3d").c_str(), 0));
  ASSERT_EQ(mesh->children.size(), 1u);
  Mesh* hat = static_cast<Mesh*>(mesh->children[0]);

  EXPECT_NE(mesh->self_animator, nullptr);
  EXPECT_EQ(hat->self_animator, nullptr);
  // The child inherits the sequences; a rate of 0 becomes 30.
  for (Mesh* m : {mesh, hat}) {
    SCOPED_TRACE(m->name);
    ASSERT_NE(m->controller, nullptr);
    ASSERT_EQ(m->controller->sets.size(), 2u);
    const pelm::AnimationSet& first = *m->controller->sets[0];
    const pelm::AnimationSet& second = *m->controller->sets[1];
    EXPECT_EQ(first.fps, 30.0f);
    EXPECT_EQ(first.frame_count, 10.0f);
    EXPECT_FLOAT_EQ(first.duration, 10.0f / 30.0f);
    EXPECT_EQ(second.fps, 24.0f);
    EXPECT_FLOAT_EQ(second.duration, 10.0f / 24.0f);
    EXPECT_EQ(m->skinning_method, pelm::RenderInstance.SkinningMethod);
    // The controller plays on the mesh's own skeleton.
    EXPECT_EQ(m->controller->skeleton, m->skeleton);
  }
  // The bones group under the root: it alone has a skeleton.
  EXPECT_NE(mesh->skeleton, nullptr);
  EXPECT_EQ(hat->skeleton, nullptr);
  // Listed once for its keys and once for its bones.
  ASSERT_EQ(pelm::AnimatedMeshList.Size(), animated_before + 2);
  EXPECT_EQ(pelm::AnimatedMeshList[animated_before], mesh);
  EXPECT_EQ(pelm::AnimatedMeshList[animated_before + 1], mesh);
  EXPECT_EQ(hat->name, "Hat");
}

TEST_F(Models, CubeSceneHoldsTheFilesGeometryAndTexture) {
  const b3dw::Scene scene = b3dw::CubeScene();
  const b3dw::Mesh& file_mesh = *scene.roots[0].mesh;
  // The texture is named "maps/crate.png": the name without its folder is looked up in the
  // model's folder.
  WritePng("models/crate.png", 4, 2, 0xFF336699);
  Mesh* cube = AsMesh(pLoadMesh(Write(scene, "models/cube.b3d").c_str(), 0));
  EXPECT_EQ(pelm::ModelDirectory, (std::filesystem::path(folder) / "models").string() + "\\");
  ASSERT_EQ(cube->surfaces.size(), 1u);
  Surface* s = cube->surfaces[0];
  EXPECT_EQ(s->vertex_count, int(file_mesh.vertices.size()));
  EXPECT_EQ(s->triangle_count, int(file_mesh.tri_sets[0].triangles.size()));
  const pelm::Triangle* t = s->LockIB();
  for (std::size_t i = 0; i < file_mesh.tri_sets[0].triangles.size(); ++i) {
    const auto& want = file_mesh.tri_sets[0].triangles[i];
    EXPECT_EQ((std::array<int, 3>{t[i].i0, t[i].i1, t[i].i2}), want) << "triangle " << i;
  }
  s->UnlockIB();
  std::vector<pelm::Vertex> v = Vertices(s);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const b3dw::Vertex& w = file_mesh.vertices[i];
    EXPECT_EQ((std::array<float, 5>{v[i].x, v[i].y, v[i].z, v[i].u0, v[i].v0}),
              (std::array<float, 5>{w.position[0], w.position[1], w.position[2], w.tex_coords[0], w.tex_coords[1]}))
        << "vertex " << i;
  }
  const float shine = scene.brushes[0].shininess;
  EXPECT_EQ(s->material.Specular.r, shine);
  EXPECT_EQ(s->material.Specular.a, shine);
  ASSERT_NE(s->layers[0].texture, nullptr);
  EXPECT_EQ(s->layers[0].texture->Width(), 4u);
  EXPECT_EQ(s->layers[0].texture->Height(), 2u);
  EXPECT_EQ(s->layers[1].texture, nullptr);
  // Bounds from the vertices: the unit box.
  ExpectNear(s->BoxMin(), {-1, -1, -1}, "box min");
  ExpectNear(s->BoxMax(), {1, 1, 1}, "box max");
}

// Hosts name models as they name textures: `\` separators and any case.
TEST_F(Models, ModelNamesFollowTheHostsFileRules) {
  WritePng("models/crate.png", 4, 2, 0xFF336699);
  Write(b3dw::CubeScene(), "models/cube.b3d");
  Mesh* cube = AsMesh(pLoadMesh((folder + "\\MODELS\\Cube.B3D").c_str(), 0));
  ASSERT_EQ(cube->surfaces.size(), 1u);
  EXPECT_GT(cube->surfaces[0]->vertex_count, 0);
  ASSERT_NE(cube->surfaces[0]->layers[0].texture, nullptr) << "the texture beside it, found as well";
  EXPECT_EQ(cube->surfaces[0]->layers[0].texture->Width(), 4u);
}

// One mesh, three sets: a brush with a texture that loads and one that does not, no brush, and
// a brush id the file does not have.
TEST_F(Models, BrushesAndTexturesReachTheSurfaces) {
  b3dw::Scene scene;
  scene.textures.resize(2);
  scene.textures[0] = {"c:\\art\\paint.png", 65536 | 1, 5, 0.25f, 0.5f, 2, 4, 30};
  scene.textures[1].file = "absent.png";
  scene.brushes.resize(2);
  scene.brushes[0] = {"Red", 0.8f, 0.2f, 0.4f, 0.5f, 0.3f, 3, 5, {0, 1}};
  scene.brushes[1].name = "Third";
  scene.brushes[1].textures = {-1, -1, 0};
  b3dw::Mesh mesh = AxisMesh();
  mesh.flags |= b3dw::Mesh::kColors;
  mesh.vertices[2].color = {1, 1, 1, 0.5f};
  mesh.vertices.push_back(b3dw::Vertex());
  mesh.tri_sets = {Set(0, {{0, 1, 2}}), Set(-1, {{0, 1, 3}}), Set(9, {{0, 1, 3}}), Set(1, {{0, 1, 3}})};
  b3dw::Node node;
  node.name = "Painted";
  node.mesh = mesh;
  scene.roots.push_back(node);
  WritePng("paint.png", 2, 2, 0xFFFF0000);
  pelm::AmbientLightColor[0] = 0.1f, pelm::AmbientLightColor[1] = 0.2f, pelm::AmbientLightColor[2] = 0.3f;
  Mesh* m = AsMesh(pLoadMesh(Write(scene, "painted.b3d").c_str(), 0));
  pelm::AmbientLightColor[0] = pelm::AmbientLightColor[1] = pelm::AmbientLightColor[2] = 0.5f;
  ASSERT_EQ(m->surfaces.size(), 4u);

  Surface* red = m->surfaces[0];
  EXPECT_EQ((std::array<float, 4>{red->material.Diffuse.r, red->material.Diffuse.g, red->material.Diffuse.b,
                                  red->material.Diffuse.a}),
            (std::array<float, 4>{0.8f, 0.2f, 0.4f, 0.5f}));
  EXPECT_EQ(red->material.Specular.g, 0.3f);
  EXPECT_EQ(red->blend, 3);
  EXPECT_EQ(red->fx, 5);
  EXPECT_EQ(red->vertex_alpha, 1);
  pelm::Texture* paint = red->layers[0].texture;
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(red->layers[1].texture, nullptr) << "a texture that fails to load leaves its layer empty";
  const pelm::TextureTransform& tt = paint->transform;
  EXPECT_EQ(tt.coordinate_set, 1);
  EXPECT_EQ(tt.blend, 5);
  EXPECT_EQ((std::array<float, 5>{tt.position_u, tt.position_v, tt.scale_u, tt.scale_v, tt.rotation}),
            (std::array<float, 5>{0.25f, 0.5f, 0.5f, 0.25f, 30.0f}));
  EXPECT_EQ(tt.flags, 65536 | 1);
  EXPECT_EQ(tt.has_transform, 1);

  // No brush, and a brush id beyond the file's list: the surface defaults.
  for (Surface* plain : {m->surfaces[1], m->surfaces[2]}) {
    EXPECT_EQ(plain->material.Diffuse.r, 1.0f);
    EXPECT_EQ(plain->material.Diffuse.a, 1.0f);
    EXPECT_EQ(plain->blend, 1);
    EXPECT_EQ(plain->vertex_alpha, 0);
    for (const pelm::TextureLayer& layer : plain->layers) EXPECT_EQ(layer.texture, nullptr);
  }
  // Slots keep their index; both surfaces share the texture record.
  EXPECT_EQ(m->surfaces[3]->layers[0].texture, nullptr);
  EXPECT_EQ(m->surfaces[3]->layers[2].texture, paint);
  for (Surface* s : m->surfaces) {
    EXPECT_EQ(s->material.Ambient.r, 0.1f);
    EXPECT_EQ(s->material.Ambient.b, 0.3f);
  }
}

TEST_F(Models, MeshWithGeometryOnlyBecomesStandalone) {
  const std::string file = Write(ChainScene(), "chain.b3d");
  for (void (*load)(Mesh*, const char*) : {pelm::DX9_LoadMesh, pelm::DX9_LoadAnimMesh}) {
    Mesh* mesh = AsMesh(pCreateCube(0));
    mesh->standalone = 0;
    const std::size_t listed = pelm::EntityList.Size();
    load(mesh, file.c_str());
    EXPECT_EQ(mesh->standalone, 1);
    EXPECT_EQ(mesh->surfaces.size(), 1u);
    EXPECT_TRUE(mesh->children.empty());
    EXPECT_EQ(pelm::EntityList.Size(), listed);
  }
}

struct ThreadLoad {
  PHandle (*load)(const char*, PHandle);
  std::string file;
  bool returned = false;
};

void* RunLoad(void* arg) {
  auto* job = static_cast<ThreadLoad*>(arg);
  job->load(job->file.c_str(), 0);
  job->returned = true;
  return nullptr;
}

// A tree of nodes without geometry: pivots only.
// On the main thread the test loads return the model rather than ending the thread, which
// would leave the process hanging.
TEST_F(Models, TestLoadsOnTheMainThreadReturnTheModel) {
  const std::string file = Write(b3dw::CubeScene(), "cube.b3d");
  for (auto load : {pLoadMeshTest, pLoadMeshInThread}) {
    Mesh* mesh = AsMesh(load(file.c_str(), 0));
    ASSERT_EQ(mesh->surfaces.size(), 1u);
  }
}

TEST_F(Models, TestLoadsEndTheCallingThreadAfterTheLoad) {
  b3dw::Node b;
  b.name = "B";
  b3dw::Node a;
  a.name = "A";
  a.children.push_back(b);
  b3dw::Node root;
  root.name = "Root";
  root.children.push_back(a);
  b3dw::Scene scene;
  scene.roots.push_back(root);
  const std::string file = Write(scene, "nodes.b3d");
  for (auto load : {pLoadMeshTest, pLoadMeshInThread}) {
    ThreadLoad job{load, file};
    const std::size_t before = pelm::EntityList.Size();
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, RunLoad, &job), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_FALSE(job.returned);
    // Read on the thread, built on this one by its next frame call.
    EXPECT_EQ(pelm::EntityList.Size(), before);
    pUpdateWorld(1);
    ASSERT_EQ(pelm::EntityList.Size(), before + 3);
    EXPECT_EQ(pelm::EntityList[before + 2]->name, "Root");
    EXPECT_EQ(pelm::EntityList[before + 2]->standalone, 1);
    EXPECT_EQ(pelm::EntityList[before]->standalone, 0);
  }
}

TEST_F(Models, FailuresAreReported) {
  const std::string not_b3d = folder + "/model.obj";
  {
    std::FILE* f = std::fopen(not_b3d.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("o Cube\nv 0 0 0\n", f);
    std::fclose(f);
  }
  const std::string missing = folder + "/missing.b3d";
  struct Case {
    PHandle (*load)(const char*, PHandle);
    const std::string* file;
    const char* function;
    const char* message;
  } cases[] = {
      {pLoadMesh, &not_b3d, "DX9_LoadMesh", "Unsupported mesh file type!"},
      {pLoadAnimMesh, &not_b3d, "DX9_LoadAnimMesh", "Unsupported mesh file type!"},
      {pLoadMesh, &missing, "DX9_LoadMesh", "Can't load mesh! File does not exists!"},
      {pLoadAnimMesh, &missing, "DX9_LoadMesh", "Can't load mesh! File does not exists!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    EXPECT_EXIT(c.load(c.file->c_str(), 0), testing::ExitedWithCode(1), Report(c.function, c.message));
  }
}

}  // namespace
}  // namespace models_test
