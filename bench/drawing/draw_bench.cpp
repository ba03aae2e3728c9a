// Frame time of a scene of N lit cubes, each its own entity, under one point light at 640 by
// 480: the figure the engine is compared by. Prints the milliseconds per frame.
//
//   draw_bench [cubes...] [--frames F]      (default: 1000 and 10000 cubes, 100 frames)
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bench/support/headless.h"
#include "engine/globals.h"
#include "pelm3d.h"

// Every C++ allocation of the process is counted, so that the frames can show they make none.
namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Result {
  double milliseconds;
  double allocations_per_frame;
};

Result MeasureFrames(int cubes, int frames) {
  pClearWorld(1, 1, 0);
  PHandle camera = pCreateCamera(0);
  pCameraRange(camera, 1, 5000);
  PHandle light = pCreateLight(2);
  pPositionEntity(light, 0, 20, -10, 0);
  pLightRange(light, 500);
  // A square grid in front of the camera, every cube in view and lit.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
  const float spacing = 3.0f;
  const float half = static_cast<float>(side - 1) * spacing / 2;
  for (int i = 0; i < cubes; ++i) {
    PHandle cube = pCreateCube(0);
    pPositionEntity(cube, static_cast<float>(i % side) * spacing - half, static_cast<float>(i / side) * spacing - half,
                    half * 2.8f + 10, 0);
    pRotateEntity(cube, 20, static_cast<float>(i % 90), 0, 0);
  }
  // One frame to warm up buffers and programs.
  pRenderWorld(0);
  pFlip();
  long allocations_before = allocations.load();
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    pRenderWorld(0);
    pFlip();
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  long made = allocations.load() - allocations_before;
  pFreeEntity(light);
  pClearWorld(1, 1, 0);
  return {std::chrono::duration<double, std::milli>(elapsed).count() / frames,
          static_cast<double>(made) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  std::vector<int> counts;
  int frames = 100;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      frames = std::atoi(argv[++i]);
    else
      counts.push_back(std::atoi(argv[i]));
  }
  if (counts.empty()) counts = {1000, 10000};
  if (frames < 1) frames = 1;
  pGraphics3D(640, 480, 32, 0, 0);
  for (int n : counts) {
    Result r = MeasureFrames(n, frames);
    std::printf("cubes %d frames %d: %.3f ms per frame (%d triangles, %.1f allocations per frame)\n", n, frames,
                r.milliseconds, pTrisRendered(), r.allocations_per_frame);
  }
  return 0;
}
