// shadowdemo: a B3D scene lit by one moving point light whose shadows come from a cube
// shadow map. The mouse looks around, Q/E, W/S and A/D move down/up, forward/back and
// left/right, Space animates the light (and renders the shadow map again), Escape leaves.
//
// The program state advances in fixed 16-millisecond steps however fast frames are drawn;
// every pass of the loop draws one frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "demo/binding/binding.h"
#include "demo/shadowdemo/build_settings.h"
#include "demo/shadowdemo/step_clock.h"

namespace demo {

inline constexpr const char* kWindowTitle = "ShadowMap 128x128 + PCF";
inline constexpr float kShadowLightRange = 50.0f;
inline constexpr float kMouseTurnSpeed = 0.1f;
inline constexpr float kMoveSpeed = 0.4f;
inline constexpr float kPitchLimit = 80.0f;

// Scan codes of the keys the program reads.
enum ScanCode : int { kEscape = 1, kQ = 16, kW = 17, kE = 18, kA = 30, kS = 31, kD = 32, kSpace = 57 };

// (pitch, yaw) of the shadow camera for cube faces 0 to 5 (+X, +Z, -X, -Z, +Y, -Y).
inline constexpr float kCubeFaceRotations[6][2] = {{0, 90}, {0, 0}, {0, -90}, {0, 180}, {-90, 0}, {90, 0}};

// Turns a string the engine returns into a program text: the bytes up to the first 0 within
// 1025 bytes, else the empty text.
std::string CStringToText(const char* string);

class ShadowDemo {
 public:
  using Clock = std::uint32_t (*)();

  explicit ShadowDemo(const BuildSettings& settings, Clock clock = &ProgramMilliseconds);

  // Graphics, font, cameras, the light marker, the effect, the scene and its textures.
  void SetUp();
  // One pass of the loop: the update steps due, then the frame. False when Escape was seen in
  // an update step (the program then ends with exit code 0); no frame is drawn then.
  bool RunFrame();

  // Waits until the clock has moved, then runs the steps due. False on Escape.
  bool RunUpdateSteps();
  void UpdateInput();
  void UpdateCamera(PHandle camera, float turn, float move);
  // While Space is held: moves the light and renders the six faces of the cube shadow map.
  void AnimateLight();
  void RenderShadowMap(PHandle texture, PHandle camera, PHandle light);
  void DrawFrame();

  PHandle main_camera() const { return main_camera_; }
  PHandle light_marker() const { return light_marker_; }
  PHandle scene_root() const { return scene_root_; }

 private:
  BuildSettings settings_;
  Clock clock_;
  StepClock step_clock_;

  PHandle main_camera_ = 0, shadow_camera_ = 0, text_font_ = 0, light_marker_ = 0;
  PHandle shadow_effect_ = 0, scene_root_ = 0;
  PHandle fallback_diffuse_texture_ = 0, fallback_normal_texture_ = 0, shadow_map_texture_ = 0;

  int mouse_speed_x_ = 0, mouse_speed_y_ = 0;
  std::array<int, 6> move_key_states_{};  // Q, W, E, A, S, D
};

// The program: binds the engine, sets up and runs the loop until Escape.
[[noreturn]] void DemoMain(const BuildSettings& settings);

}  // namespace demo
