#include "demo/shadowdemo/program.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace demo {
namespace {

float SinDegrees(float degrees) { return std::sin(degrees * std::numbers::pi_v<float> / 180.0f); }
float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace

std::string CStringToText(const char* string) {
  if (string == nullptr) return {};
  for (std::size_t i = 0; i <= 1024; ++i)
    if (string[i] == '\0') return FromEngineText(std::string_view(string, i));
  return {};
}

ShadowDemo::ShadowDemo(const BuildSettings& settings, Clock clock)
    : settings_(settings), clock_(clock), step_clock_(clock()) {}

void ShadowDemo::SetUp() {
  pAppTitle(kWindowTitle);
  pGraphics3D(800, 600, 32, 1, 0);
  text_font_ = pLoadFont("Tahoma", 10, 0, 0, 0);
  Engine.pSetFont(text_font_);

  main_camera_ = pCreateCamera(PHandle{0});
  shadow_camera_ = pCreateCamera(PHandle{0});
  Engine.pCameraZoom(main_camera_, 0.6f);
  Engine.pCameraZoom(shadow_camera_, 0.0f);  // a 90-degree view: one cube face
  Engine.pCameraClsColor(main_camera_, 0, 0, 0);
  pRotateEntity(main_camera_, 20.0f, 45.0f, 0.0f, 0);
  pMoveEntity(main_camera_, 0.0f, 10.0f, -100.0f, 0);
  Engine.pHideEntity(shadow_camera_);

  light_marker_ = pCreateSphere(8, PHandle{0});
  Engine.pEntityFX(light_marker_, 1);
  pScaleEntity(light_marker_, 0.2f, 0.2f, 0.2f, 0);
  pPositionEntity(light_marker_, 30.0f, 22.0f, 30.0f, 0);

  shadow_effect_ = Engine.pLoadFXFile(EngineString(settings_.effect_file));
  scene_root_ = pLoadAnimMesh("Media\\Visual\\Scene1.b3d", PHandle{0});
  pScaleEntity(scene_root_, 0.01f, 0.01f, 0.01f, 0);

  fallback_diffuse_texture_ = pLoadTexture("Media\\Visual\\NoTexD.png", 0);
  fallback_normal_texture_ = pLoadTexture("Media\\Visual\\NoTexN.png", 0);
  shadow_map_texture_ = pCreateTexture(settings_.shadow_map_size, settings_.shadow_map_size, 129, 1);

  Engine.pSetEntityEffect(scene_root_, shadow_effect_);
  Engine.pSetEffectTechnique(scene_root_, EngineString("ShadowBump"));
  Engine.pSetEffectMatrixSemantic(scene_root_, EngineString("MatWorldViewProj"), 1);
  Engine.pSetEffectMatrixSemantic(scene_root_, EngineString("MatWorld"), 0);
  pSetEffectVector(scene_root_, "AmbientClr", 0.15f, 0.2f, 0.25f, 1.0f);
  Engine.pSetEffectFloat(scene_root_, EngineString("RngLight"), kShadowLightRange);
  pSetEffectVector(scene_root_, "LightClr", 1.0f, 0.7f, 0.4f, 1.0f);
  Engine.pSetEffectFloat(scene_root_, EngineString("LightInt"), 2.0f);
  Engine.pSetEffectFloat(scene_root_, EngineString("LightDot"), 1.0f);
  Engine.pSetEffectFloat(scene_root_, EngineString("smEpsilon"), settings_.shadow_epsilon);
  pSetEffectTexture(scene_root_, "tShadowMap", shadow_map_texture_, 0);

  // Every child gets its brush's diffuse texture (layer 0) and normal map (layer 2), or the
  // neutral ones; "Metal" and "Glass" are not shown.
  const int children = Engine.pCountChildren(scene_root_);
  for (int i = 0; i <= children; ++i) {
    PHandle child = Engine.pGetChild(scene_root_, i);
    if (child == 0) continue;
    PHandle brush = Engine.pGetEntityBrush(child);
    PHandle diffuse = brush != 0 ? Engine.pGetBrushTexture(brush, 0) : 0;
    PHandle normal = brush != 0 ? Engine.pGetBrushTexture(brush, 2) : 0;
    if (diffuse == 0) diffuse = fallback_diffuse_texture_;
    if (normal == 0) normal = fallback_normal_texture_;
    pSetEffectTexture(child, "tDiffuse", diffuse, 0);
    pSetEffectTexture(child, "tNormal", normal, 0);
    std::string name = CStringToText(Engine.pEntityName(child));
    if (name == "Metal" || name == "Glass") Engine.pHideEntity(child);
  }

  Engine.pMoveMouse(400, 300);
  step_clock_ = StepClock(clock_());
}

bool ShadowDemo::RunFrame() {
  if (!RunUpdateSteps()) return false;
  if (Engine.pKeyDown(kSpace) != 0) AnimateLight();
  DrawFrame();
  return true;
}

bool ShadowDemo::RunUpdateSteps() {
  // Busy-waits, as a game loop without vertical sync does, until a millisecond has passed.
  std::uint32_t now = clock_();
  while (step_clock_.Elapsed(now) == 0) now = clock_();
  for (std::uint32_t steps = step_clock_.StepsDue(now); steps > 0; --steps) {
    step_clock_.Step();
    UpdateInput();
    UpdateCamera(main_camera_, kMouseTurnSpeed, kMoveSpeed);
    if (Engine.pKeyHit(kEscape) != 0) return false;
  }
  return true;
}

void ShadowDemo::UpdateInput() {
  Engine.pUpdateIM();
  Engine.pMoveMouse(400, 300);
  mouse_speed_x_ = Engine.pMouseXSpeed();
  mouse_speed_y_ = Engine.pMouseYSpeed();
  static constexpr int kMoveKeys[6] = {kQ, kW, kE, kA, kS, kD};
  for (std::size_t i = 0; i < 6; ++i) move_key_states_[i] = Engine.pKeyDown(kMoveKeys[i]) != 0 ? 1 : 0;
}

void ShadowDemo::UpdateCamera(PHandle camera, float turn, float move) {
  float pitch = pEntityPitch(main_camera_, 0) + static_cast<float>(mouse_speed_y_) * turn;
  if (!(std::fabs(pitch) <= kPitchLimit)) pitch = kPitchLimit * Sign(pitch);
  pTurnEntity(camera, 0.0f, -static_cast<float>(mouse_speed_x_) * turn, 0.0f, 0);
  pRotateEntity(camera, pitch, pEntityYaw(main_camera_, 0), 0.0f, 0);
  const auto& k = move_key_states_;  // Q, W, E, A, S, D
  pMoveEntity(camera, static_cast<float>(k[5] - k[3]) * move, static_cast<float>(k[2] - k[0]) * move,
              static_cast<float>(k[1] - k[4]) * move, 0);
}

void ShadowDemo::AnimateLight() {
  // Each coordinate reads the clock again, z first, as the light has always moved.
  float z = SinDegrees(static_cast<float>(clock_()) * 0.04f) * 15.0f - 5.0f;
  float y = std::fabs(SinDegrees(static_cast<float>(clock_()) * 0.06f) * 10.0f) + 5.0f;
  float x = SinDegrees(static_cast<float>(clock_()) * 0.05f) * 20.0f;
  pPositionEntity(light_marker_, x, y, z, 0);
  pSetEffectVector(scene_root_, "PosLight", pEntityX(light_marker_, 0), pEntityY(light_marker_, 0),
                   pEntityZ(light_marker_, 0), 1.0f);
  Engine.pSetEffectTechnique(scene_root_, EngineString("Depth"));
  Engine.pCameraRange(shadow_camera_, 1.0f, kShadowLightRange);
  RenderShadowMap(shadow_map_texture_, shadow_camera_, light_marker_);
  Engine.pSetEffectTechnique(scene_root_, EngineString("ShadowBump"));
}

void ShadowDemo::RenderShadowMap(PHandle texture, PHandle camera, PHandle light) {
  const int size = Engine.pTextureWidth(texture);
  Engine.pShowEntity(camera);
  Engine.pHideEntity(light);
  pPositionEntity(camera, pEntityX(light, 1), pEntityY(light, 1), pEntityZ(light, 1), 0);
  Engine.pCameraClsMode(camera, 0, 1);
  Engine.pCameraViewport(camera, 0, 0, size, size);
  // The main camera stays visible, so each face also runs its pass first (cameras draw in
  // the order they were made); the shadow camera's pass then draws over it.
  for (int face = 0; face < 6; ++face) {
    Engine.pSetCubeFace(texture, face);
    Engine.pSetBuffer(pTextureBuffer(texture, 0));
    pRotateEntity(camera, kCubeFaceRotations[face][0], kCubeFaceRotations[face][1], 0.0f, 0);
    pRenderWorld(1);
  }
  Engine.pShowEntity(light);
  Engine.pHideEntity(camera);
  Engine.pSetBuffer(Engine.pBackBuffer());
}

void ShadowDemo::DrawFrame() {
  pRenderWorld(1);
  pText(10, 10, "TrisRendered: " + std::to_string(Engine.pTrisRendered()), 0, 0);
  pText(10, 25, "FPS: " + std::to_string(Engine.pGetFPS()), 0, 0);
  Engine.pFlip();
}

void DemoMain(const BuildSettings& settings) {
  InitEngineBinding();
  ShadowDemo demo(settings);
  demo.SetUp();
  while (demo.RunFrame()) {
  }
  std::exit(0);
}

}  // namespace demo
