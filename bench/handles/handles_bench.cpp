// What the live-object check costs an export: the lookup alone, and pEntityX / pTextureWidth
// with it, among few and many live objects of the family.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/support/headless.h"
#include "engine/frame/report.h"
#include "engine/node.h"
#include "pelm3d.h"

namespace {

// `count` pivots alive besides the one asked about.
std::vector<PHandle> Pivots(benchmark::State& state) {
  std::vector<PHandle> pivots;
  for (int i = 0; i < state.range(0); ++i) pivots.push_back(pCreatePivot(0));
  return pivots;
}

void Free(const std::vector<PHandle>& pivots) {
  for (PHandle p : pivots) pFreeEntity(p);
}

void BM_ResolveEntity(benchmark::State& state) {
  const auto others = Pivots(state);
  const PHandle pivot = pCreatePivot(0);
  for (auto _ : state) benchmark::DoNotOptimize(pelm::Resolve<pelm::Entity>(pivot));
  pFreeEntity(pivot);
  Free(others);
}

void BM_EntityX(benchmark::State& state) {
  const auto others = Pivots(state);
  const PHandle pivot = pCreatePivot(0);
  for (auto _ : state) benchmark::DoNotOptimize(pEntityX(pivot, 0));
  pFreeEntity(pivot);
  Free(others);
}

void BM_TextureWidth(benchmark::State& state) {
  const PHandle texture = pCreateTexture(8, 8, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(pTextureWidth(texture));
}

BENCHMARK(BM_ResolveEntity)->Arg(0)->Arg(1000)->Arg(100000);
BENCHMARK(BM_EntityX)->Arg(0)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextureWidth);

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  pGraphics3D(320, 240, 32, 0, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
