// Building a surface of N vertices and N triangles through pAddVertex and pAddTriangle, then
// reading its size once (which brings its bounds up to date). Growth is amortised: the time
// per addition stays flat as N grows (items_per_second), where a buffer rebuilt on every
// addition made it grow with N.
#include <benchmark/benchmark.h>

#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

void BM_AddVerticesAndTriangles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PHandle mesh = pCreateMesh(0);
    PHandle surface = pCreateSurface(mesh, 0);
    for (int i = 0; i < count; ++i) {
      pAddVertex(surface, static_cast<float>(i % 256), static_cast<float>(i / 256), 0, 0, 0, 0);
      pAddTriangle(surface, i, i / 2, i / 3);
    }
    benchmark::DoNotOptimize(pMeshWidth(mesh));
    pFreeEntity(mesh);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_AddVerticesAndTriangles)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  pGraphics3D(320, 240, 32, 2, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
