// 2D images per frame: N pDrawImage calls of one image (16x16 and 87x91) spread over a 640 by
// 480 back buffer, then a flip. Prints milliseconds per frame and microseconds per image.
//
//   draw_image_bench [images] [--frames F]      (default 10000 images, 30 frames)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

double FrameMs(PHandle image, int images, int frames, int width, int height) {
  auto frame = [&] {
    pCls();
    for (int i = 0; i < images; ++i) pDrawImage(image, (i * 37) % (640 - width), (i * 53) % (480 - height), 0);
    pFlip();
  };
  frame();  // buffers and programs made once
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) frame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  int images = 10000, frames = 30;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else images = std::max(1, std::atoi(argv[i]));
  }
  pGraphics3D(640, 480, 32, 0, 0);
  pSetBuffer(pBackBuffer());
  const int sizes[2][2] = {{16, 16}, {87, 91}};
  for (const auto& size : sizes) {
    PHandle image = pCreateImage(size[0], size[1], 1);
    const double ms = FrameMs(image, images, frames, size[0], size[1]);
    std::printf("%d images of %dx%d: %.3f ms per frame, %.3f us per image\n", images, size[0], size[1], ms,
                ms * 1000.0 / images);
    pFreeImage(image);
  }
  return 0;
}
