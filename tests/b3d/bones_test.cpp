// Bone numbers, weights in the vertices and the grouping of bone children.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using b3dtest::BoneNode;
using b3dtest::MeshNode;
using b3dtest::Read;
using pelm::B3DNode;

const B3DNode& At(const B3DNode& root, std::initializer_list<int> path) {
  const B3DNode* n = &root;
  for (int i : path) {
    if (std::size_t(i) >= n->children.size()) throw std::out_of_range("no such child");
    n = &n->children[std::size_t(i)];
  }
  return *n;
}

struct NodeExpectation {
  std::initializer_list<int> path;
  const char* name;
  int bone_index;
};
struct VertexExpectation {
  std::initializer_list<int> mesh_path;
  int vertex;
  int bone;  // the first blend index
};

void Check(const B3DNode& root, std::initializer_list<NodeExpectation> nodes,
           std::initializer_list<VertexExpectation> vertices) {
  for (const NodeExpectation& e : nodes) {
    const B3DNode& n = At(root, e.path);
    EXPECT_EQ(n.name, e.name);
    EXPECT_EQ(n.bone_index, e.bone_index) << e.name;
  }
  for (const VertexExpectation& e : vertices) {
    const B3DNode& mesh = At(root, e.mesh_path);
    ASSERT_FALSE(mesh.tri_sets.empty()) << mesh.name;
    EXPECT_EQ(mesh.tri_sets[0].vertices[std::size_t(e.vertex)].bone[0], e.bone)
        << mesh.name << " vertex " << e.vertex;
  }
}

TEST(B3DBones, BoneMeshBoneNumbersOnPastTheMeshChild) {
  b3dw::Node root = MeshNode("Root", 4);
  root.children = {BoneNode("A", {{0, 0.5f}}), MeshNode("M", 3), BoneNode("B", {{1, 0.25f}})};
  b3dw::Scene s;
  s.roots = {root};
  B3DNode r = Read(s).root;
  // The mesh child first, then the grouping node holding both bones in file order.
  ASSERT_EQ(r.children.size(), 2u);
  Check(r, {{{0}, "M", 0}, {{1}, "loaderRootBone", 300}, {{1, 0}, "A", 1}, {{1, 1}, "B", 2}},
        {{{}, 0, 1}, {{}, 1, 2}});
  EXPECT_EQ(r.tri_sets[0].vertices[0].weight[0], 0.5f);
  EXPECT_EQ(r.tri_sets[0].vertices[1].weight[0], 0.25f);
  const B3DNode& group = r.children[1];
  EXPECT_TRUE(group.tri_sets.empty() && group.keys.empty() && group.bone_weights.empty());
  EXPECT_EQ(group.scale.x, 1.0f);
  EXPECT_EQ(group.rotation.w, 1.0f);
}

TEST(B3DBones, MeshWithTwoBonesThenBoneStartsAgainAtOne) {
  b3dw::Node m = MeshNode("M", 3);
  m.children = {BoneNode("M1", {{0, 1}}), BoneNode("M2", {{1, 1}})};
  b3dw::Node root = MeshNode("Root", 4);
  root.children = {m, BoneNode("B", {{2, 0.75f}})};
  b3dw::Scene s;
  s.roots = {root};
  B3DNode r = Read(s).root;
  // One bone child of Root: nothing regrouped there.
  ASSERT_EQ(r.children.size(), 2u);
  Check(r,
        {{{0}, "M", 0}, {{1}, "B", 1}, {{0, 0}, "loaderRootBone", 300}, {{0, 0, 0}, "M1", 1},
         {{0, 0, 1}, "M2", 2}},
        {{{}, 2, 1}, {{0}, 0, 1}, {{0}, 1, 2}});
}

TEST(B3DBones, ChainsNumberInFileOrderAndWeightTheNearestMesh) {
  b3dw::Node a = BoneNode("A", {{0, 1}});
  a.children = {BoneNode("A1", {{1, 1}})};
  b3dw::Node root = MeshNode("Root", 4);
  root.children = {a, BoneNode("B", {{2, 1}})};
  b3dw::Scene s;
  s.roots = {root};
  B3DNode r = Read(s).root;
  Check(r, {{{0}, "loaderRootBone", 300}, {{0, 0}, "A", 1}, {{0, 0, 0}, "A1", 2}, {{0, 1}, "B", 3}},
        {{{}, 0, 1}, {{}, 1, 2}, {{}, 2, 3}});
}

