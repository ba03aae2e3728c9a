// Cost of a line, a box and an oval drawn through the exports, each counting the heap
// allocations it makes (none are expected: every call refills the one line buffer).
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/support/headless.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "pelm3d.h"

using pelm_bench::allocations;

namespace {

template <class Draw>
void Drawing(benchmark::State& state, Draw draw) {
  draw();  // the line buffer is made by the first drawing
  long before = 0, made = 0, calls = 0;
  for (auto _ : state) {
    before = allocations.load();
    draw();
    made += allocations.load() - before;
    if (++calls % 256 == 0) pelm::Device->Present();
  }
  state.counters["allocations/call"] = benchmark::Counter(double(made) / double(calls));
}

void BM_Line(benchmark::State& state) { Drawing(state, [] { pLine(10, 10, 300, 200); }); }
void BM_Box(benchmark::State& state) {
  Drawing(state, [&] { pRect(10, 10, 200, 100, static_cast<int>(state.range(0))); });
}
void BM_Oval(benchmark::State& state) {
  Drawing(state, [&] { pOval(10, 10, 200, 100, static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_Line);
BENCHMARK(BM_Box)->Arg(0)->Arg(1);
BENCHMARK(BM_Oval)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  pGraphics3D(640, 480, 32, 0, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
