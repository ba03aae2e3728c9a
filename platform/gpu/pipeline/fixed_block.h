// The uniform block every generated half (and the code wrapped around programmable halves)
// reads: derived transforms, lights in camera space, material and the render-state values.
// The C++ record and the GLSL declaration describe the same std140 layout (vec4/mat4 only).
#pragma once

#include <cstddef>

namespace pgpu::pipeline {

inline constexpr int kFixedBlockBinding = 2;
inline constexpr int kPaletteBlockBinding = 3;

struct Mat4 {
  float m[4][4];
};
struct Vec4 {
  float v[4];
};

struct FixedBlock {
  // Transforms (uploaded when the transform serial moves).
  Mat4 world;
  Mat4 view;
  Mat4 projection;
  Mat4 world_view;
  Mat4 world_view_projection;
  Mat4 normal_matrix;  // inverse transpose of WORLD·VIEW, upper 3x3
  Mat4 texture[8];
  // Lights, in camera space (uploaded when lights or the view move).
  Vec4 light_diffuse[8];
  Vec4 light_specular[8];
  Vec4 light_ambient[8];
  Vec4 light_position[8];     // xyz, w = range
  Vec4 light_direction[8];    // xyz unit, w = falloff
  Vec4 light_attenuation[8];  // A0, A1, A2
  Vec4 light_cone[8];         // cos(Theta/2), cos(Phi/2)
  // Material.
  Vec4 material_diffuse;
  Vec4 material_ambient;
  Vec4 material_specular;
  Vec4 material_emissive;
  Vec4 material_power;  // x
  // Render-state values (compared with the last upload each draw).
  Vec4 global_ambient;
  Vec4 fog;  // start, end, 1 / (end - start) or 0, density
  Vec4 fog_color;
  Vec4 texture_factor;
  Vec4 stage_constant[8];
  Vec4 point_size;   // size, min, max, viewport height
  Vec4 point_scale;  // A, B, C
  Vec4 clip_plane[8];
  Vec4 alpha_test;  // reference 0..255, compare function (D3DCMP_*, ALWAYS when off)
  Vec4 viewport;    // x, y, width, height
  Vec4 depth_range; // MinZ, MaxZ
};

inline constexpr std::size_t kTransformBegin = offsetof(FixedBlock, world);
inline constexpr std::size_t kTransformEnd = offsetof(FixedBlock, light_diffuse);
inline constexpr std::size_t kLightBegin = kTransformEnd;
inline constexpr std::size_t kLightEnd = offsetof(FixedBlock, material_diffuse);
inline constexpr std::size_t kMaterialBegin = kLightEnd;
inline constexpr std::size_t kMaterialEnd = offsetof(FixedBlock, global_ambient);
inline constexpr std::size_t kRenderValuesBegin = kMaterialEnd;
inline constexpr std::size_t kRenderValuesEnd = sizeof(FixedBlock);

// The same block in GLSL; `pelm_ff` is its instance name in every program.
inline constexpr const char* kFixedBlockGlsl = R"(layout(std140) uniform PelmFixedFunction {
  mat4 World; mat4 View; mat4 Projection; mat4 WorldView; mat4 WorldViewProjection;
  mat4 NormalMatrix; mat4 TextureMatrix[8];
  vec4 LightDiffuse[8]; vec4 LightSpecular[8]; vec4 LightAmbient[8]; vec4 LightPosition[8];
  vec4 LightDirection[8]; vec4 LightAttenuation[8]; vec4 LightCone[8];
  vec4 MaterialDiffuse; vec4 MaterialAmbient; vec4 MaterialSpecular; vec4 MaterialEmissive;
  vec4 MaterialPower;
  vec4 GlobalAmbient; vec4 Fog; vec4 FogColor; vec4 TextureFactor; vec4 StageConstant[8];
  vec4 PointSize; vec4 PointScale; vec4 ClipPlane[8]; vec4 AlphaTest; vec4 Viewport;
  vec4 DepthRange;
} pelm_ff;
bool pelm_AlphaPasses(float alpha) {
  float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
  float ref = pelm_ff.AlphaTest.x;
  int func = int(pelm_ff.AlphaTest.y);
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
