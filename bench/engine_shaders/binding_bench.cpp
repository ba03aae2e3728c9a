// Frames of meshes drawn through shader bindings and through an effect: the time per frame
// and the heap allocations per frame, which stay at 0 once the programs exist. Under the
// sanitizers run it with ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=0 (the counting
// operator new meets the GL driver's own allocations).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "bench/support/headless.h"
#include "engine/globals.h"
#include "pelm3d.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static long g_allocations = 0;
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string kFixtures = PELM_SHADER_FIXTURES;

struct AllocationCounter {
  benchmark::State& run;
  long start = g_allocations;
  explicit AllocationCounter(benchmark::State& r) : run(r) {}
  ~AllocationCounter() {
    run.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocations - start), benchmark::Counter::kAvgIterations);
  }
};

void StartGraphics() {
  static bool started = false;
  if (started) return;
  pelm_bench::Headless(true);
  pGraphics3D(320, 240, 32, 0, 0);
  started = true;
}

// A grid of cubes in front of the camera.
void Cubes(int count, void (*dress)(PHandle cube)) {
  pClearWorld(1, 1, 0);
  pCreateCamera(0);
  for (int i = 0; i < count; ++i) {
    PHandle cube = pCreateCube(0);
    pPositionEntity(cube, static_cast<float>(i % 10) * 2.5f - 11, static_cast<float>(i / 10) * 2.5f - 6, 30, 0);
    dress(cube);
  }
}

void Frames(benchmark::State& state) {
  pRenderWorld(0);  // programs are made at the first draw
  AllocationCounter count(state);
  for (auto _ : state) pRenderWorld(0);
}

void BM_ShaderBindings(benchmark::State& state) {
  StartGraphics();
  static PHandle vs = pLoadVertexShader((kFixtures + "/programs.hlsl").c_str(), "Transform", 1);
  static PHandle ps = pLoadPixelShader((kFixtures + "/programs.hlsl").c_str(), "Flat", 4);
  Cubes(static_cast<int>(state.range(0)), [](PHandle cube) {
    pSetEntityVertexShader(cube, vs);
    pSetEntityPixelShader(cube, ps);
    pSetVertexShaderMatrixSemantic(cube, "Wvp", 1);
    pSetVertexShaderMatrixSemantic(cube, "Probe", 0);
    pSetVertexShaderVector(cube, "Tint", 1, 0, 0, 1);
    pSetPixelShaderVector(cube, "Colour", 0, 1, 0, 1);
  });
  Frames(state);
}
BENCHMARK(BM_ShaderBindings)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Effect(benchmark::State& state) {
  StartGraphics();
  static PHandle fx = pLoadFXFile((kFixtures + "/techniques.fx").c_str());
  Cubes(static_cast<int>(state.range(0)), [](PHandle cube) {
    pSetEntityEffect(cube, fx);
    pSetEffectTechnique(cube, "Plain");
    pSetEffectMatrixSemantic(cube, "MatWorldViewProj", 1);
    pSetEffectVector(cube, "Colour", 0, 0, 1, 1);
  });
  Frames(state);
}
BENCHMARK(BM_Effect)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
