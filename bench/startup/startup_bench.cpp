// Start-up to the first presented frame: graphics start-up (window, context, device, the
// engine's renderer), then one camera's frame of one cube rendered and flipped, then exit;
// beside a plain SDL + OpenGL 3.3 program that opens the same window, draws one lit cube,
// presents it and exits. Each run is a process of its own, so that nothing the driver compiled
// or allocated before helps; the two kinds of run alternate and the medians are printed, with
// the spread (lowest and highest) and the ratio of the whole-process times, and each process's
// peak resident size (VmHWM) as it exits.
//
//   startup_bench [--runs R]       (default 9 pairs of runs)
//   startup_bench --once           one engine run, one line of figures
//   startup_bench --gl             one plain run, one line of figures
#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The most the process has held resident so far.
double PeakMegabytes() {
  double kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
    std::fclose(f);
  }
  return kb / 1024.0;
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void PrintFigures(Clock::time_point start, Clock::time_point graphics, double graphics_mb, Clock::time_point first) {
  std::printf("%.3f %.3f %.2f %.2f %.2f\n", Ms(start, graphics), Ms(graphics, first), graphics_mb, ResidentMegabytes(),
              PeakMegabytes());
}

int Once() {
  const auto start = Clock::now();
  pGraphics3D(kWidth, kHeight, 32, 0, 0);
  const auto graphics = Clock::now();
  const double graphics_mb = ResidentMegabytes();
  PHandle camera = pCreateCamera(0);
  PHandle light = pCreateLight(2);
  pPositionEntity(light, 0, 20, -10, 0);
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 5, 0);
  pRenderWorld(0);
  pFlip();
  const auto first = Clock::now();
  pFreeEntity(cube);
  pFreeEntity(light);
  pFreeEntity(camera);
  PrintFigures(start, graphics, graphics_mb, first);
  return 0;
}

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// The plain program: the same window and depth buffer, one cube lit per vertex by one point
// light, one draw, one swap.
int Plain() {
  const auto start = Clock::now();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("Render Window", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) return 1;
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);
  const auto graphics = Clock::now();
  const double graphics_mb = ResidentMegabytes();

  // The unit cube: 24 vertices (position, normal), 36 indices.
  std::vector<float> vertices;
  std::vector<std::uint16_t> indices;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const auto base = static_cast<std::uint16_t>(vertices.size() / 6);
      const float us[4] = {-1, -1, 1, 1}, vs[4] = {-1, 1, 1, -1};
      for (int c = 0; c < 4; ++c) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = n[axis] = static_cast<float>(sign);
        p[u] = us[c];
        p[v] = vs[c];
        vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
      }
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
    }
  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  const char* vs = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 world;
uniform mat4 view_projection;
uniform vec4 light;
out vec4 color;
void main() {
  vec4 p = world * vec4(position, 1.0);
  gl_Position = view_projection * p;
  vec3 n = normalize(mat3(world) * normal);
  vec3 to_light = light.xyz - p.xyz;
  float d = length(to_light);
  float lit = d > light.w ? 0.0 : max(dot(n, to_light / d), 0.0);
  color = vec4(clamp(vec3(0.3) + vec3(lit), 0.0, 1.0), 1.0);
})";
  const char* fs = R"(#version 330 core
in vec4 color;
out vec4 pixel;
void main() { pixel = color; })";
  GLuint program = glCreateProgram();
  for (GLuint s : {Compile(GL_VERTEX_SHADER, vs), Compile(GL_FRAGMENT_SHADER, fs)}) glAttachShader(program, s);
  glLinkProgram(program);
  glUseProgram(program);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
  const float ys = 1 / std::tan(0.3926991f), xs = ys * kHeight / kWidth, n = 1, f = 1000;
  const float projection[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, (f + n) / (f - n), 1, 0, 0, -2 * f * n / (f - n), 0};
  glUniformMatrix4fv(glGetUniformLocation(program, "world"), 1, GL_FALSE, world);
  glUniformMatrix4fv(glGetUniformLocation(program, "view_projection"), 1, GL_FALSE, projection);
  glUniform4f(glGetUniformLocation(program, "light"), 0, 20, -10, 1000);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
  SDL_GL_SwapWindow(window);
  glFinish();
  const auto first = Clock::now();
  PrintFigures(start, graphics, graphics_mb, first);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

