// The reader against an independent one: assimp opens the same files and must agree on node
// names and hierarchy, node positions, every triangle's positions, normals and texture
// coordinates, and the texture each brush names.
//
// What assimp changes on its own, even with no post-processing step requested:
// - it hands out a right-handed scene: z is negated in positions, normals and node
//   translations, and each face is wound the other way (our a, b, c is its c, b, a);
// - texture coordinates have v flipped (1 - v);
// - vertices are not shared between faces, so triangles are compared corner by corner;
// - one mesh per TRIS chunk, in file order;
// - texture names keep their directory, so only what follows the last separator is compared.
// Version 2 files are not compared: their ANIM form is this engine's own and assimp's reader
// does not know it. Scenes whose nodes have several bone children are avoided too, since the
// reader regroups those under "loaderRootBone".
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <set>

#include "skeletal/arm.h"
#include "support.h"

namespace {

using pelm::B3DNode;

std::string BaseName(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void ExpectMirrored(const pelm::Vector3& ours, const aiVector3D& theirs, const char* what) {
  EXPECT_FLOAT_EQ(ours.x, theirs.x) << what;
  EXPECT_FLOAT_EQ(ours.y, theirs.y) << what;
  EXPECT_FLOAT_EQ(ours.z, -theirs.z) << what;
}

void CompareNode(const B3DNode& ours, const aiNode& theirs, const aiScene& scene) {
  SCOPED_TRACE(ours.name);
  EXPECT_EQ(ours.name, theirs.mName.C_Str());
  const aiMatrix4x4& m = theirs.mTransformation;
  ExpectMirrored(ours.position, aiVector3D(m.a4, m.b4, m.c4), "node position");

  ASSERT_EQ(ours.tri_sets.size(), theirs.mNumMeshes);
  for (std::size_t s = 0; s < ours.tri_sets.size(); ++s) {
    const pelm::B3DTriSet& set = ours.tri_sets[s];
    const aiMesh& mesh = *scene.mMeshes[theirs.mMeshes[s]];
    ASSERT_EQ(set.triangles.size(), mesh.mNumFaces);
    for (std::size_t f = 0; f < set.triangles.size(); ++f) {
      const aiFace& face = mesh.mFaces[f];
      ASSERT_EQ(face.mNumIndices, 3u);
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "set " << s << " face " << f << " corner " << k);
        const pelm::B3DVertex& v = set.vertices[set.triangles[f].index[k]];
        unsigned i = face.mIndices[2 - k];
        ExpectMirrored(v.position, mesh.mVertices[i], "position");
        ASSERT_TRUE(mesh.HasNormals());
        ExpectMirrored(v.normal, mesh.mNormals[i], "normal");
        ASSERT_TRUE(mesh.HasTextureCoords(0));
        EXPECT_FLOAT_EQ(v.u0, mesh.mTextureCoords[0][i].x);
        EXPECT_FLOAT_EQ(v.v0, 1.0f - mesh.mTextureCoords[0][i].y);
      }
    }
  }

  ASSERT_EQ(ours.children.size(), theirs.mNumChildren);
  for (std::size_t c = 0; c < ours.children.size(); ++c) CompareNode(ours.children[c], *theirs.mChildren[c], scene);
}

b3dw::Scene NestedScene() {
  // Two TRIS chunks of different brushes, nodes at three levels with their own positions.
  b3dw::Scene s = b3dw::CubeScene();
  s.textures.push_back(b3dw::Texture{.file = "C:\\art\\stone.tga"});
  s.brushes.push_back(b3dw::Brush{.name = "Stone", .textures = {1}});
  b3dw::Node& cube = s.roots[0];
  b3dw::TriangleSet& first = cube.mesh->tri_sets[0];
  b3dw::TriangleSet second{1, {}};
  second.triangles.assign(first.triangles.begin() + 6, first.triangles.end());
  first.triangles.resize(6);
  cube.mesh->tri_sets.push_back(second);
  b3dw::Scene inner = b3dw::CubeScene();
  inner.roots[0].name = "Inner";
  inner.roots[0].position = {3, -2, 7};
  b3dw::Node middle;
  middle.name = "Middle";
  middle.position = {0, 4, -1};
  middle.children = {inner.roots[0]};
  cube.children = {middle};
  return s;
}

TEST(B3DAssimp, AgreesOnTheSampleScenes) {
  struct Case {
    const char* name;
    b3dw::Scene scene;
  } cases[] = {
      {"cube", b3dw::CubeScene()},
      {"demo", b3dw::DemoScene()},
      {"skinned", b3dw::SkinnedScene(1)},
      {"nested", NestedScene()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = b3dw::Write(c.scene);
    b3dtest::TempFile file(std::string(c.name) + ".b3d", bytes);
    b3dtest::Loaded ours = b3dtest::Read(bytes);

    Assimp::Importer importer;
    const aiScene* theirs = importer.ReadFile(file.path, 0);  // no post-processing
    ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
    ASSERT_NE(theirs->mRootNode, nullptr);
    CompareNode(ours.root, *theirs->mRootNode, *theirs);

    ASSERT_EQ(ours.brushes.size(), theirs->mNumMaterials);
    for (unsigned i = 0; i < theirs->mNumMaterials; ++i) {
      aiString path;
      const aiReturn found = theirs->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &path);
      int id = ours.brushes[i].texture_id[0];
      if (id < 0) {  // a brush without a texture in its first slot
        EXPECT_NE(found, aiReturn_SUCCESS) << "brush " << i;
        continue;
      }
      ASSERT_EQ(found, aiReturn_SUCCESS);
      EXPECT_EQ(ours.textures[std::size_t(id)].file, BaseName(path.C_Str())) << "brush " << i;
    }
  }
}

}  // namespace