TEST(B3DBones, FifthBoneOnAVertexIsDroppedAndAllSetsStayIdentical) {
  b3dw::Node root = MeshNode("Root", 4);
  root.mesh->tri_sets.push_back(b3dw::TriangleSet{-1, {{1, 2, 3}}});
  for (int i = 1; i <= 5; ++i) root.children.push_back(BoneNode(std::string("B") + std::to_string(i), {{0, 0.1f * i}}));
  b3dw::Scene s;
  s.roots = {root};
  B3DNode r = Read(s).root;
  ASSERT_EQ(r.tri_sets.size(), 2u);
  for (const pelm::B3DTriSet& set : r.tri_sets) {
    const pelm::B3DVertex& v = set.vertices[0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v.bone[k], k + 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v.weight[k], 0.1f * (k + 1));
    EXPECT_EQ(set.vertices[1].bone[0], 0);
  }
  ASSERT_EQ(r.children.size(), 1u);
  EXPECT_EQ(r.children[0].children.size(), 5u);
  EXPECT_EQ(r.children[0].children[4].bone_index, 5);
  EXPECT_EQ(r.children[0].children[4].bone_weights.size(), 1u);  // kept, though no slot was free
}

TEST(B3DBones, WeightsNamingMissingVerticesAreSkipped) {
  b3dw::Node root = MeshNode("Root", 4);
  root.children = {BoneNode("A", {{-1, 1}, {4, 1}, {1, 0.5f}, {0x7FFFFFFF, 1}})};
  b3dw::Scene s;
  s.roots = {root};
  B3DNode r = Read(s).root;
  const B3DNode& a = r.children[0];
  EXPECT_EQ(a.bone_index, 1);
  ASSERT_EQ(a.bone_weights.size(), 1u);
  EXPECT_EQ(a.bone_weights[0].vertex_id, 1);
  EXPECT_EQ(a.bone_weights[0].weight, 0.5f);
  EXPECT_EQ(r.tri_sets[0].vertices[1].bone[0], 1);
  for (int i : {0, 2, 3}) EXPECT_EQ(r.tri_sets[0].vertices[std::size_t(i)].bone[0], 0) << i;
}

TEST(B3DBones, BoneWithoutTrianglesToWeightStillCountsAsABone) {
  // No mesh above at all, and a mesh node whose MESH has no TRIS.
  b3dw::Node pivot;
  pivot.name = "Pivot";
  pivot.children = {BoneNode("A", {{0, 1}})};
  b3dw::Node bare = MeshNode("Bare", 3);
  bare.mesh->tri_sets.clear();
  bare.children = {BoneNode("B", {{0, 1}})};
  b3dw::Node top = BoneNode("Top", {{0, 1}});
  for (const b3dw::Node& root : {pivot, bare, top}) {
    b3dw::Scene s;
    s.roots = {root};
    B3DNode r = Read(s).root;
    const B3DNode& bone = r.children.empty() ? r : r.children[0];
    EXPECT_EQ(bone.bone_index, 1) << root.name;
    EXPECT_TRUE(bone.bone_weights.empty()) << root.name;
  }
}

TEST(B3DBones, KeysOfEveryKindAndBoneKeysAreKept) {
  b3dw::Node bone = BoneNode("A", {{0, 1}});
  bone.keys = {b3dw::Keys{b3dw::Keys::kScale, {b3dw::Key{3, {9, 9, 9}, {2, 0.5f, 4}, {1, 0, 0, 0}}}},
               b3dw::Keys{0, {b3dw::Key{7, {}, {}, {}}}}};
  b3dw::Node root = MeshNode("Root", 3);
  root.children = {bone};
  b3dw::Scene s;
  s.roots = {root};
  B3DNode r = Read(s).root;
  const B3DNode& a = r.children[0];
  ASSERT_EQ(a.keys.size(), 2u);
  EXPECT_EQ(a.keys[0].flags, 2);
  EXPECT_EQ(a.keys[0].frame, 3);
  EXPECT_EQ(a.keys[0].scale.y, 0.5f);
  EXPECT_EQ(a.keys[0].position.x, 0.0f);  // not in the file
  EXPECT_EQ(a.keys[1].flags, 0);
  EXPECT_EQ(a.keys[1].frame, 7);
  EXPECT_EQ(a.keys[1].scale.x, 1.0f);
}

}  // namespace
