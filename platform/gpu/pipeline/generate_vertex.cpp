// The Direct3D 9 vertex pipeline as GLSL: transform, lighting in camera space, fog, texture
// coordinates, point size and clip distances, then the pixel-centre offset.
#include <string>

#include "platform/gpu/pipeline/fixed_block.h"
#include "platform/gpu/pipeline/generate.h"

namespace pgpu::pipeline {

namespace {

const char* ColorExpression(std::uint8_t source, const char* material) {
  if (source == kFromColor0) return "pelm_in_Color0";
  if (source == kFromColor1) return "pelm_in_Color1";
  return material;
}

void EmitLight(std::string& s, int i, int type, const VertexKey& key) {
  std::string n = std::to_string(i);
  s += "  {\n    vec3 L; float att = 1.0;\n";
  if (type == D3DLIGHT_DIRECTIONAL) {
    s += "    L = -pelm_ff.LightDirection[" + n + "].xyz;\n";
  } else {
    s += "    vec3 toLight = pelm_ff.LightPosition[" + n + "].xyz - P;\n"
         "    float d = length(toLight);\n"
         "    L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);\n"
         "    vec4 A = pelm_ff.LightAttenuation[" + n + "];\n"
         "    att = d > pelm_ff.LightPosition[" + n + "].w ? 0.0 :"
         " 1.0 / max(A.x + A.y * d + A.z * d * d, 1e-20);\n";
    if (type == D3DLIGHT_SPOT) {
      s += "    float rho = dot(pelm_ff.LightDirection[" + n + "].xyz, -L);\n"
           "    vec4 cone = pelm_ff.LightCone[" + n + "];\n"
           "    float spot = rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 :"
           " pow(clamp((rho - cone.y) / (cone.x - cone.y), 0.0, 1.0),"
           " pelm_ff.LightDirection[" + n + "].w));\n"
           "    att *= spot;\n";
    }
  }
  s += "    float ndl = max(dot(N, L), 0.0);\n"
       "    ambient += att * pelm_ff.LightAmbient[" + n + "].rgb;\n"
       "    diffuse += att * ndl * pelm_ff.LightDiffuse[" + n + "].rgb;\n";
  if (key.specular) {
    s += "    if (ndl > 0.0) {\n"
         "      vec3 H = normalize(L + V);\n"
         "      specular += att * pow(max(dot(N, H), 0.0), pelm_material.Power.x) *"
         " pelm_ff.LightSpecular[" + n + "].rgb;\n"
         "    }\n";
  }
  s += "  }\n";
}

// Stage n's coordinates through its texture transform. A coordinate set enters a two-count
// transform as (u, v, 1, 0), so the third row carries the offset; generated ones as (x, y, z, 1).
std::string StageCoordinate(int n, const std::string& in, bool generated, int count) {
  std::string out = "  pelm_TEXCOORD" + std::to_string(n) + " = ";
  if (count == 0) return out + in + ";\n";
  std::string vin = !generated && count == 2 ? "vec4(" + in + ".xy, 1.0, 0.0)" : in;
  std::string r = "(pelm_ff.TextureMatrix[" + std::to_string(n) + "] * " + vin + ")";
  if (count == 1) return out + "vec4(" + r + ".x, 0.0, 0.0, 1.0);\n";
  if (count == 2) return out + "vec4(" + r + ".xy, 0.0, 1.0);\n";
  if (count == 3) return out + "vec4(" + r + ".xyz, 1.0);\n";
  return out + r + ";\n";
}

}  // namespace

std::string GenerateVertexHalf(const VertexKey& key) {
  std::string s;
  s.reserve(8192);
  s += "#version 330 core\n";
  s += kFixedBlockGlsl;
  s += kMaterialBlockGlsl;
  s += kDrawMatricesGlsl;
  if (key.indexed_blend) s += kPaletteBlockGlsl;
  s += "uniform vec2 pelm_PixelOffset;\n"
       "layout(location = 0) in vec4 pelm_in_Position;\n"
       "layout(location = 2) in vec4 pelm_in_BlendIndices;\n"
       "layout(location = 3) in vec3 pelm_in_Normal;\n"
       "layout(location = 5) in float pelm_in_PointSize;\n"
       "layout(location = 6) in vec4 pelm_in_Color0;\n"
       "layout(location = 7) in vec4 pelm_in_Color1;\n";
  for (int n = 0; n < 8; ++n)
    s += "layout(location = " + std::to_string(8 + n) + ") in vec4 pelm_in_Texcoord" +
         std::to_string(n) + ";\n";
  const char* flat = key.flat ? "flat " : "";
  s += std::string(flat) + "out vec4 pelm_COLOR0;\n";
  if (key.color1_output) s += std::string(flat) + "out vec4 pelm_COLOR1;\n";
  for (int n = 0; n < 8; ++n)
    if (key.texcoord_outputs >> n & 1u) s += "out vec4 pelm_TEXCOORD" + std::to_string(n) + ";\n";
  if (key.fog_output) s += "out float pelm_FOG;\n";
  int clip_count = 0;
  for (int i = 0; i < 8; ++i)
    if (key.clip_planes >> i & 1u) clip_count = i + 1;
  if (clip_count) s += "out float gl_ClipDistance[" + std::to_string(clip_count) + "];\n";
  s += "void main() {\n";
  const char* color0 = key.has_color0 ? "pelm_in_Color0" : "vec4(1.0)";
  const char* color1 = key.has_color1 ? "pelm_in_Color1" : "vec4(0.0)";

  if (key.pretransformed) {
    // Render-target pixels: relative to the viewport, which GL maps onto the same pixels.
    s += "  vec4 p = pelm_in_Position;\n"
         "  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
         "  vec4 vp = pelm_ff.Viewport;\n"
         "  vec2 ndc = vec2((p.x - vp.x) / vp.z * 2.0 - 1.0, 1.0 - (p.y - vp.y) / vp.w * 2.0);\n"
         "  vec2 dr = pelm_ff.DepthRange.xy;\n"
         "  float z = dr.y > dr.x ? (p.z - dr.x) / (dr.y - dr.x) : p.z;\n"
         "  gl_Position = vec4(ndc * w, z * w, w);\n"
         "  vec3 P = vec3(0.0);\n";
    s += std::string("  pelm_COLOR0 = ") + color0 + ";\n";
    if (key.color1_output) s += std::string("  pelm_COLOR1 = ") + color1 + ";\n";
    if (key.fog_output) s += "  pelm_FOG = 1.0;\n";
    for (int n = 0; n < 8; ++n) {
      if (!(key.texcoord_outputs >> n & 1u)) continue;
      int source = key.sets_as_stages ? n : key.coord_source[n];
      if (source >= 8) {  // nothing to generate from without a transform
        s += StageCoordinate(n, "vec4(0.0, 0.0, 0.0, 1.0)", true, 0);
        continue;
      }
      s += StageCoordinate(n, "pelm_in_Texcoord" + std::to_string(source), false,
                           key.sets_as_stages ? 0 : key.coord_count[n]);
    }
  } else {
    s += "  vec4 pos = vec4(pelm_in_Position.xyz, 1.0);\n";
    if (key.indexed_blend) {
      // The first index is the lowest byte of the packed DWORD, whichever type carries it: a
      // D3DCOLOR arrives as (R, G, B, A), so that byte is its blue component.
      s += key.indexed_blend == 2 ? "  int k = clamp(int(pelm_in_BlendIndices.x + 0.5), 0, 255);\n"
                                  : "  int k = clamp(int(pelm_in_BlendIndices.z * 255.0 + 0.5), 0, 255);\n";
      s += ""
           "  mat4 W = pelm_palette.World[k];\n"
           "  vec4 worldPos = W * pos;\n"
           "  vec4 eye = pelm_ff.View * worldPos;\n"
           "  gl_Position = pelm_ff.Projection * eye;\n"
           "  mat3 normalMatrix = transpose(inverse(mat3(pelm_ff.View) * mat3(W)));\n";
    } else {
      s += "  vec4 worldPos = pelm_Draw[0] * pos;\n"
           "  vec4 eye = pelm_Draw[1] * pos;\n"
           "  gl_Position = pelm_Draw[2] * pos;\n"
           "  mat3 normalMatrix = mat3(pelm_Draw[3]);\n";
    }
    s += "  vec3 P = eye.xyz;\n";
    s += key.has_normal ? "  vec3 N = normalMatrix * pelm_in_Normal;\n" : "  vec3 N = vec3(0.0);\n";
    if (key.normalize) s += "  if (dot(N, N) > 0.0) N = normalize(N);\n";
    s += key.local_viewer
             ? "  vec3 V = dot(P, P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0);\n"
             : "  vec3 V = vec3(0.0, 0.0, -1.0);\n";
    if (key.lighting) {
      s += "  vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);\n";
      for (int i = 0; i < kMaxActiveLights; ++i)
        if (key.light_type[i]) EmitLight(s, i, key.light_type[i], key);
      s += std::string("  vec4 Md = ") + ColorExpression(key.diffuse_source, "pelm_material.Diffuse") +
           ";\n  vec4 Ma = " + ColorExpression(key.ambient_source, "pelm_material.Ambient") +
           ";\n  vec4 Ms = " + ColorExpression(key.specular_source, "pelm_material.Specular") +
           ";\n  vec4 Me = " + ColorExpression(key.emissive_source, "pelm_material.Emissive") +
           ";\n";
      s += "  vec3 lit = Me.rgb + Ma.rgb * (pelm_ff.GlobalAmbient.rgb + ambient) + Md.rgb * diffuse;\n"
           "  pelm_COLOR0 = clamp(vec4(lit, Md.a), 0.0, 1.0);\n";
      if (key.color1_output)
        s += key.specular ? "  pelm_COLOR1 = clamp(vec4(Ms.rgb * specular, 0.0), 0.0, 1.0);\n"
                          : "  pelm_COLOR1 = vec4(0.0);\n";
    } else {
      s += std::string("  pelm_COLOR0 = ") + color0 + ";\n";
      if (key.color1_output) s += std::string("  pelm_COLOR1 = ") + color1 + ";\n";
    }
    // Fog.
    if (key.fog_output && key.fog == kFogNone) {
      s += "  pelm_FOG = 1.0;\n";
    } else if (key.fog_output) {
      s += key.range_fog ? "  float fogDistance = length(P);\n" : "  float fogDistance = abs(P.z);\n";
      if (key.fog == kFogLinear)
        s += "  pelm_FOG = clamp((pelm_ff.Fog.y - fogDistance) * pelm_ff.Fog.z, 0.0, 1.0);\n";
      else if (key.fog == kFogExp)
        s += "  pelm_FOG = clamp(exp(-pelm_ff.Fog.w * fogDistance), 0.0, 1.0);\n";
      else
        s += "  pelm_FOG = clamp(exp(-pow(pelm_ff.Fog.w * fogDistance, 2.0)), 0.0, 1.0);\n";
    }
    // Texture coordinates per stage.
    bool need_reflection = false;
    for (int n = 0; n < 8; ++n)
      need_reflection |= key.coord_source[n] == kCoordReflection || key.coord_source[n] == kCoordSphereMap;
    if (need_reflection) {
      s += "  vec3 Nr = dot(N, N) > 0.0 ? normalize(N) : N;\n"
           "  vec3 R = 2.0 * dot(V, Nr) * Nr - V;\n";
    }
    for (int n = 0; n < 8; ++n) {
      if (!(key.texcoord_outputs >> n & 1u)) continue;
      std::uint8_t source = key.coord_source[n];
      std::string in;
      if (source == kCoordNormal) in = "vec4(N, 1.0)";
      else if (source == kCoordPosition) in = "vec4(P, 1.0)";
      else if (source == kCoordReflection) in = "vec4(R, 1.0)";
      else if (source == kCoordSphereMap)
        in = "vec4(R.xy / (2.0 * sqrt(R.x * R.x + R.y * R.y + (R.z - 1.0) * (R.z - 1.0)) + 1e-20)"
             " * vec2(1.0, -1.0) + 0.5, 0.0, 1.0)";
      else in = "pelm_in_Texcoord" + std::to_string(source);
      s += StageCoordinate(n, in, source >= 8, key.coord_count[n]);
    }
    // User clip planes are world-space planes under the fixed-function vertex pipeline.
    for (int i = 0; i < 8; ++i)
      if (key.clip_planes >> i & 1u)
        s += "  gl_ClipDistance[" + std::to_string(i) + "] = dot(pelm_ff.ClipPlane[" +
           std::to_string(i) + "], worldPos);\n";
  }
  // Point size.
  if (key.points) {
    s += key.point_size_attribute ? "  float size = pelm_in_PointSize;\n"
                                  : "  float size = pelm_ff.PointSize.x;\n";
    if (key.point_scale) {
      s += "  float De = length(P);\n"
           "  vec4 S = pelm_ff.PointScale;\n"
           "  size = pelm_ff.PointSize.w * size * sqrt(1.0 / max(S.x + S.y * De + S.z * De * De, 1e-20));\n";
    }
    s += "  gl_PointSize = clamp(size, pelm_ff.PointSize.y, pelm_ff.PointSize.z);\n";
  } else if (key.point_fill) {
    s += "  gl_PointSize = 1.0;\n";
  }
  s += "  gl_Position.xy += pelm_PixelOffset * gl_Position.w;\n}\n";
  return s;
}

}  // namespace pgpu::pipeline
