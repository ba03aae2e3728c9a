// Start-up to the first presented frame: graphics start-up (window, context, device, the
// engine's renderer), then one camera's frame rendered and flipped. Each run is a process of
// its own, so that nothing the driver compiled or allocated before helps; the medians of the
// runs are printed.
//
//   startup_bench [--runs R]       (default 7 runs)
//   startup_bench --once           one run, one line of figures
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int Once() {
  const auto start = Clock::now();
  pGraphics3D(640, 480, 32, 0, 0);
  const auto graphics = Clock::now();
  const double graphics_mb = ResidentMegabytes();
  PHandle camera = pCreateCamera(0);
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 5, 0);
  pRenderWorld(0);
  pFlip();
  const auto first = Clock::now();
  pFreeEntity(cube);
  pFreeEntity(camera);
  std::printf("%.3f %.3f %.2f %.2f\n", Ms(start, graphics), Ms(graphics, first), graphics_mb, ResidentMegabytes());
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) return Once();
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  std::vector<double> graphics, frame, total, graphics_mb, frame_mb;
  const std::string command = std::string("'") + argv[0] + "' --once";
  for (int r = 0; r < runs; ++r) {
    // The whole process, loading the library included.
    const auto start = Clock::now();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return 1;
    char line[256] = {};
    double g = 0, f = 0, gm = 0, fm = 0;
    bool ok = false;
    while (std::fgets(line, sizeof line, p))
      if (std::sscanf(line, "%lf %lf %lf %lf", &g, &f, &gm, &fm) == 4) ok = true;
    if (pclose(p) != 0 || !ok) {
      std::fprintf(stderr, "a start-up run failed\n");
      return 1;
    }
    total.push_back(Ms(start, Clock::now()));
    graphics.push_back(g);
    frame.push_back(f);
    graphics_mb.push_back(gm);
    frame_mb.push_back(fm);
  }
  std::printf("graphics start-up %.1f ms, first frame %.1f ms, start to first frame %.1f ms\n", Median(graphics),
              Median(frame), Median(graphics) + Median(frame));
  std::printf("process start to exit %.1f ms; resident after start-up %.1f MB, after the first frame %.1f MB\n",
              Median(total), Median(graphics_mb), Median(frame_mb));
  return 0;
}
