// Cost of drawing and measuring text, and of building a font's atlas; drawing counts the heap
// allocations it makes (none are expected). BM_FontMemory gives the heap a font keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/headless.h"
#include "engine/font/font.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "pelm3d.h"

using pelm_bench::allocations;

namespace {

const std::string& Line(int characters) {
  static std::string line;
  line.assign(static_cast<std::size_t>(characters), 'x');
  for (std::size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
  return line;
}

void TextDraw(benchmark::State& state, unsigned centre) {
  const std::string text = Line(static_cast<int>(state.range(0)));
  long before = 0, made = 0, calls = 0;
  for (auto _ : state) {
    before = allocations.load();
    pText(10, 10, text.c_str(), centre & 1, centre >> 1 & 1);
    made += allocations.load() - before;
    if (++calls % 256 == 0) pelm::Device->Present();
  }
  state.counters["allocations/call"] = benchmark::Counter(double(made) / double(calls));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Text(benchmark::State& state) { TextDraw(state, 0); }
void BM_TextCentred(benchmark::State& state) { TextDraw(state, 3); }
BENCHMARK(BM_Text)->Arg(16)->Arg(100)->Arg(1000);
BENCHMARK(BM_TextCentred)->Arg(100);

void BM_StringWidth(benchmark::State& state) {
  const std::string text = Line(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pStringWidth(text.c_str()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringWidth)->Arg(100);

void BM_LoadFont(benchmark::State& state) {
  for (auto _ : state) pFreeFont(pLoadFont("Arial", static_cast<int>(state.range(0)), 0, 0, 0));
}
BENCHMARK(BM_LoadFont)->Arg(12)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

// What the C library's allocator has handed out and not had back, mapped blocks included.
std::size_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// What a font holds on to: the heap in use after it was loaded and drawn with (the atlas's own
// copy and the device's, which the software device keeps on the heap too) less the heap
// before, with the atlas's sides. Each font is kept until the end, so that no atlas let go of
// meanwhile counts against the next; the smallest figure of the runs is given.
void BM_FontMemory(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  std::vector<PHandle> fonts;
  double kilobytes = 1e30;
  for (auto _ : state) {
    const std::size_t before = HeapBytes();
    const PHandle font = pLoadFont("Arial", points, 0, 0, 0);
    pText(10, 10, "Pelm3D", 0, 0);
    pelm::Device->Present();
    kilobytes = std::min(kilobytes, static_cast<double>(HeapBytes() - before) / 1024.0);
    fonts.push_back(font);
  }
  const auto* f = reinterpret_cast<const pelm::Font*>(fonts.back());
  state.counters["heap_KB"] = kilobytes;
  state.counters["atlas_width"] = f->atlas_width;
  state.counters["atlas_height"] = f->atlas_height;
  for (PHandle font : fonts) pFreeFont(font);
}
BENCHMARK(BM_FontMemory)->Arg(12)->Arg(24)->Arg(48)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  pGraphics3D(640, 480, 32, 0, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
