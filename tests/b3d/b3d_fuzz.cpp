// libFuzzer target for the B3D reader: any bytes must give either a result that holds the
// reader's invariants or one of the reader's own reports, and never a crash, a hang or a
// sanitizer finding.
//
// tools/test.sh runs it for 10 seconds on seeds written by b3dwrite. A longer run, from the
// project root:
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target b3d_fuzz b3dwrite
//   mkdir -p build/fuzz/b3d_corpus && build/fuzz/bin/b3dwrite --all build/fuzz/b3d_corpus
//   build/fuzz/bin/b3d_fuzz -max_total_time=3600 -rss_limit_mb=2048 -max_len=65536 \
//       -jobs=4 -workers=4 build/fuzz/b3d_corpus
//
// A crash leaves its input as crash-<hash> in the current folder; replay it with
// `build/fuzz/bin/b3d_fuzz crash-<hash>`.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/loaders/b3dloader.h"
#include "engine/loaders/helpers.h"
#include "fuzz_report.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckNode(const pelm::B3DNode& n) {
  for (const pelm::B3DTriSet& set : n.tri_sets) {
    Require(set.vertices.size() == n.tri_sets.front().vertices.size());
    Require(set.vertex_alpha <= 1);
    for (const pelm::B3DTriangle& t : set.triangles)
      for (std::uint16_t i : t.index) Require(i < set.vertices.size());
  }
  Require(n.bone_index >= 0);
  for (const pelm::B3DNode& c : n.children) CheckNode(c);
}

const char* const kReports[] = {"File is not B3D model!", "Expected \"VRTS\" chunk!",
                                "Unsuported B3D file version!"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pelm::B3DNode root;
  std::vector<pelm::B3DTexture> textures;
  std::vector<pelm::B3DBrush> brushes;
  try {
    pelm::B3DLoader loader;
    loader.LoadMemory(data, size, root, textures, brushes);
  } catch (const fuzz::Reported& r) {
    bool known = false;
    for (const char* text : kReports) known = known || std::strcmp(r.message, text) == 0;
    Require(known);
    return 0;
  }
  CheckNode(root);
  for (const pelm::B3DTexture& t : textures) Require(t.file.find_first_of("/\\") == std::string::npos);

  // The path rules take any text.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string dir = pelm::ModelDirectoryOf(text);
  Require(dir.empty() || dir.back() == '\\');
  return 0;
}
