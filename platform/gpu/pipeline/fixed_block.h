// The uniform data of the generated halves (and of the code wrapped around programmable
// halves), split by the stage that reads it and by how often it changes, so that a change
// reaches only the stage and the bytes that depend on it:
// - per draw (vertex stage): the world matrix and the matrices derived from it, plain uniforms
//   of each program (`pelm_Draw`), sent when the world, view or projection moved;
// - per view or frame (vertex stage): view, projection, texture transforms, lights in camera
//   space, fog, point and clip values (`PelmFixedFunction`);
// - per material (vertex stage): `PelmMaterial`;
// - pixel state (pixel stage): texture factor, stage constants, fog colour, alpha test
//   (`PelmPixelState`).
// The C++ records and the GLSL declarations describe the same std140 layouts (vec4/mat4 only).
#pragma once

#include <cstddef>

namespace pgpu::pipeline {

inline constexpr int kFixedBlockBinding = 2;
inline constexpr int kPaletteBlockBinding = 3;
inline constexpr int kMaterialBlockBinding = 4;
inline constexpr int kPixelBlockBinding = 5;

struct Mat4 {
  float m[4][4];
};
struct Vec4 {
  float v[4];
};

// The per-draw matrices, in the order of `pelm_Draw`.
struct DrawMatrices {
  Mat4 world;
  Mat4 world_view;
  Mat4 world_view_projection;
  Mat4 normal_matrix;  // inverse transpose of WORLD·VIEW, upper 3x3
};

struct FixedBlock {
  // Transforms (compared when the transform serial moves).
  Mat4 view;
  Mat4 projection;
  Mat4 texture[8];
  // Lights, in camera space (uploaded when lights or the view move).
  Vec4 light_diffuse[8];
  Vec4 light_specular[8];
  Vec4 light_ambient[8];
  Vec4 light_position[8];     // xyz, w = range
  Vec4 light_direction[8];    // xyz unit, w = falloff
  Vec4 light_attenuation[8];  // A0, A1, A2
  Vec4 light_cone[8];         // cos(Theta/2), cos(Phi/2)
  // Render-state values of the vertex stage (compared with the last upload each draw).
  Vec4 global_ambient;
  Vec4 fog;  // start, end, 1 / (end - start) or 0, density
  Vec4 point_size;   // size, min, max, viewport height
  Vec4 point_scale;  // A, B, C
  Vec4 clip_plane[8];
  Vec4 viewport;    // x, y, width, height
  Vec4 depth_range; // MinZ, MaxZ
};

struct MaterialBlock {
  Vec4 diffuse;
  Vec4 ambient;
  Vec4 specular;
  Vec4 emissive;
  Vec4 power;  // x
};

// Render-state values of the pixel stage (compared with the last upload each draw).
struct PixelBlock {
  Vec4 fog_color;
  Vec4 texture_factor;
  Vec4 stage_constant[8];
  Vec4 alpha_test;  // reference 0..255, compare function (D3DCMP_*, ALWAYS when off)
};

inline constexpr std::size_t kTransformBegin = offsetof(FixedBlock, view);
inline constexpr std::size_t kTextureBegin = offsetof(FixedBlock, texture);
inline constexpr std::size_t kTransformEnd = offsetof(FixedBlock, light_diffuse);
inline constexpr std::size_t kLightBegin = kTransformEnd;
inline constexpr std::size_t kLightEnd = offsetof(FixedBlock, global_ambient);
inline constexpr std::size_t kRenderValuesBegin = kLightEnd;
inline constexpr std::size_t kRenderValuesEnd = sizeof(FixedBlock);

// The vertex stage's blocks in GLSL; `pelm_ff` and `pelm_material` are their instance names.
inline constexpr const char* kFixedBlockGlsl = R"(layout(std140) uniform PelmFixedFunction {
  mat4 View; mat4 Projection; mat4 TextureMatrix[8];
  vec4 LightDiffuse[8]; vec4 LightSpecular[8]; vec4 LightAmbient[8]; vec4 LightPosition[8];
  vec4 LightDirection[8]; vec4 LightAttenuation[8]; vec4 LightCone[8];
  vec4 GlobalAmbient; vec4 Fog; vec4 PointSize; vec4 PointScale; vec4 ClipPlane[8];
  vec4 Viewport; vec4 DepthRange;
} pelm_ff;
)";

inline constexpr const char* kMaterialBlockGlsl = R"(layout(std140) uniform PelmMaterial {
  vec4 Diffuse; vec4 Ambient; vec4 Specular; vec4 Emissive; vec4 Power;
} pelm_material;
)";

// World, WorldView, WorldViewProjection, NormalMatrix.
inline constexpr const char* kDrawMatricesGlsl = "uniform mat4 pelm_Draw[4];\n";

// The pixel stage's block; `pelm_px` is its instance name.
inline constexpr const char* kPixelBlockGlsl = R"(layout(std140) uniform PelmPixelState {
  vec4 FogColor; vec4 TextureFactor; vec4 StageConstant[8]; vec4 AlphaTest;
} pelm_px;
bool pelm_AlphaPasses(float alpha) {
  float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
  float ref = pelm_px.AlphaTest.x;
  int func = int(pelm_px.AlphaTest.y);
  if (func == 1) return false;
  if (func == 2) return a < ref;
  if (func == 3) return a == ref;
  if (func == 4) return a <= ref;
  if (func == 5) return a > ref;
  if (func == 6) return a != ref;
  if (func == 7) return a >= ref;
  return true;
}
)";

inline constexpr const char* kPaletteBlockGlsl =
    "layout(std140) uniform PelmWorldPalette { mat4 World[256]; } pelm_palette;\n";

}  // namespace pgpu::pipeline
