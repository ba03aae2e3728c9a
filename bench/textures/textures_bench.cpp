// The per-draw cost of binding a surface's eight layers, and of rebuilding a texture matrix.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/support/headless.h"
#include "engine/frame/report.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"

namespace {

// Two textured layers and six empty ones, as a typical surface binds them every draw.
void BindEightLayers(benchmark::State& state) {
  auto* base = reinterpret_cast<pelm::Texture*>(pCreateTexture(64, 64, 0, 0));
  auto* detail = reinterpret_cast<pelm::Texture*>(pCreateTexture(64, 64, 4 + 16, 0));
  pScaleTexture(pelm::HandleOf(detail), 4, 4);
  pelm::Texture* layers[8] = {base, detail};
  for (auto _ : state)
    for (int i = 0; i < 8; ++i) pelm::BindTextureStage(i, layers[i], 0, false);
  state.SetItemsProcessed(state.iterations() * 8);
  for (pelm::Texture* t : {base, detail}) {
    pFreeTexture(pelm::HandleOf(t));
    delete t;
  }
}
BENCHMARK(BindEightLayers);

void TransformUpdate(benchmark::State& state) {
  pelm::TextureTransform t;
  float angle = 0;
  for (auto _ : state) {
    t.rotation = angle += 1.0f;
    t.Update();
    benchmark::DoNotOptimize(t.matrix);
  }
}
BENCHMARK(TransformUpdate);

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  pGraphics3D(160, 120, 32, 0, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
