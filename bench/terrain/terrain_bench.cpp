// Frame time of one 256 x 256 terrain (256 patches, 131,072 triangles) at 640 by 480, seen whole
// from above and from its edge (where the patch culling leaves most of it out), unlit and lit;
// the cost of a frame that applies a queued edit; and the cost of one height query. Prints
// milliseconds per frame and allocations per frame.
//
//   terrain_bench [--frames F]      (default 50 frames)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/support/allocation_counter.h"
#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  double milliseconds;
  double allocations_per_frame;
};

// `before` runs ahead of every frame (outside nothing: its cost is part of the frame).
template <class F>
Result Frames(int frames, F&& before) {
  pRenderWorld(0);
  pFlip();
  const long allocations_before = pelm_bench::allocations.load();
  const auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    before(f);
    pRenderWorld(0);
    pFlip();
  }
  const auto elapsed = Clock::now() - start;
  return {std::chrono::duration<double, std::milli>(elapsed).count() / frames,
          double(pelm_bench::allocations.load() - allocations_before) / frames};
}

void Print(const char* what, int frames, const Result& r) {
  std::printf("%-44s %d frames: %8.3f ms per frame (%d triangles, %.1f allocations per frame)\n", what, frames,
              r.milliseconds, pTrisRendered(), r.allocations_per_frame);
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  int frames = 50;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
  if (frames < 1) frames = 1;
  pGraphics3D(640, 480, 32, 0, 0);
  PHandle camera = pCreateCamera(0);
  pCameraRange(camera, 1, 5000);
  PHandle light = pCreateLight(1);
  pRotateEntity(light, 60, 0, 0, 0);
  PHandle terrain = pCreateTerrain(256, 0);
  for (int z = 0; z < 256; ++z)
    for (int x = 0; x < 256; ++x) pModifyTerrain(terrain, x, z, float((x * 7 + z * 13) % 17), 0);

  auto none = [](int) {};
  // The whole terrain (1024 units a side) in view from above.
  pPositionEntity(camera, 512, 1300, 512, 0);
  pRotateEntity(camera, 90, 0, 0, 0);
  Print("whole terrain, unlit", frames, Frames(frames, none));
  pTerrainShading(terrain, 1);
  Print("whole terrain, lit", frames, Frames(frames, none));
  // From the near edge, looking along it: the patches behind and beside the camera are culled.
  pPositionEntity(camera, 512, 30, 8, 0);
  pRotateEntity(camera, 10, 0, 0, 0);
  Print("from the edge, lit", frames, Frames(frames, none));
  // One queued edit a frame: the patch (or patches) holding it are written at the draw.
  pPositionEntity(camera, 512, 1300, 512, 0);
  pRotateEntity(camera, 90, 0, 0, 0);
  Print("whole terrain, lit, one queued edit a frame", frames,
        Frames(frames, [&](int f) { pModifyTerrain(terrain, (f * 16) % 256, 128, float(f % 5), 0); }));

  // Height queries, as a collision or a host placing objects makes them.
  pPositionEntity(terrain, -100, 3, 50, 0);
  pRotateEntity(terrain, 0, 30, 0, 0);
  constexpr int kQueries = 1000000;
  float sum = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kQueries; ++i) sum += pTerrainY(terrain, float(i % 900), 0, float((i / 900) % 900));
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kQueries;
  std::printf("pTerrainY: %.1f ns per query (checksum %.1f)\n", ns, double(sum));
  pFreeEntity(light);
  pClearWorld(1, 1, 0);
  return 0;
}
