// Reading B3D files: a 100,000-vertex model from disk, and a skinned model whose mesh has
// several triangle sets, where every BONE chunk refreshes the sets' vertex copies.
//
//   build/release/bin/b3d_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "b3dwriter.h"
#include "engine/loaders/b3dloader.h"

namespace {

struct ModelFile {
  explicit ModelFile(const b3dw::Scene& scene, const char* name)
      : path("/tmp/pelm_b3d_bench_" + std::to_string(getpid()) + "_" + name) {
    b3dw::WriteFile(scene, path);
  }
  ~ModelFile() { std::remove(path.c_str()); }
  std::string path;
};

void Load(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    pelm::B3DNode root;
    std::vector<pelm::B3DTexture> textures;
    std::vector<pelm::B3DBrush> brushes;
    pelm::B3DLoader loader;
    loader.LoadFile(path.c_str(), root, textures, brushes);
    benchmark::DoNotOptimize(root);
  }
}

void BM_Read100kVertices(benchmark::State& state) {
  static ModelFile file(b3dw::GridScene(100000), "grid.b3d");
  Load(state, file.path);
  state.counters["vertices"] = 100000;
}
BENCHMARK(BM_Read100kVertices)->Unit(benchmark::kMillisecond);

// 4,000 vertices in 8 triangle sets, weighted by 64 bones of 62 or 63 vertices each.
b3dw::Scene SkinnedSets() {
  b3dw::Scene scene = b3dw::GridScene(4000);
  b3dw::Node& part = scene.roots[0].children[0];
  std::vector<std::array<int, 3>> all = part.mesh->tri_sets[0].triangles;
  part.mesh->tri_sets.clear();
  for (std::size_t s = 0; s < 8; ++s) {
    b3dw::TriangleSet set;
    for (std::size_t i = s; i < all.size(); i += 8) set.triangles.push_back(all[i]);
    part.mesh->tri_sets.push_back(set);
  }
  for (int b = 0; b < 64; ++b) {
    b3dw::Node bone;
    bone.name = "Bone" + std::to_string(b);
    std::vector<std::pair<int, float>> weights;
    for (int v = b; v < 4000; v += 64) weights.push_back({v, 1.0f});
    bone.bone = weights;
    part.children.push_back(bone);
  }
  return scene;
}

void BM_ReadSkinnedSets(benchmark::State& state) {
  static ModelFile file(SkinnedSets(), "skinned.b3d");
  Load(state, file.path);
}
BENCHMARK(BM_ReadSkinnedSets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
