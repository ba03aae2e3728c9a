// A host that loads and frees in a loop (bench/handles/soak_loop.h): 10,000 frames by
// default. Prints the resident size and the heap in use after frame 100 and at the end, with
// the growth a frame between; exits 1 when the heap in use grew by more than 1 MB in between.
//
//   soak_bench [frames] [parts]
//
// `parts` picks what each frame makes and frees, to find which of them grows (the letters of
// soak_loop.h; all of them by default).
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/handles/soak_loop.h"
#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// What the C library's allocator has handed out and not had back, mapped blocks included.
long HeapKilobytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string parts = argc > 2 ? argv[2] : pelm_soak::kAllParts;
  // One folder a run, so that runs side by side do not rewrite each other's files.
  const std::string folder = std::filesystem::temp_directory_path() / ("pelm_soak_" + std::to_string(getpid()));
  const pelm_soak::Files files = pelm_soak::WriteFiles(folder);
  pGraphics3D(320, 240, 32, 2, 0);
  PHandle camera = pCreateCamera(0);
  long after_100 = 0, heap_100 = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    pelm_soak::Frame(files, parts);
    if (frame == 100) after_100 = ResidentKilobytes(), heap_100 = HeapKilobytes();
    if (frame % 1000 == 0) {
      std::printf("frame %d: resident %ld KB, heap in use %ld KB\n", frame, ResidentKilobytes(), HeapKilobytes());
      std::fflush(stdout);
    }
  }
  pFreeEntity(camera);
  const long end = ResidentKilobytes(), heap_end = HeapKilobytes();
  std::filesystem::remove_all(folder);
  const double per_frame = frames > 100 ? 1.0 / (frames - 100) : 0.0;
  std::printf("parts %s\n", parts.c_str());
  std::printf("resident after frame 100: %ld KB, after frame %d: %ld KB, growth %ld KB (%.3f KB a frame)\n", after_100,
              frames, end, end - after_100, static_cast<double>(end - after_100) * per_frame);
  std::printf("heap in use after frame 100: %ld KB, at the end: %ld KB, growth %ld KB (%.3f KB a frame)\n", heap_100,
              heap_end, heap_end - heap_100, static_cast<double>(heap_end - heap_100) * per_frame);
  return heap_end - heap_100 > 1024 ? 1 : 0;
}
