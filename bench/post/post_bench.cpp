// The cost of the post-processing pass at 800 by 600: the same frame (a grid of lit cubes)
// without post-processing, with one post effect and with all eight slots filled. Prints the
// milliseconds and heap allocations per frame.
//
//   post_bench [--frames F] [--cubes N] [--antialias L]   (default: 200 frames, 100 cubes,
//                                                          the engine's default level 5)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/allocation_counter.h"
#include "engine/render.h"
#include "pelm3d.h"

namespace {

struct Result {
  double milliseconds;
  double allocations_per_frame;
};

Result Measure(int frames) {
  // One frame to warm up the targets and programs.
  pRenderWorld(0);
  pFlip();
  const long before = pelm_bench::allocations.load();
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    pRenderWorld(0);
    pFlip();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return {std::chrono::duration<double, std::milli>(elapsed).count() / frames,
          static_cast<double>(pelm_bench::allocations.load() - before) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200, cubes = 100, antialias = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--cubes") == 0) cubes = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--antialias") == 0) antialias = std::atoi(argv[++i]);
  }
  if (antialias >= 0) pSetAntiAliasType(antialias);
  pGraphics3D(800, 600, 32, 0, 0);
  const PHandle camera = pCreateCamera(0);
  pCameraRange(camera, 1, 5000);
  const PHandle light = pCreateLight(2);
  pPositionEntity(light, 0, 20, -10, 0);
  pLightRange(light, 500);
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
  const float spacing = 3.0f, half = static_cast<float>(side - 1) * spacing / 2;
  for (int i = 0; i < cubes; ++i) {
    const PHandle cube = pCreateCube(0);
    pPositionEntity(cube, static_cast<float>(i % side) * spacing - half, static_cast<float>(i / side) * spacing - half,
                    half * 2.8f + 10, 0);
    pRotateEntity(cube, 20, static_cast<float>(i % 90), 0, 0);
  }
  const std::string file = std::string(PELM_POST_FIXTURES) + "/post.hlsl";
  const PHandle effect = pLoadPostEffect(file.c_str(), "Inverse", 4);
  pSetPostEffectBaseSampler(effect, "Base");

  const Result plain = Measure(frames);
  pEnablePostProcessing(1);
  pSetPostEffect(effect, 0);
  const Result one = Measure(frames);
  for (int slot = 1; slot < 8; ++slot) pSetPostEffect(effect, slot);
  const Result eight = Measure(frames);

  pgpu::Surface* surface = nullptr;
  pelm::Device->GetBackBuffer(0, 0, pgpu::D3DBACKBUFFER_TYPE_MONO, &surface);
  const int samples = surface->samples();
  surface->Release();
  std::printf("800x600 (%d samples), %d cubes, %d frames\n", samples, cubes, frames);
  std::printf("  no post-processing: %7.3f ms/frame, %.1f allocations/frame\n", plain.milliseconds,
              plain.allocations_per_frame);
  std::printf("  one post effect:    %7.3f ms/frame (+%.3f), %.1f allocations/frame\n", one.milliseconds,
              one.milliseconds - plain.milliseconds, one.allocations_per_frame);
  std::printf("  eight post effects: %7.3f ms/frame (+%.3f), %.1f allocations/frame\n", eight.milliseconds,
              eight.milliseconds - plain.milliseconds, eight.allocations_per_frame);
  return 0;
}
