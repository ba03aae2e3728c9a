// shadowdemoN_scripted: the same program with a scripted user, for tests, for measuring and
// for machines without a display. The user's input goes in as window-system events, the way
// a real keyboard and mouse deliver it; the program itself is unchanged. The script runs in
// the program's frame flip (its table entry is wrapped), so it sees every frame.
//
//   shadowdemoN_scripted [--seconds S] [--save frame.png] [--info probes.txt] [--measure]
//
// The script: the mouse moves twice, W is held for a moment, then Space is held for S seconds
// (default 2) and Escape is pressed. The frame before Escape is saved as a PNG (--save); with
// --info the light, the camera and the screen position of a grid of floor points go to a text
// file. --measure first runs S seconds without Space, then S seconds with it, and prints the
// frame rates of both.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/shadowdemo/program.h"
#include "pngwrite.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  double seconds = 2.0;
  std::string save;
  std::string info;
  bool measure = false;
};

enum class Phase { kLook, kWalk, kStill, kLight, kDone };

struct Script {
  Options options;
  demo::ShadowDemo* program = nullptr;
  int (*real_flip)() = nullptr;
  Phase phase = Phase::kLook;
  int frame = 0;
  Clock::time_point phase_start;
  int phase_frames = 0;
  double still_fps = 0, light_fps = 0;
};

Script TheScript;

void PushKey(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = SDL_GetKeyFromScancode(key);
  SDL_PushEvent(&e);
}

void PushMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

// The frame as it stands before the flip, through the engine's own pixel access.
void SaveFrame(const std::string& path) {
  using demo::Engine;
  const int width = Engine.pGraphicsWidth(), height = Engine.pGraphicsHeight();
  const int code = Engine.pBackBuffer();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  Engine.pLockBuffer(code);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto argb = static_cast<std::uint32_t>(Engine.pReadPixelFast(x, y, code));
      rgb[at++] = static_cast<std::uint8_t>(argb >> 16);
      rgb[at++] = static_cast<std::uint8_t>(argb >> 8);
      rgb[at++] = static_cast<std::uint8_t>(argb);
    }
  Engine.pUnlockBuffer(code);
  if (!pngw::WriteRgb(path, width, height, rgb)) {
    std::fprintf(stderr, "shadowdemo_scripted: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// The light, the camera, and where the floor points of a one-unit grid land on the screen.
void SaveProbes(const std::string& path) {
  using demo::Engine;
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return;
  demo::PHandle light = TheScript.program->light_marker(), camera = TheScript.program->main_camera();
  std::fprintf(out, "light %.4f %.4f %.4f\n", Engine.pEntityX(light, 1), Engine.pEntityY(light, 1),
               Engine.pEntityZ(light, 1));
  std::fprintf(out, "camera %.4f %.4f %.4f\n", Engine.pEntityX(camera, 1), Engine.pEntityY(camera, 1),
               Engine.pEntityZ(camera, 1));
  for (int z = -40; z <= 40; ++z)
    for (int x = -40; x <= 40; ++x) {
      Engine.pCameraProject(camera, static_cast<float>(x), 0.0f, static_cast<float>(z));
      std::fprintf(out, "floor %d %d %.2f %.2f %.5f\n", x, z, Engine.pProjectedX(), Engine.pProjectedY(),
                   Engine.pProjectedZ());
    }
  std::fclose(out);
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void Enter(Phase phase) {
  TheScript.phase = phase;
  TheScript.phase_start = Clock::now();
  TheScript.phase_frames = 0;
}

int ScriptedFlip() {
  Script& s = TheScript;
  ++s.frame;
  ++s.phase_frames;
  switch (s.phase) {
    case Phase::kLook:
      if (s.frame == 2) PushMouseMove(412, 306);
      if (s.frame == 4) PushMouseMove(396, 298);
      if (s.frame == 6) {
        PushKey(SDL_SCANCODE_W, true);
        Enter(Phase::kWalk);
      }
      break;
    case Phase::kWalk:
      if (Since(s.phase_start) >= 0.2 && s.phase_frames >= 2) {
        PushKey(SDL_SCANCODE_W, false);
        Enter(s.options.measure ? Phase::kStill : Phase::kLight);
        if (!s.options.measure) PushKey(SDL_SCANCODE_SPACE, true);
      }
      break;
    case Phase::kStill:
      if (Since(s.phase_start) >= s.options.seconds) {
        s.still_fps = s.phase_frames / Since(s.phase_start);
        PushKey(SDL_SCANCODE_SPACE, true);
        Enter(Phase::kLight);
      }
      break;
    case Phase::kLight:
      if (Since(s.phase_start) >= s.options.seconds && s.phase_frames >= 3) {
        s.light_fps = s.phase_frames / Since(s.phase_start);
        if (s.options.measure)
          std::printf("frames per second: %.1f without Space, %.1f with Space held\n", s.still_fps, s.light_fps);
        PushKey(SDL_SCANCODE_ESCAPE, true);
        Enter(Phase::kDone);
      }
      break;
    case Phase::kDone:
      break;
  }
  // Every frame from Escape on is saved: the last one is what the user last saw.
  if (s.phase == Phase::kDone) {
    if (!s.options.save.empty()) SaveFrame(s.options.save);
    if (!s.options.info.empty()) SaveProbes(s.options.info);
  }
  return s.real_flip();
}

void PrintWhereSaved() {
  if (!TheScript.options.save.empty()) std::printf("Last frame saved to %s\n", TheScript.options.save.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options& o = TheScript.options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) o.seconds = std::atof(argv[++i]);
    else if (arg == "--save" && i + 1 < argc) o.save = argv[++i];
    else if (arg == "--info" && i + 1 < argc) o.info = argv[++i];
    else if (arg == "--measure") o.measure = true;
    else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--save frame.png] [--info probes.txt] [--measure]\n", argv[0]);
      return 2;
    }
  }
  // The program binds the engine first; binding again from inside it changes nothing, so the
  // wrapped flip stays in place.
  demo::InitEngineBinding();
  TheScript.real_flip = demo::Engine.pFlip;
  demo::Engine.pFlip = &ScriptedFlip;
  std::atexit(PrintWhereSaved);

  static demo::ShadowDemo program(demo::kBuilds[PELM_DEMO_BUILD - 1]);
  TheScript.program = &program;
  program.SetUp();
  while (program.RunFrame()) {
  }
  std::exit(0);
}