struct Run {
  double graphics = 0, frame = 0, graphics_mb = 0, frame_mb = 0, peak_mb = 0, total = 0;
  double cpu = 0;  // user and system time of the process, all its threads
};

double ChildrenCpuMs() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

bool RunChild(const std::string& command, Run* out) {
  const double cpu_before = ChildrenCpuMs();
  const auto start = Clock::now();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[256] = {};
  bool ok = false;
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "%lf %lf %lf %lf %lf", &out->graphics, &out->frame, &out->graphics_mb, &out->frame_mb,
                    &out->peak_mb) == 5)
      ok = true;
  const bool ended = pclose(p) == 0;
  out->total = Ms(start, Clock::now());
  out->cpu = ChildrenCpuMs() - cpu_before;  // popen's shell included, the same for both
  return ended && ok;
}

struct Spread {
  double median, low, high;
};

Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {0, 0, 0};
  return {v[v.size() / 2], v.front(), v.back()};
}

void PrintRow(const char* name, const std::vector<Run>& runs) {
  std::vector<double> graphics, frame, total, graphics_mb, peak, cpu;
  for (const Run& r : runs) {
    cpu.push_back(r.cpu);
    graphics.push_back(r.graphics);
    frame.push_back(r.frame);
    total.push_back(r.total);
    graphics_mb.push_back(r.graphics_mb);
    peak.push_back(r.peak_mb);
  }
  const Spread t = Of(total), p = Of(peak);
  std::printf(
      "%-8s start-up %7.1f ms, first frame %6.1f ms, process %7.1f ms (%.1f..%.1f); "
      "resident after start-up %6.1f MB, peak %6.1f MB (%.1f..%.1f)\n",
      name, Of(graphics).median, Of(frame).median, t.median, t.low, t.high, Of(graphics_mb).median, p.median, p.low,
      p.high);
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) return Once();
    if (std::strcmp(argv[i], "--gl") == 0) return Plain();
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  const std::string self = std::string("'") + argv[0] + "'";
  std::vector<Run> engine, plain;
  std::vector<double> time_ratio, cpu_ratio, peak_difference;
  for (int r = 0; r < runs; ++r) {
    Run e, g;
    // Which of the two goes first alternates too, so neither always finds the other's files
    // freshly cached.
    const bool engine_first = r % 2 == 0;
    if (!RunChild(self + (engine_first ? " --once" : " --gl"), engine_first ? &e : &g) ||
        !RunChild(self + (engine_first ? " --gl" : " --once"), engine_first ? &g : &e)) {
      std::fprintf(stderr, "a start-up run failed\n");
      return 1;
    }
    engine.push_back(e);
    plain.push_back(g);
    time_ratio.push_back(e.total / g.total);
    cpu_ratio.push_back(e.cpu / g.cpu);
    peak_difference.push_back(e.peak_mb - g.peak_mb);
  }
  PrintRow("engine", engine);
  PrintRow("plain GL", plain);
  const Spread ratio = Of(time_ratio), cpu = Of(cpu_ratio), difference = Of(peak_difference);
  std::printf(
      "engine / plain process time %.2f (pairs %.2f..%.2f), CPU time %.2f (pairs %.2f..%.2f); "
      "peak resident %+.1f MB (pairs %+.1f..%+.1f)\n",
      ratio.median, ratio.low, ratio.high, cpu.median, cpu.low, cpu.high, difference.median, difference.low,
      difference.high);
  return 0;
}
