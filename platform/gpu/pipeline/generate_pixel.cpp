// The Direct3D 9 texture stages as GLSL: per stage a colour and an alpha operation on their
// arguments, then specular, fog and the alpha test.
#include <string>

#include "platform/gpu/pipeline/fixed_block.h"
#include "platform/gpu/pipeline/generate.h"

namespace pgpu::pipeline {

namespace {

std::string Argument(std::uint8_t arg, int n) {
  std::string base;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: base = "diffuse"; break;
    case D3DTA_CURRENT: base = "current"; break;
    case D3DTA_TEXTURE: base = "tex" + std::to_string(n); break;
    case D3DTA_TFACTOR: base = "pelm_px.TextureFactor"; break;
    case D3DTA_SPECULAR: base = "specular"; break;
    case D3DTA_TEMP: base = "temp"; break;
    case D3DTA_CONSTANT: base = "pelm_px.StageConstant[" + std::to_string(n) + "]"; break;
    default: base = "current"; break;
  }
  if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
  if (arg & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
  return base;
}

// The operation on vec4 arguments a0, a1, a2; the caller keeps .rgb or .a.
std::string Operation(std::uint8_t op, const std::string& a0, const std::string& a1,
                      const std::string& a2, int n) {
  std::string tex = "tex" + std::to_string(n);
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " * (vec4(1.0) - " + a1 + ")";
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", pelm_px.TextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
    case D3DTOP_DOTPRODUCT3:
      return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return "current";  // premodulate and bump mapping are not offered
  }
}

const char* SamplerType(std::uint8_t kind) {
  if (kind == static_cast<std::uint8_t>(TextureKind::kCube)) return "samplerCube";
  if (kind == static_cast<std::uint8_t>(TextureKind::kVolume)) return "sampler3D";
  return "sampler2D";
}

}  // namespace

std::string GeneratePixelHalf(const PixelKey& key) {
  std::string s;
  s.reserve(4096);
  s += "#version 330 core\n";
  s += kPixelBlockGlsl;
  std::uint32_t inputs = PixelKeyInputs(key);
  for (int bit = 0; bit < 11; ++bit) {
    if (!(inputs >> bit & 1u)) continue;
    if (key.flat && bit < 2) s += "flat ";
    s += std::string("in ") + VaryingType(bit) + " " + VaryingName(bit) + ";\n";
  }
  for (int n = 0; n < key.stage_count; ++n)
    if (key.stage[n].texture)
      s += std::string("uniform ") + SamplerType(key.stage[n].texture) + " pelm_Texture" +
           std::to_string(n) + ";\n";
  s += "layout(location = 0) out vec4 pelm_FragColor;\n"
       "void main() {\n"
       "  vec4 diffuse = pelm_COLOR0;\n";
  s += inputs & kVaryingColor1 ? "  vec4 specular = pelm_COLOR1;\n" : "  vec4 specular = vec4(0.0);\n";
  s += "  vec4 current = diffuse;\n"
       "  vec4 temp = vec4(0.0);\n";
  for (int n = 0; n < key.stage_count; ++n) {
    const StageKey& st = key.stage[n];
    std::string ns = std::to_string(n);
    s += "  {\n";
    if (st.texture) {
      std::string coord = key.point_sprite ? "vec4(gl_PointCoord, 0.0, 1.0)" : "pelm_TEXCOORD" + ns;
      bool two_d = st.texture == static_cast<std::uint8_t>(TextureKind::k2D);
      std::string c = two_d ? coord + ".xy" : coord + ".xyz";
      if (st.projected) {
        const char* last = st.projected == 2 ? ".y" : st.projected == 3 ? ".z" : ".w";
        c = "(" + c + " / " + coord + last + ")";
      }
      s += "    vec4 tex" + ns + " = texture(pelm_Texture" + ns + ", " + c + ");\n";
    }
    std::string color = Operation(st.color_op, Argument(st.color_arg[0], n),
                                  Argument(st.color_arg[1], n), Argument(st.color_arg[2], n), n);
    std::string alpha = Operation(st.alpha_op, Argument(st.alpha_arg[0], n),
                                  Argument(st.alpha_arg[1], n), Argument(st.alpha_arg[2], n), n);
    s += "    vec4 c = clamp(" + color + ", 0.0, 1.0);\n";
    if (st.color_op == D3DTOP_DOTPRODUCT3) {
      // The dot product goes to all four channels, alpha included.
      s += "    vec4 r = c;\n";
    } else {
      s += "    vec4 a = clamp(" + alpha + ", 0.0, 1.0);\n"
           "    vec4 r = vec4(c.rgb, a.a);\n";
    }
    s += st.result_temp ? "    temp = r;\n" : "    current = r;\n";
    s += "  }\n";
  }
  if (key.specular) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  if (key.fog)
    s += "  current.rgb = mix(pelm_px.FogColor.rgb, current.rgb, clamp(pelm_FOG, 0.0, 1.0));\n";
  s += "  if (!pelm_AlphaPasses(current.a)) discard;\n"
       "  pelm_FragColor = current;\n"
       "}\n";
  return s;
}

}  // namespace pgpu::pipeline
