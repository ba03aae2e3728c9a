// The B3D reader against files whose contents are known byte for byte: two written by hand,
// the rest described to the writer in the test itself.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/globals.h"
#include "engine/loaders/b3dloader.h"
#include "engine/loaders/helpers.h"
#include "hand_fixtures.h"
#include "support.h"

namespace {

using b3dtest::BoneNode;
using b3dtest::Loaded;
using b3dtest::MeshNode;
using b3dtest::Read;
using pelm::B3DNode;

void ExpectVector(const pelm::Vector3& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

void ExpectRotation(const pelm::B3DRotation& q, float x, float y, float z, float w) {
  EXPECT_EQ(q.x, x);
  EXPECT_EQ(q.y, y);
  EXPECT_EQ(q.z, z);
  EXPECT_EQ(q.w, w);
}

// ---- files written by hand ------------------------------------------------------------------

TEST(B3DHandFile, Version1EveryFieldReadBack) {
  Loaded l = Read(fixtures::kVersion1, sizeof fixtures::kVersion1);
  EXPECT_EQ(l.version, 1);

  ASSERT_EQ(l.textures.size(), 2u);
  const pelm::B3DTexture& t = l.textures[0];
  EXPECT_EQ(t.file, "wood.png");
  EXPECT_EQ(t.flags, 3);
  EXPECT_EQ(t.blend, 5);
  EXPECT_EQ(t.x_pos, 0.5f);
  EXPECT_EQ(t.y_pos, -1.0f);
  EXPECT_EQ(t.x_scale, 2.0f);
  EXPECT_EQ(t.y_scale, 4.0f);
  EXPECT_EQ(t.rotation, 90.0f);
  EXPECT_EQ(t.texture, nullptr);
  EXPECT_EQ(l.textures[1].file, "rock.png");
  EXPECT_EQ(l.textures[1].flags, 1);
  EXPECT_EQ(l.textures[1].x_scale, 1.0f);

  ASSERT_EQ(l.brushes.size(), 1u);
  const pelm::B3DBrush& b = l.brushes[0];
  EXPECT_EQ(b.name, "Red");
  EXPECT_EQ(b.red, 1.0f);
  EXPECT_EQ(b.green, 0.5f);
  EXPECT_EQ(b.blue, 0.25f);
  EXPECT_EQ(b.alpha, 0.75f);
  EXPECT_EQ(b.shininess, 0.5f);
  EXPECT_EQ(b.blend, 3);
  EXPECT_EQ(b.fx, 17.0f);
  const int ids[8] = {1, 0, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.texture_id[i], ids[i]) << i;

  const B3DNode& root = l.root;
  EXPECT_EQ(root.name, "Root");
  ExpectVector(root.position, 1, 2, 0);  // 0.000001 snaps to 0
  ExpectVector(root.scale, 2, 3, 4);
  ExpectRotation(root.rotation, -0.5f, 0, 1, 0.5f);  // the conjugate of (w 0.5, x 0.5, y 0, z -1)
  EXPECT_EQ(root.bone_index, 0);
  EXPECT_TRUE(root.bone_weights.empty());

  ASSERT_EQ(root.tri_sets.size(), 1u);
  const pelm::B3DTriSet& set = root.tri_sets[0];
  EXPECT_EQ(set.brush_id, 0);  // TRIS -1 takes the MESH brush
  EXPECT_EQ(set.vertex_alpha, 1);
  ASSERT_EQ(set.triangles.size(), 1u);
  EXPECT_EQ(set.triangles[0].index[0], 0);
  EXPECT_EQ(set.triangles[0].index[1], 1);
  EXPECT_EQ(set.triangles[0].index[2], 2);
  ASSERT_EQ(set.vertices.size(), 3u);
  struct Expected {
    float p[3], n[3];
    std::uint32_t color;
    float u, v;
  };
  const Expected vertices[3] = {
      {{0, 0, 0}, {0, 1, 0}, 0xFFFF7F00u, 0.25f, 0.75f},  // (1, 0.5, 0, 1)
      {{1, 0, 0}, {0, 1, 0}, 0x7FFFFFFFu, 1, 0},          // alpha 0.5
      {{0, 0, 1}, {0, 0, -1}, 0xFFFF00FFu, 0, 1},         // (2, -1, 1, 1) saturates
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const pelm::B3DVertex& v = set.vertices[i];
    ExpectVector(v.position, vertices[i].p[0], vertices[i].p[1], vertices[i].p[2]);
    ExpectVector(v.normal, vertices[i].n[0], vertices[i].n[1], vertices[i].n[2]);
    EXPECT_EQ(v.color, vertices[i].color);
    EXPECT_EQ(v.u0, vertices[i].u);
    EXPECT_EQ(v.v0, vertices[i].v);
    EXPECT_EQ(v.u1, 0.0f);
    EXPECT_EQ(v.v1, 0.0f);
    ExpectVector(v.binormal, 0, 1, 0);
    ExpectVector(v.tangent, 1, 0, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v.bone[k], 0);
  }

  ASSERT_EQ(root.keys.size(), 2u);
  EXPECT_EQ(root.keys[0].flags, 5);
  EXPECT_EQ(root.keys[0].set, 0);
  EXPECT_EQ(root.keys[0].frame, 0);
  ExpectVector(root.keys[0].position, 1, 2, 3);
  ExpectVector(root.keys[0].scale, 1, 1, 1);
  ExpectRotation(root.keys[0].rotation, 0, 0, 0, 1);
  EXPECT_EQ(root.keys[1].frame, 10);
  ExpectVector(root.keys[1].position, 0, 4, 0);
  ExpectRotation(root.keys[1].rotation, -0.5f, -0.5f, -0.5f, 0.5f);

  // ANIM of 31 frames: frames 0 to 30.
  ASSERT_EQ(root.sequences.size(), 1u);
  EXPECT_EQ(root.sequences[0].flags, 0);
  EXPECT_EQ(root.sequences[0].start_frame, 0);
  EXPECT_EQ(root.sequences[0].end_frame, 30);
  EXPECT_EQ(root.sequences[0].fps, 30.0f);

  ASSERT_EQ(root.children.size(), 1u);
  const B3DNode& child = root.children[0];
  EXPECT_EQ(child.name, "Child");
  ExpectRotation(child.rotation, 0, 0, 0, 1);
  ASSERT_EQ(child.sequences.size(), 1u);  // inherited from its mesh node
  EXPECT_EQ(child.sequences[0].end_frame, 30);
  EXPECT_TRUE(child.tri_sets.empty());
}

TEST(B3DHandFile, Version2AnimLengthCountsRecordsOnly) {
  Loaded l = Read(fixtures::kVersion2, sizeof fixtures::kVersion2);
  EXPECT_EQ(l.version, 2);
  ASSERT_EQ(l.root.sequences.size(), 2u);
  const pelm::B3DSequence& a = l.root.sequences[0];
  const pelm::B3DSequence& b = l.root.sequences[1];
  EXPECT_EQ(a.flags, 7);
  EXPECT_EQ(a.start_frame, 0);
  EXPECT_EQ(a.end_frame, 10);
  EXPECT_EQ(a.fps, 25.0f);
  EXPECT_EQ(b.flags, 7);
  EXPECT_EQ(b.start_frame, 10);
  EXPECT_EQ(b.end_frame, 20);
  EXPECT_EQ(b.fps, 0.0f);
  ASSERT_EQ(l.root.children.size(), 1u);
  EXPECT_EQ(l.root.children[0].name, "C");
  EXPECT_EQ(l.root.children[0].sequences.size(), 2u);
  EXPECT_TRUE(l.root.children[0].children.empty());
}

// The writer, given the same description, must produce the hand-written bytes.
TEST(B3DHandFile, WriterProducesTheSameBytes) {
  b3dw::Scene s;
  s.textures = {b3dw::Texture{"maps/wood.png", 3, 5, 0.5f, -1, 2, 4, 90}, b3dw::Texture{.file = "maps\\rock.png"}};
  s.brushes = {b3dw::Brush{"Red", 1, 0.5f, 0.25f, 0.75f, 0.5f, 3, 17, {1, 0}}};
  b3dw::Node root;
  root.name = "Root";
  root.position = {1, 2, 0.000001f};
  root.scale = {2, 3, 4};
  root.rotation = {0.5f, 0.5f, 0, -1};
  b3dw::Mesh mesh;
  mesh.brush_id = 0;
  mesh.flags = 3;
  mesh.tex_coord_sets = 1;
  mesh.tex_coord_set_size = 2;
  mesh.vertices = {b3dw::Vertex{{0, 0, 0}, {0, 1, 0}, {1, 0.5f, 0, 1}, {0.25f, 0.75f}},
                   b3dw::Vertex{{1, 0, 0}, {0, 1, 0}, {1, 1, 1, 0.5f}, {1, 0}},
                   b3dw::Vertex{{0, 0, 1}, {0, 0, -1}, {2, -1, 1, 1}, {0, 1}}};
  mesh.tri_sets = {b3dw::TriangleSet{-1, {{0, 1, 2}}}};
  root.mesh = mesh;
  root.keys = {b3dw::Keys{5, {b3dw::Key{0, {1, 2, 3}, {1, 1, 1}, {1, 0, 0, 0}},
                              b3dw::Key{10, {0, 4, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}}}}};
  root.anim = b3dw::Anim{0, 31, 30, {}};
  b3dw::Node child;
  child.name = "Child";
  root.children = {child};
  s.roots = {root};
  std::vector<std::uint8_t> bytes = b3dw::Write(s);
  ASSERT_EQ(bytes.size(), sizeof fixtures::kVersion1);
  EXPECT_EQ(std::memcmp(bytes.data(), fixtures::kVersion1, bytes.size()), 0);

  b3dw::Scene v2;
  v2.version = 2;
  b3dw::Node n;
  n.name = "N";
  n.anim = b3dw::Anim{7, 0, 0, {{0, 10, 25}, {10, 20, 0}}};
  b3dw::Node c;
  c.name = "C";
  n.children = {c};
  v2.roots = {n};
  bytes = b3dw::Write(v2);
  ASSERT_EQ(bytes.size(), sizeof fixtures::kVersion2);
  EXPECT_EQ(std::memcmp(bytes.data(), fixtures::kVersion2, bytes.size()), 0);
}

// ---- structure ------------------------------------------------------------------------------

TEST(B3DNodes, NestedNodesKeepFileOrderAndTransforms) {
  b3dw::Node root = MeshNode("Root", 3);
  for (const char* name : {"A", "B", "C"}) {
    b3dw::Node n;
    n.name = name;
    n.position = {float(name[0] - 'A'), 5, 0};
    root.children.push_back(n);
  }
  b3dw::Node deep;
  deep.name = "B1";
  deep.scale = {2, 2, 2};
  root.children[1].children.push_back(deep);
  b3dw::Scene s;
  s.roots = {root};
  Loaded l = Read(s);
  ASSERT_EQ(l.root.children.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.root.children[i].name, std::string(1, char('A' + i)));
    ExpectVector(l.root.children[i].position, float(i), 5, 0);
  }
  ASSERT_EQ(l.root.children[1].children.size(), 1u);
  EXPECT_EQ(l.root.children[1].children[0].name, "B1");
  ExpectVector(l.root.children[1].children[0].scale, 2, 2, 2);
}

// A rotation of (0, 0, 0, 0), in a node or a key, is the identity rather than a NaN factory.
TEST(B3DNodes, ZeroRotationReadsAsTheIdentity) {
  b3dw::Node root = MeshNode("Root", 3);
  root.rotation = {0, 0, 0, 0};
  b3dw::Node child;
  child.name = "Child";
  child.rotation = {0, 0, 0, 0};
  b3dw::Key key;
  key.rotation = {0, 0, 0, 0};
  child.keys.push_back(b3dw::Keys{b3dw::Keys::kRotation, {key}});
  root.children.push_back(child);
  b3dw::Scene s;
  s.roots = {root};
  Loaded l = Read(s);
  for (const pelm::B3DRotation& r : {l.root.rotation, l.root.children.at(0).rotation}) {
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(r.w, 1.0f);
  }
  ASSERT_EQ(l.root.children[0].keys.size(), 1u);
  EXPECT_EQ(l.root.children[0].keys[0].rotation.w, 1.0f);
}

TEST(B3DNodes, SecondTopLevelNodeReplacesTheFirst) {
  b3dw::Scene s;
  b3dw::Node second;
  second.name = "Second";
  s.roots = {MeshNode("First", 3), second};
  Loaded l = Read(s);
  EXPECT_EQ(l.root.name, "Second");
  EXPECT_TRUE(l.root.tri_sets.empty());
}

TEST(B3DNodes, RootNeverInheritsAndChildWithOwnAnimKeepsIt) {
  b3dw::Node root = MeshNode("Root", 3);
  root.anim = b3dw::Anim{1, 11, 24, {}};
  b3dw::Node own;
  own.name = "Own";
  own.anim = b3dw::Anim{2, 5, 12, {}};
  root.children = {own};
  b3dw::Scene s;
  s.roots = {root};
  Loaded l = Read(s);
  ASSERT_EQ(l.root.sequences.size(), 1u);
  EXPECT_EQ(l.root.sequences[0].end_frame, 10);
  ASSERT_EQ(l.root.children[0].sequences.size(), 1u);
  EXPECT_EQ(l.root.children[0].sequences[0].flags, 2);
  EXPECT_EQ(l.root.children[0].sequences[0].end_frame, 4);

  b3dw::Scene lone;
  lone.roots = {b3dw::Node()};
  lone.roots[0].name = "Alone";
  EXPECT_TRUE(Read(lone).root.sequences.empty());
}

// ---- meshes ---------------------------------------------------------------------------------

TEST(B3DMesh, EveryTriangleSetHoldsAllVerticesAndTakesTheMeshBrush) {
  b3dw::Node node = MeshNode("M", 5);
  node.mesh->brush_id = 4;
  node.mesh->tri_sets = {b3dw::TriangleSet{-1, {{0, 1, 2}}}, b3dw::TriangleSet{2, {{2, 3, 4}, {4, 3, 2}}}};
  b3dw::Scene s;
  s.roots = {node};
  Loaded l = Read(s);
  ASSERT_EQ(l.root.tri_sets.size(), 2u);
  EXPECT_EQ(l.root.tri_sets[0].brush_id, 4);
  EXPECT_EQ(l.root.tri_sets[1].brush_id, 2);
  EXPECT_EQ(l.root.tri_sets[0].triangles.size(), 1u);
  EXPECT_EQ(l.root.tri_sets[1].triangles.size(), 2u);
  for (const pelm::B3DTriSet& set : l.root.tri_sets) {
    ASSERT_EQ(set.vertices.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(set.vertices[i].position.x, float(i));
    EXPECT_EQ(set.vertices[0].color, 0x00FFFFFFu);  // no colours in the file
    EXPECT_EQ(set.vertex_alpha, 0);
  }
}

TEST(B3DMesh, VertexAlphaOnlyWhenATriangleTouchesATranslucentVertex) {
  struct Case {
    int flags;
    int triangle[3];
    int expected;
  } cases[] = {
      {b3dw::Mesh::kColors, {0, 1, 2}, 0},  // vertex 3 is translucent but unused
      {b3dw::Mesh::kColors, {1, 2, 3}, 1},
      {0, {1, 2, 3}, 0},  // no colours in the file: the default alpha 0 does not count
  };
  for (const Case& c : cases) {
    b3dw::Node node = MeshNode("M", 4);
    node.mesh->flags = c.flags;
    node.mesh->vertices[3].color = {1, 1, 1, 0.5f};
    node.mesh->tri_sets = {b3dw::TriangleSet{-1, {{c.triangle[0], c.triangle[1], c.triangle[2]}}}};
    b3dw::Scene s;
    s.roots = {node};
    EXPECT_EQ(Read(s).root.tri_sets[0].vertex_alpha, c.expected) << c.flags << " " << c.triangle[0];
  }
}

TEST(B3DMesh, TextureCoordinateSetsOfAnySizeKeepTheReaderInStep) {
  struct Case {
    int sets, size;
    float u0, v0, u1, v1;
  } cases[] = {
      {3, 3, 10, 11, 13, 14},  // nine floats a vertex: 10 11 12 | 13 14 15 | 16 17 18
      {1, 1, 10, 0, 0, 0},     // a set of size 1 leaves v at 0
      {2, 2, 10, 11, 12, 13},
      {0, 4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sets << "x" << c.size);
    b3dw::Node node = MeshNode("M", 3);
    b3dw::Mesh& m = *node.mesh;
    m.flags = b3dw::Mesh::kNormals | b3dw::Mesh::kColors;
    m.tex_coord_sets = c.sets;
    m.tex_coord_set_size = c.size;
    for (auto& v : m.vertices) v.tex_coords = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    m.vertices[2].normal = {0, -1, 0};
    b3dw::Scene s;
    s.roots = {node};
    Loaded l = Read(s);
    ASSERT_EQ(l.root.tri_sets.size(), 1u);
    const auto& vs = l.root.tri_sets[0].vertices;
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_EQ(vs[2].position.x, 2.0f);
    EXPECT_EQ(vs[2].normal.y, -1.0f);
    EXPECT_EQ(vs[2].color, 0xFFFFFFFFu);
    EXPECT_EQ(vs[2].u0, c.u0);
    EXPECT_EQ(vs[2].v0, c.v0);
    EXPECT_EQ(vs[2].u1, c.u1);
    EXPECT_EQ(vs[2].v1, c.v1);
  }
}

TEST(B3DMesh, TrianglesNamingMissingVerticesAreDropped) {
  b3dw::Node node = MeshNode("M", 4);
  node.mesh->tri_sets = {b3dw::TriangleSet{
      -1, {{0, 1, 2}, {0, 1, 4}, {-1, 0, 1}, {65536, 0, 1}, {1, 2, 3}, {2, 3, 0x7FFFFFFF}}}};
  b3dw::Scene s;
  s.roots = {node};
  Loaded l = Read(s);
  const auto& tris = l.root.tri_sets[0].triangles;
  ASSERT_EQ(tris.size(), 2u);
  EXPECT_EQ(tris[0].index[2], 2);
  EXPECT_EQ(tris[1].index[0], 1);
  EXPECT_EQ(tris[1].index[2], 3);
}

// ---- textures and brushes -------------------------------------------------------------------

TEST(B3DTextures, NameKeepsWhatFollowsTheLastSeparatorOfEitherKind) {
  struct Case {
    const char* file;
    const char* expected;
  } cases[] = {
      {"maps/wood.png", "wood.png"},     {"maps\\wood.png", "wood.png"},
      {"a\\b/wood.png", "wood.png"},     {"a/b\\wood.png", "wood.png"},  // the later separator wins
      {"wood.png", "wood.png"},          {"maps/", ""},
  };
  b3dw::Scene s;
  for (const Case& c : cases) s.textures.push_back(b3dw::Texture{.file = c.file});
  Loaded l = Read(s);
  ASSERT_EQ(l.textures.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(l.textures[i].file, cases[i].expected) << cases[i].file;
}

TEST(B3DTextures, BrushIdSlotsPastEightAreReadAndDropped) {
  struct Case {
    int slots;
    std::vector<int> ids;
  } cases[] = {
      {0, {}},
      {3, {4, 5, 6}},
      {8, {0, 1, 2, 3, 4, 5, 6, 7}},
      {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    b3dw::Scene s;
    s.brush_texture_slots = c.slots;
    s.brushes = {b3dw::Brush{.name = "One", .blend = 2, .textures = c.ids},
                 b3dw::Brush{.name = "Two", .red = 0.5f, .fx = 3, .textures = {}}};
    Loaded l = Read(s);
    ASSERT_EQ(l.brushes.size(), 2u);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(l.brushes[0].texture_id[i], i < int(c.ids.size()) ? c.ids[i] : -1) << i;
    EXPECT_EQ(l.brushes[1].name, "Two");  // still in step
    EXPECT_EQ(l.brushes[1].red, 0.5f);
    EXPECT_EQ(l.brushes[1].fx, 3.0f);
    EXPECT_EQ(l.brushes[1].texture_id[0], -1);
  }
}

TEST(B3DHelpers, ModelDirectoryCutsAtTheLastSeparatorOfEitherKind) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\media/models\\tank.b3d", "C:\\media/models\\"},
      {"models/tank.b3d", "models\\"},
      {"tank.b3d", ""},
      {"C:\\media\\models/tank.b3d", "C:\\media\\models\\"},  // a later slash wins
      {"/abs/dir/tank.b3d", "/abs/dir\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(pelm::ModelDirectoryOf(c.path), c.expected) << c.path;
  pelm::SetModelDirectory("Media\\Visual/Scene1.b3d");
  EXPECT_EQ(pelm::ModelDirectory, "Media\\Visual\\");
  pelm::SetModelDirectory("plain.b3d");
  EXPECT_EQ(pelm::ModelDirectory, "");
}

TEST(B3DHelpers, FileTypeAndLoadFromDisk) {
  std::vector<std::uint8_t> cube = b3dw::Write(b3dw::CubeScene());
  b3dtest::TempFile model("cube.b3d", cube);
  b3dtest::TempFile other("other.b3d", {'B', 'B', '3', 'X', 0, 0, 0, 0});
  b3dtest::TempFile short_file("short.b3d", {'B', 'B', '3'});
  EXPECT_EQ(pelm::DX9_GetMeshFileType(model.path.c_str()), 0);
  EXPECT_EQ(pelm::DX9_GetMeshFileType(other.path.c_str()), 1);
  EXPECT_EQ(pelm::DX9_GetMeshFileType(short_file.path.c_str()), 1);

  pelm::B3DLoader loader;
  B3DNode root;
  std::vector<pelm::B3DTexture> textures;
  std::vector<pelm::B3DBrush> brushes;
  ASSERT_TRUE(loader.LoadFile(model.path.c_str(), root, textures, brushes));
  EXPECT_EQ(root.name, "Cube");
  ASSERT_EQ(root.tri_sets.size(), 1u);
  EXPECT_EQ(root.tri_sets[0].vertices.size(), 24u);
  EXPECT_EQ(root.tri_sets[0].triangles.size(), 12u);
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0].file, "crate.png");
}

// ---- reported failures ----------------------------------------------------------------------

const char* Report(const char* function, const char* message) {
  static std::string text;
  text = std::string("Function:   ") + function + "\\(\\)\nError message:\n" + message;
  return text.c_str();
}

TEST(B3DFailures, MissingFilesAreReported) {
  const char* missing = "/nonexistent/dir/model.b3d";
  EXPECT_EXIT(pelm::DX9_GetMeshFileType(missing), testing::ExitedWithCode(1),
              Report("DX9_LoadMesh", "Can't load mesh! File does not exists!"));
  EXPECT_EXIT(
      {
        B3DNode root;
        std::vector<pelm::B3DTexture> t;
        std::vector<pelm::B3DBrush> b;
        pelm::B3DLoader().LoadFile(missing, root, t, b);
      },
      testing::ExitedWithCode(1), Report("B3DLoader::LoadFile", "Can't open file with model!"));
}

TEST(B3DFailures, MalformedFilesReportThePartsText) {
  // A MESH whose first sub-chunk is not VRTS.
  b3dw::ChunkWriter no_vrts;
  no_vrts.Begin("BB3D");
  no_vrts.Int(1);
  no_vrts.Begin("NODE");
  no_vrts.String("N");
  for (int i = 0; i < 10; ++i) no_vrts.Float(0);
  no_vrts.Begin("MESH");
  no_vrts.Int(-1);
  no_vrts.Begin("TRIS");
  no_vrts.Int(-1);
  no_vrts.End();
  no_vrts.End();
  no_vrts.End();
  no_vrts.End();

  // An ANIM in a file of version 3.
  b3dw::Scene v3;
  v3.version = 3;
  v3.roots = {b3dw::Node()};
  v3.roots[0].anim = b3dw::Anim{0, 10, 30, {}};

  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* function;
    const char* message;
  } cases[] = {
      {{'B', 'B', '3'}, "B3DLoader::LoadFile", "File is not B3D model!"},
      {{}, "B3DLoader::LoadFile", "File is not B3D model!"},
      {{'N', 'O', 'D', 'E', 0, 0, 0, 0, 1, 0, 0, 0}, "B3DLoader::LoadFile", "File is not B3D model!"},
      {no_vrts.bytes(), "B3DLoader::ReadMesh", "Expected \"VRTS\" chunk!"},
      {b3dw::Write(v3), "B3DLoader::ReadNode", "Unsuported B3D file version!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EXIT(Read(c.bytes), testing::ExitedWithCode(1), Report(c.function, c.message));
  }
}

TEST(B3DFailures, OtherVersionsLoadWithoutAnim) {
  b3dw::Scene v3;
  v3.version = 7;
  v3.roots = {MeshNode("N", 3)};
  Loaded l = Read(v3);
  EXPECT_EQ(l.version, 7);
  EXPECT_EQ(l.root.tri_sets.size(), 1u);
}

}  // namespace
