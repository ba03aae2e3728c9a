// The per-draw cost of Pipeline::Prepare: a draw like the one before (every cache hits and
// nothing is uploaded), a draw after a new world matrix, and draws alternating between two
// stage set-ups.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "bench/support/headless.h"
#include "platform/gpu/pipeline/pipeline.h"

// The replacements below pair malloc with free; GCC cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Heap allocations, counted to show that a draw allocates nothing once its programs exist.
static long g_allocations = 0;
// Replaces the global allocator for the whole program; the default array form forwards here, so
// arrays count too. A zero-size request becomes one byte because malloc(0) may return null, which
// would be taken for running out of memory and throw.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace pgpu;

// Reports the allocations per iteration of the timed loop.
struct AllocationCounter {
  benchmark::State& run;
  // Taken at construction, so the counter is declared after the fixture and any warm-up call.
  // Being declared later, it is also destroyed first, before the fixture's teardown can add to the
  // count.
  long start = g_allocations;
  explicit AllocationCounter(benchmark::State& r) : run(r) {}
  ~AllocationCounter() {
    // kAvgIterations divides the total by the iteration count: 3 allocations over 1000 iterations
    // show as 0.003, so a one-off allocation still leaves a trace.
    run.counters["allocs/draw"] = benchmark::Counter(static_cast<double>(g_allocations - start),
                                                     benchmark::Counter::kAvgIterations);
  }
};

// Render states are DWORDs, and float-valued ones hold the float's bit pattern: Bits(1.0f) is
// 0x3F800000, where a plain conversion would store 1.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Holds the window, the GL context and a fully described draw. The pipeline sits behind a pointer
// so that it can be made after the context is current and destroyed before the context goes.
struct Fixture {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<Pipeline> pipeline;
  DeviceState state;
  // state.lights points at this array, so it has to live as long as state.
  D3DLIGHTSLOT lights[2]{};
  DrawInputs inputs;

  Fixture() {
    // Done here since BENCHMARK_MAIN supplies main, and before SDL_Init, which picks the video
    // driver.
    pelm_bench::Headless(true);
    SDL_Init(SDL_INIT_VIDEO);
    // SDL reads these attributes when it creates the window and context, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = SDL_GL_CreateContext(window);
    pipeline = std::make_unique<Pipeline>();
    // A lit, fogged, textured surface as the engine draws one.
    DWORD* rs = state.render;
    rs[D3DRS_LIGHTING] = rs[D3DRS_SPECULARENABLE] = rs[D3DRS_NORMALIZENORMALS] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_AMBIENT] = 0xFF7F7F7Fu;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_FOGENABLE] = rs[D3DRS_RANGEFOGENABLE] = 1;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    rs[D3DRS_FOGSTART] = Bits(1.0f);
    rs[D3DRS_FOGEND] = Bits(1000.0f);
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_POINTSIZE] = rs[D3DRS_POINTSIZE_MIN] = Bits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = Bits(64.0f);
    // Two active stages multiply the texture colour into the running colour, while SELECTARG2
    // passes the running alpha through unchanged. Stages from 2 up are disabled, which ends the
    // cascade.
    for (DWORD n = 0; n < kTextureStageCount; ++n) {
      state.stage[n][D3DTSS_COLOROP] = n < 2 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
      state.stage[n][D3DTSS_ALPHAOP] = n < 2 ? D3DTOP_SELECTARG2 : D3DTOP_DISABLE;
      state.stage[n][D3DTSS_COLORARG1] = state.stage[n][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
      state.stage[n][D3DTSS_COLORARG2] = state.stage[n][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
      state.stage[n][D3DTSS_TEXCOORDINDEX] = n < 2 ? n : 0;
      state.texture[n] = Identity();
    }
    state.view = state.projection = Identity();
    for (auto& w : state.world) w = Identity();
    for (int i = 0; i < 2; ++i) {
      lights[i].valid = lights[i].enabled = true;
      lights[i].light.Type = i == 0 ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
      lights[i].light.Diffuse = {1, 1, 1, 1};
      lights[i].light.Direction = {0, 0, 1};
      lights[i].light.Range = 100;
      // The other two attenuation terms stay zero, so this constant term keeps the point light's
      // divisor at 1 throughout its range.
      lights[i].light.Attenuation0 = 1;
    }
    state.lights = lights;
    state.light_count = 2;
    state.material.Diffuse = {1, 1, 1, 1};
    state.material.Power = 100;
    state.viewport = {0, 0, 64, 64, 0.0f, 1.0f};
    inputs.attribute_mask = (1u << 0) | (1u << 3) | (1u << 6) | (1u << 8) | (1u << 9);
    inputs.textures[0] = inputs.textures[1] = TextureKind::k2D;
    inputs.target_width = inputs.target_height = 64;
    pipeline->Prepare(state, inputs, nullptr, nullptr);  // compile and link outside the timing
  }
  ~Fixture() {
    // Reset by hand: members are destroyed only after this body, when the context would already be
    // deleted.
    pipeline.reset();
    glFinish();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void BM_PrepareUnchangedState(benchmark::State& run) {
  Fixture f;
  AllocationCounter count(run);
  for (auto _ : run) f.pipeline->Prepare(f.state, f.inputs, nullptr, nullptr);
}
BENCHMARK(BM_PrepareUnchangedState);

void BM_PrepareChangedWorld(benchmark::State& run) {
  Fixture f;
  float x = 0.0f;
  AllocationCounter count(run);
  for (auto _ : run) {
    f.state.world[0].m[3][0] = (x += 0.001f);
    // Raised along with the matrix edit to mark the transforms as changed.
    ++f.state.transform_serial;
    f.pipeline->Prepare(f.state, f.inputs, nullptr, nullptr);
  }
  glFinish();
}
BENCHMARK(BM_PrepareChangedWorld);

void BM_PrepareAlternatingStages(benchmark::State& run) {
  Fixture f;
  f.state.stage[0][D3DTSS_COLOROP] = D3DTOP_ADD;
  ++f.state.render_serial;
  // The fixture has already prepared the MODULATE set-up; preparing ADD here means both exist
  // before counting and timing start.
  f.pipeline->Prepare(f.state, f.inputs, nullptr, nullptr);
  bool add = false;
  AllocationCounter count(run);
  for (auto _ : run) {
    // The flag flips before it is tested, so the iterations run ADD, MODULATE, ADD and so on; the
    // first one repeats the set-up prepared above.
    f.state.stage[0][D3DTSS_COLOROP] = (add = !add) ? D3DTOP_ADD : D3DTOP_MODULATE;
    ++f.state.render_serial;
    f.pipeline->Prepare(f.state, f.inputs, nullptr, nullptr);
  }
}
BENCHMARK(BM_PrepareAlternatingStages);

}  // namespace

BENCHMARK_MAIN();