namespace {

// Bones and keys of the skinned arm: assimp gives every bone of the mesh with its weights (on
// its own unshared vertices), and one channel per keyed node.
const aiNodeAnim* Channel(const aiScene& scene, const std::string& name) {
  if (scene.mNumAnimations == 0) return nullptr;
  const aiAnimation& a = *scene.mAnimations[0];
  for (unsigned i = 0; i < a.mNumChannels; ++i)
    if (name == a.mChannels[i]->mNodeName.C_Str()) return a.mChannels[i];
  return nullptr;
}

void CollectBones(const B3DNode& n, std::vector<const B3DNode*>* out) {
  if (n.bone_index > 0 && n.bone_index != B3DNode::kRootBone) out->push_back(&n);
  for (const B3DNode& c : n.children) CollectBones(c, out);
}

TEST(B3DAssimp, AgreesOnBonesWeightsAndKeys) {
  const std::vector<std::uint8_t> bytes = b3dw::Write(skeletal_test::Arm::Standard().Scene());
  b3dtest::TempFile file("arm.b3d", bytes);
  b3dtest::Loaded ours = b3dtest::Read(bytes);
  Assimp::Importer importer;
  const aiScene* theirs = importer.ReadFile(file.path, 0);
  ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
  ASSERT_EQ(theirs->mNumMeshes, 1u);
  const aiMesh& mesh = *theirs->mMeshes[0];
  const pelm::B3DTriSet& set = ours.root.tri_sets.at(0);
  // Their vertex i is our vertex at the same face corner (faces wound the other way).
  std::vector<int> ours_of(mesh.mNumVertices, -1);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    for (int k = 0; k < 3; ++k) ours_of[mesh.mFaces[f].mIndices[2 - k]] = set.triangles[f].index[k];

  std::vector<const B3DNode*> bones;
  CollectBones(ours.root, &bones);
  ASSERT_EQ(bones.size(), 3u);
  ASSERT_EQ(mesh.mNumBones, 3u);
  for (const B3DNode* bone : bones) {
    SCOPED_TRACE(bone->name);
    const aiBone* b = nullptr;
    for (unsigned i = 0; i < mesh.mNumBones; ++i)
      if (bone->name == mesh.mBones[i]->mName.C_Str()) b = mesh.mBones[i];
    ASSERT_NE(b, nullptr);
    // Every weight they give lands on a vertex of ours that names this bone with that weight,
    // and every vertex of ours naming it is among them.
    std::set<int> named;
    for (unsigned w = 0; w < b->mNumWeights; ++w) {
      const int v = ours_of.at(b->mWeights[w].mVertexId);
      ASSERT_GE(v, 0);
      named.insert(v);
      EXPECT_EQ(set.vertices[std::size_t(v)].bone[0], bone->bone_index);
      EXPECT_FLOAT_EQ(set.vertices[std::size_t(v)].weight[0], b->mWeights[w].mWeight);
    }
    for (std::size_t v = 0; v < set.vertices.size(); ++v) {
      if (set.vertices[v].bone[0] == bone->bone_index) {
        EXPECT_TRUE(named.count(int(v))) << "vertex " << v;
      }
    }

    // Keys: positions mirrored in z; a rotation turns the mirrored vector as ours turns the
    // vector, mirrored.
    const aiNodeAnim* channel = Channel(*theirs, bone->name);
    std::vector<const pelm::AnimKey*> positions, rotations;
    for (const pelm::AnimKey& k : bone->keys) {
      if (k.flags & pelm::AnimKey::kPosition) positions.push_back(&k);
      if (k.flags & pelm::AnimKey::kRotation) rotations.push_back(&k);
    }
    if (positions.empty() && rotations.empty()) continue;
    ASSERT_NE(channel, nullptr);
    if (!positions.empty()) {
      ASSERT_EQ(channel->mNumPositionKeys, positions.size());
      for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_DOUBLE_EQ(channel->mPositionKeys[i].mTime, positions[i]->frame);
        ExpectMirrored(positions[i]->position, channel->mPositionKeys[i].mValue, "key position");
      }
    }
    if (!rotations.empty()) {
      ASSERT_EQ(channel->mNumRotationKeys, rotations.size());
      for (std::size_t i = 0; i < rotations.size(); ++i) {
        EXPECT_DOUBLE_EQ(channel->mRotationKeys[i].mTime, rotations[i]->frame);
        const pelm::B3DRotation& r = rotations[i]->rotation;
        const skeletal_test::Quat q{r.x, r.y, r.z, r.w};
        const aiMatrix3x3 m = channel->mRotationKeys[i].mValue.GetMatrix();
        for (const skeletal_test::Vec v : {skeletal_test::Vec{1, 0, 0}, skeletal_test::Vec{0, 1, 0}, skeletal_test::Vec{0, 0, 1}}) {
          const skeletal_test::Vec mine = skeletal_test::Rotate(q, v);
          const aiVector3D other = m * aiVector3D(float(v.x), float(v.y), float(-v.z));
          EXPECT_NEAR(mine.x, other.x, 1e-5);
          EXPECT_NEAR(mine.y, other.y, 1e-5);
          EXPECT_NEAR(mine.z, -other.z, 1e-5);
        }
      }
    }
  }
  // The sequence: its length in frames and its rate.
  ASSERT_EQ(theirs->mNumAnimations, 1u);
  ASSERT_EQ(ours.root.sequences.size(), 1u);
  EXPECT_DOUBLE_EQ(theirs->mAnimations[0]->mTicksPerSecond, ours.root.sequences[0].fps);
  EXPECT_DOUBLE_EQ(theirs->mAnimations[0]->mDuration, ours.root.sequences[0].end_frame + 1);
}

}  // namespace
