// Files cut short or with lengths that lie: the reader ends cleanly, never reads outside the
// file and never loops past a chunk.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "support.h"

namespace {

using b3dtest::BoneNode;
using b3dtest::MeshNode;
using b3dtest::Read;
using pelm::B3DNode;

// What every result must satisfy whatever the file held.
void ExpectSound(const B3DNode& n) {
  for (const pelm::B3DTriSet& set : n.tri_sets) {
    EXPECT_EQ(set.vertices.size(), n.tri_sets[0].vertices.size());
    for (const pelm::B3DTriangle& t : set.triangles)
      for (std::uint16_t i : t.index) ASSERT_LT(i, set.vertices.size());
  }
  for (const B3DNode& c : n.children) ExpectSound(c);
}

b3dw::Scene RichScene(bool with_mesh) {
  b3dw::Scene s = b3dw::SkinnedScene(1);
  s.brushes.push_back(b3dw::Brush{.name = "Second", .textures = {0, 0, 0}});
  if (!with_mesh) {
    s.roots[0].mesh.reset();
    s.roots[0].children.push_back(BoneNode("Extra", {{0, 1}}));
  }
  return s;
}

std::vector<std::size_t> Find(const std::vector<std::uint8_t>& bytes, const char* tag) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], tag, 4) == 0) at.push_back(i);
  return at;
}

TEST(B3DRobustness, EveryPrefixOfAFileWithoutMeshesLoads) {
  std::vector<std::uint8_t> bytes = b3dw::Write(RichScene(false));
  for (std::size_t n = 4; n <= bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    b3dtest::Loaded l = Read(cut);
    ExpectSound(l.root);
    if (n == bytes.size()) {
      ASSERT_EQ(l.root.children.size(), 1u);  // the two bones, grouped
      EXPECT_EQ(l.root.children[0].children.size(), 2u);
    }
  }
}

TEST(B3DRobustness, EveryPrefixOfAFileWithMeshesLoadsOrReportsMissingVrts) {
  std::vector<std::uint8_t> bytes = b3dw::Write(RichScene(true));
  std::vector<std::size_t> meshes = Find(bytes, "MESH");
  ASSERT_EQ(meshes.size(), 1u);
  // Cut inside the MESH before its first sub-chunk's tag is whole: the tag read is not VRTS.
  const std::size_t lost_from = meshes[0] + 8, lost_to = meshes[0] + 16;
  for (std::size_t n = 4; n <= bytes.size(); ++n) {
    if (n >= lost_from && n < lost_to) continue;
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    ExpectSound(Read(cut).root);
  }
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(lost_from + 6));
  EXPECT_EXIT(Read(cut), testing::ExitedWithCode(1), "Expected \"VRTS\" chunk!");
}

TEST(B3DRobustness, LyingLengthsNeitherOverrunNorHang) {
  const std::vector<std::uint8_t> bytes = b3dw::Write(RichScene(true));
  const char* tags[] = {"TEXS", "BRUS", "NODE", "VRTS", "TRIS", "BONE", "KEYS", "ANIM", "MESH"};
  const std::int32_t lengths[] = {-1, INT_MIN, 0, 1, 3, 13, INT_MAX};
  for (const char* tag : tags) {
    for (std::int32_t length : lengths) {
      // A MESH too short for its VRTS header is a reported failure, tested elsewhere.
      if (std::strcmp(tag, "MESH") == 0 && length < 16) continue;
      SCOPED_TRACE(testing::Message() << tag << " " << length);
      std::vector<std::uint8_t> patched = bytes;
      for (std::size_t at : Find(bytes, tag))
        for (int k = 0; k < 4; ++k) patched[at + 4 + k] = std::uint8_t(std::uint32_t(length) >> (8 * k));
      ExpectSound(Read(patched).root);
    }
  }
}

TEST(B3DRobustness, ChunksLongerThanTheirParentStopAtItsEnd) {
  // A TRIS claiming the rest of the file ends with its MESH: the following node is still read.
  b3dw::Scene s;
  b3dw::Node root = MeshNode("Root", 3);
  root.children = {MeshNode("After", 3)};
  s.roots = {root};
  std::vector<std::uint8_t> bytes = b3dw::Write(s);
  std::size_t tris = Find(bytes, "TRIS")[0];
  for (int k = 0; k < 4; ++k) bytes[tris + 4 + k] = std::uint8_t(std::uint32_t(INT_MAX) >> (8 * k));
  B3DNode r = Read(bytes).root;
  ASSERT_EQ(r.tri_sets.size(), 1u);
  EXPECT_EQ(r.tri_sets[0].triangles.size(), 1u);
  ASSERT_EQ(r.children.size(), 1u);
  EXPECT_EQ(r.children[0].name, "After");
}

TEST(B3DRobustness, DeepNestingIsCutAtTheDepthLimit) {
  b3dw::ChunkWriter w;
  w.Begin("BB3D");
  w.Int(1);
  const int depth = pelm::B3DLoader::kMaxNodeDepth + 500;
  for (int i = 0; i < depth; ++i) {
    w.Begin("NODE");
    w.String("n");
    for (int k = 0; k < 10; ++k) w.Float(k == 3 || k == 4 || k == 5 || k == 6 ? 1.0f : 0.0f);
  }
  for (int i = 0; i <= depth; ++i) w.End();
  B3DNode r = Read(w.bytes()).root;
  int levels = 1;
  for (const B3DNode* n = &r; !n->children.empty(); n = &n->children[0]) ++levels;
  EXPECT_EQ(levels, pelm::B3DLoader::kMaxNodeDepth);
}

TEST(B3DRobustness, HugeCountsInTheFileNeitherOverrunNorStall) {
  struct Case {
    std::int32_t sets, size, n_texs;
    std::size_t vertices, brushes;
  } cases[] = {
      {INT_MAX, INT_MAX, INT_MAX, 0, 0},  // entries larger than any body: none read
      {INT_MAX, 0, 0, 3, 1},              // any number of empty sets costs nothing
      {0, INT_MAX, -5, 3, 1},
      {-1, -1, INT_MIN, 3, 1},
      {65536, 65536, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sets << " x " << c.size << ", " << c.n_texs);
    // Written with no coordinates and no brush ids; the counts are patched in after.
    b3dw::Scene s;
    s.roots = {MeshNode("M", 3)};
    s.brushes = {b3dw::Brush{.name = "B", .textures = {}}};
    std::vector<std::uint8_t> bytes = b3dw::Write(s);
    std::size_t vrts = Find(bytes, "VRTS")[0], brus = Find(bytes, "BRUS")[0];
    for (auto [at, value] : {std::pair{vrts + 12, c.sets}, {vrts + 16, c.size}, {brus + 8, c.n_texs}})
      for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = std::uint8_t(std::uint32_t(value) >> (8 * k));
    b3dtest::Loaded l = Read(bytes);
    EXPECT_EQ(l.brushes.size(), c.brushes);
    ASSERT_EQ(l.root.tri_sets.size(), 1u);
    EXPECT_EQ(l.root.tri_sets[0].vertices.size(), c.vertices);
    EXPECT_EQ(l.root.tri_sets[0].triangles.size(), c.vertices == 3 ? 1u : 0u);
  }
}

}  // namespace
