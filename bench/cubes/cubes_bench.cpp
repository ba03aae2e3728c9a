// N lit unit cubes, each its own entity, under one point light with ambient 0.3 at 640 by 480:
// drawn through the engine's exports and by a plain OpenGL 3.3 program doing the same work
// (one world matrix and one draw a cube, per-vertex lighting), each in a process of its own so
// that resident memory is the scene's. Runs are alternated and the median is printed, with
// the ratio of the two, so a loaded machine shows in both; the host thread's CPU time per frame
// (and its ratio) is printed too, which other load disturbs less, and the engine frame's heap
// allocations through operator new (none). KB per cube is the engine process's
// growth from start-up to the measured frames beyond the plain program's, per cube; llvmpipe's
// frame memory grows with the draws in flight and varies from run to run, so "KB made" adds
// the engine's growth from start-up to the scene made, before its first frame, per cube.
//
//   cubes_bench [cubes...] [--runs R] [--distinct]   (default 1000 10000 50000, 3 runs)
//   cubes_bench --engine N [--frames F] [--distinct] one measurement, one line of figures
//
// Copies of one primitive share their vertex memory in the engine; --distinct stretches every
// engine cube by its own hair's breadth so that each holds vertices of its own.
//   cubes_bench --gl N [--frames F]
#include <SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/headless.h"
#include "bench/support/plain_gl.h"
#include "pelm3d.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kSpacing = 3.0f;

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int FramesFor(int cubes) { return std::clamp(200000 / std::max(cubes, 1), 4, 200); }

// Where cube i stands: a square grid in front of the camera, every cube in view.
void Placement(int i, int cubes, float* x, float* y, float* z, float* yaw) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
  const float half = static_cast<float>(side - 1) * kSpacing / 2;
  *x = static_cast<float>(i % side) * kSpacing - half;
  *y = static_cast<float>(i / side) * kSpacing - half;
  *z = half * 2.8f + 10;
  *yaw = static_cast<float>(i % 90);
}

// CPU time of the calling thread: the host thread's share of a frame, which a loaded machine
// disturbs less than the wall clock.
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Figures {
  double ms = 0, start_mb = 0, scene_mb = 0, made_mb = 0, cpu_ms = 0;
  double allocations = 0;  // through operator new, per frame
};

void Print(const Figures& f) {
  std::printf("%.4f %.2f %.2f %.2f %.4f %.1f\n", f.ms, f.start_mb, f.scene_mb, f.made_mb, f.cpu_ms, f.allocations);
}

Figures RunEngine(int cubes, int frames, bool distinct) {
  Figures out;
  pGraphics3D(kWidth, kHeight, 32, 0, 0);
  out.start_mb = ResidentMegabytes();
  PHandle camera = pCreateCamera(0);
  pCameraRange(camera, 1, 5000);
  pAmbientLight(77, 77, 77);
  PHandle light = pCreateLight(2);
  pPositionEntity(light, 0, 20, -10, 0);
  pLightRange(light, 500);
  for (int i = 0; i < cubes; ++i) {
    float x, y, z, yaw;
    Placement(i, cubes, &x, &y, &z, &yaw);
    PHandle cube = pCreateCube(0);
    if (distinct) pScaleMesh(cube, 1, 1, 1 + static_cast<float>(i) * 1e-6f);
    pPositionEntity(cube, x, y, z, 0);
    pRotateEntity(cube, 20, yaw, 0, 0);
  }
  out.made_mb = ResidentMegabytes();
  pRenderWorld(0);  // buffers and programs made once
  pFlip();
  auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadMilliseconds();
  const long allocations = pelm_bench::allocations.load();
  for (int f = 0; f < frames; ++f) {
    pRenderWorld(0);
    pFlip();
  }
  out.cpu_ms = (ThreadMilliseconds() - cpu) / frames;
  out.allocations = static_cast<double>(pelm_bench::allocations.load() - allocations) / frames;
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  out.scene_mb = ResidentMegabytes();
  return out;
}

// Row-major 4x4 for row vectors (v·M), sent transposed for GL's column vectors.
struct Matrix {
  float m[4][4];
};

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

Matrix World(float x, float y, float z, float pitch_deg, float yaw_deg) {
  const float p = pitch_deg * 3.14159265f / 180, w = yaw_deg * 3.14159265f / 180;
  Matrix pitch{{{1, 0, 0, 0}, {0, std::cos(p), std::sin(p), 0}, {0, -std::sin(p), std::cos(p), 0}, {0, 0, 0, 1}}};
  Matrix yaw{{{std::cos(w), 0, -std::sin(w), 0}, {0, 1, 0, 0}, {std::sin(w), 0, std::cos(w), 0}, {0, 0, 0, 1}}};
  Matrix move{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
  return Multiply(Multiply(pitch, yaw), move);
}

Figures RunGl(int cubes, int frames) {
  Figures out;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("cubes", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);
  out.start_mb = ResidentMegabytes();
  out.made_mb = out.start_mb;

  plain_gl::BindCube();
  const GLuint program = plain_gl::UseLitProgram();
  const GLint world_at = glGetUniformLocation(program, "world");
  // A left-handed perspective as the engine's camera makes it (45 degrees, near 1, far 5000),
  // with GL's depth range.
  const float fov = std::atan2(1.0f, 1.0f), ys = 1 / std::tan(fov / 2), xs = ys * kHeight / kWidth;
  const float n = 1, f = 5000;
  Matrix projection{{{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, (f + n) / (f - n), 1}, {0, 0, -2 * f * n / (f - n), 0}}};
  glUniformMatrix4fv(glGetUniformLocation(program, "view_projection"), 1, GL_FALSE, &projection.m[0][0]);
  glUniform4f(glGetUniformLocation(program, "light"), 0, 20, -10, 500);

  std::vector<Matrix> worlds(static_cast<std::size_t>(cubes));
  for (int i = 0; i < cubes; ++i) {
    float x, y, z, yaw;
    Placement(i, cubes, &x, &y, &z, &yaw);
    // The engine's cube spans -1..1.
    worlds[static_cast<std::size_t>(i)] = World(x, y, z, 20, yaw);
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Matrix& w : worlds) {
      glUniformMatrix4fv(world_at, 1, GL_FALSE, &w.m[0][0]);
      glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    SDL_GL_SwapWindow(window);
  };
  frame();
  auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadMilliseconds();
  for (int i = 0; i < frames; ++i) frame();
  glFinish();
  out.cpu_ms = (ThreadMilliseconds() - cpu) / frames;
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  out.scene_mb = ResidentMegabytes();
  return out;
}

bool RunChild(const char* self, const char* mode, int cubes, bool distinct, Figures* out) {
  std::string command = std::string("'") + self + "' " + mode + " " + std::to_string(cubes);
  if (distinct) command += " --distinct";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[256] = {};
  bool ok = false;
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf", &out->ms, &out->start_mb, &out->scene_mb, &out->made_mb,
                    &out->cpu_ms, &out->allocations) == 6)
      ok = true;
  return pclose(p) == 0 && ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  std::vector<int> counts;
  int frames = 0, runs = 3;
  bool distinct = false;
  const char* mode = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      frames = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--distinct") == 0)
      distinct = true;
    else if (std::strcmp(argv[i], "--engine") == 0 || std::strcmp(argv[i], "--gl") == 0)
      mode = argv[i];
    else
      counts.push_back(std::max(1, std::atoi(argv[i])));
  }
  if (counts.empty()) counts = {1000, 10000, 50000};
  if (mode) {
    const int n = counts.front();
    const int f = frames > 0 ? frames : FramesFor(n);
    Print(std::strcmp(mode, "--engine") == 0 ? RunEngine(n, f, distinct) : RunGl(n, f));
    return 0;
  }
  std::printf("%8s %12s %12s %7s %10s %10s %7s %14s %14s %12s %8s %8s\n", "cubes", "engine ms", "plain GL ms", "ratio",
              "engine CPU", "GL CPU", "ratio", "engine MB", "plain GL MB", "KB per cube", "KB made", "allocs");
  for (int n : counts) {
    std::vector<double> engine_ms, gl_ms, engine_cpu, gl_cpu, engine_mb, gl_mb, per_cube, made, allocs;
    for (int r = 0; r < runs; ++r) {
      Figures e, g;
      if (!RunChild(argv[0], "--engine", n, distinct, &e) || !RunChild(argv[0], "--gl", n, false, &g)) {
        std::fprintf(stderr, "a measurement run failed\n");
        return 1;
      }
      engine_ms.push_back(e.ms);
      gl_ms.push_back(g.ms);
      engine_cpu.push_back(e.cpu_ms);
      gl_cpu.push_back(g.cpu_ms);
      engine_mb.push_back(e.scene_mb);
      gl_mb.push_back(g.scene_mb);
      // The engine's own growth: what the plain program's process grows by (the driver's
      // frame memory, the same for both) is left out.
      per_cube.push_back(((e.scene_mb - e.start_mb) - (g.scene_mb - g.start_mb)) * 1024.0 / n);
      made.push_back((e.made_mb - e.start_mb) * 1024.0 / n);
      allocs.push_back(e.allocations);
    }
    const double em = Median(engine_ms), gm = Median(gl_ms), ec = Median(engine_cpu), gc = Median(gl_cpu);
    std::printf("%8d %12.3f %12.3f %7.2f %10.3f %10.3f %7.2f %14.1f %14.1f %12.2f %8.2f %8.1f\n", n, em, gm,
                gm > 0 ? em / gm : 0, ec, gc, gc > 0 ? ec / gc : 0, Median(engine_mb), Median(gl_mb), Median(per_cube),
                Median(made), Median(allocs));
    std::fflush(stdout);
  }
  return 0;
}
