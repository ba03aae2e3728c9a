#include "platform/gpu/pipeline/fixed_keys.h"

namespace pgpu::pipeline {

namespace {

constexpr int kLocationBlendIndices = 2;
constexpr int kLocationNormal = 3;
constexpr int kLocationPointSize = 5;
constexpr int kLocationColor0 = 6;
constexpr int kLocationColor1 = 7;

bool Has(const DrawInputs& inputs, int location) {
  return (inputs.attribute_mask >> location) & 1u;
}

std::uint8_t ResolveColorSource(DWORD source, bool color_vertex, bool has_color0,
                                bool has_color1) {
  if (!color_vertex) return kFromMaterial;
  if (source == D3DMCS_COLOR1 && has_color0) return kFromColor0;
  if (source == D3DMCS_COLOR2 && has_color1) return kFromColor1;
  return kFromMaterial;
}

// Lit vertices of a black specular material have specular colour 0 whatever the lights do
// (most surfaces: shininess 0): the vertex half then leaves out the specular terms and the
// pixel half adds nothing, which draws the same.
bool SpecularIsBlack(const DeviceState& state, const DrawInputs& inputs) {
  const DWORD* rs = state.render;
  if (inputs.pretransformed || !rs[D3DRS_LIGHTING]) return false;
  if (ResolveColorSource(rs[D3DRS_SPECULARMATERIALSOURCE], rs[D3DRS_COLORVERTEX] != 0,
                         Has(inputs, kLocationColor0), Has(inputs, kLocationColor1)) != kFromMaterial)
    return false;
  const D3DCOLORVALUE& ms = state.material.Specular;
  return ms.r == 0.0f && ms.g == 0.0f && ms.b == 0.0f;
}

bool ValidOp(DWORD op) { return op >= D3DTOP_SELECTARG1 && op <= D3DTOP_LERP; }

// Bit n set when the operation reads argument n (0, 1, 2).
unsigned ArgumentsOf(DWORD op) {
  switch (op) {
    case D3DTOP_SELECTARG1: return 0b010;
    case D3DTOP_SELECTARG2: return 0b100;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return 0b111;
    default: return 0b110;
  }
}

bool ReadsTexture(DWORD op, const std::uint8_t args[3]) {
  if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM) return true;
  unsigned used = ArgumentsOf(op);
  for (int a = 0; a < 3; ++a)
    if ((used >> a & 1u) && (args[a] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) return true;
  return false;
}

// Keeps only the arguments the operation reads, so that unused ones do not split the cache.
void KeepUsedArguments(DWORD op, std::uint8_t args[3]) {
  unsigned used = ArgumentsOf(op);
  for (int a = 0; a < 3; ++a)
    if (!(used >> a & 1u)) args[a] = 0;
}

}  // namespace

const char* VaryingName(int bit) {
  static const char* const names[] = {"pelm_COLOR0",    "pelm_COLOR1",    "pelm_TEXCOORD0",
                                      "pelm_TEXCOORD1", "pelm_TEXCOORD2", "pelm_TEXCOORD3",
                                      "pelm_TEXCOORD4", "pelm_TEXCOORD5", "pelm_TEXCOORD6",
                                      "pelm_TEXCOORD7", "pelm_FOG"};
  return names[bit];
}
const char* VaryingType(int bit) { return bit == 10 ? "float" : "vec4"; }
const char* VaryingDefault(int bit) {
  if (bit == 0) return "vec4(1.0)";
  if (bit == 10) return "1.0";
  if (bit == 1) return "vec4(0.0)";
  return "vec4(0.0, 0.0, 0.0, 1.0)";
}

void BuildVertexKey(const DeviceState& state, const DrawInputs& inputs, bool pixel_programmable,
                    std::uint32_t pixel_inputs, VertexKey* key) {
  *key = VertexKey{};
  const DWORD* rs = state.render;
  key->pretransformed = inputs.pretransformed;
  key->texcoord_outputs = static_cast<std::uint8_t>(pixel_inputs >> 2);
  key->color1_output = (pixel_inputs & kVaryingColor1) != 0;
  key->fog_output = (pixel_inputs & kVaryingFog) != 0;
  key->has_color0 = Has(inputs, kLocationColor0);
  key->has_color1 = Has(inputs, kLocationColor1);
  key->points = inputs.points;
  key->point_fill = !inputs.points && rs[D3DRS_FILLMODE] == D3DFILL_POINT;
  key->point_scale = inputs.points && !inputs.pretransformed && rs[D3DRS_POINTSCALEENABLE];
  key->point_size_attribute = inputs.points && Has(inputs, kLocationPointSize);
  key->flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT && !pixel_programmable;
  for (DWORD n = 0; n < kTextureStageCount; ++n) {
    // Stages whose coordinates no one reads must not split the cache.
    if (!(key->texcoord_outputs >> n & 1u)) continue;
    DWORD index = state.stage[n][D3DTSS_TEXCOORDINDEX];
    DWORD flags = state.stage[n][D3DTSS_TEXTURETRANSFORMFLAGS];
    switch (index & 0xFFFF0000u) {
      case D3DTSS_TCI_CAMERASPACENORMAL: key->coord_source[n] = kCoordNormal; break;
      case D3DTSS_TCI_CAMERASPACEPOSITION: key->coord_source[n] = kCoordPosition; break;
      case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: key->coord_source[n] = kCoordReflection; break;
      case D3DTSS_TCI_SPHEREMAP: key->coord_source[n] = kCoordSphereMap; break;
      default: key->coord_source[n] = static_cast<std::uint8_t>(index & 7u); break;
    }
    DWORD count = flags & 0xFFu;
    key->coord_count[n] = count <= D3DTTFF_COUNT4 ? static_cast<std::uint8_t>(count) : 0;
    key->coord_projected[n] = key->coord_count[n] > 1 && (flags & D3DTTFF_PROJECTED);
  }
  if (inputs.pretransformed) {
    // Pretransformed vertices skip transform, lighting and fog; a pixel program reads set n
    // as TEXCOORDn.
    key->sets_as_stages = pixel_programmable;
    key->point_size_attribute = 0;
    return;
  }
  // User clip planes clip transformed vertices only.
  key->clip_planes = static_cast<std::uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0xFFu);
  key->lighting = rs[D3DRS_LIGHTING] != 0;
  if (rs[D3DRS_VERTEXBLEND] == D3DVBF_0WEIGHTS && rs[D3DRS_INDEXEDVERTEXBLENDENABLE] &&
      Has(inputs, kLocationBlendIndices))
    key->indexed_blend = inputs.raw_blend_indices ? 2 : 1;
  if (rs[D3DRS_FOGENABLE] && key->fog_output) {
    // Table fog is approximated per vertex with the same equations.
    DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE]
                                                        : rs[D3DRS_FOGVERTEXMODE];
    key->fog = mode <= D3DFOG_LINEAR ? static_cast<std::uint8_t>(mode) : std::uint8_t{kFogNone};
    key->range_fog = key->fog != kFogNone && rs[D3DRS_RANGEFOGENABLE] &&
                     rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE;
  }
  bool reflects = false, reads_normal = key->lighting;
  for (DWORD n = 0; n < kTextureStageCount; ++n) {
    reflects |= key->coord_source[n] == kCoordReflection || key->coord_source[n] == kCoordSphereMap;
    reads_normal |= key->coord_source[n] >= kCoordNormal && key->coord_source[n] != kCoordPosition;
  }
  key->has_normal = reads_normal && Has(inputs, kLocationNormal);
  // The eye direction serves specular light and reflection vectors alike.
  if (key->lighting || reflects) key->local_viewer = rs[D3DRS_LOCALVIEWER] != 0;
  if (key->lighting) {
    key->specular = rs[D3DRS_SPECULARENABLE] != 0 && key->color1_output;
    key->normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    bool color_vertex = rs[D3DRS_COLORVERTEX] != 0;
    key->diffuse_source = ResolveColorSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], color_vertex,
                                             key->has_color0, key->has_color1);
    key->specular_source = ResolveColorSource(rs[D3DRS_SPECULARMATERIALSOURCE], color_vertex,
                                              key->has_color0, key->has_color1);
    key->ambient_source = ResolveColorSource(rs[D3DRS_AMBIENTMATERIALSOURCE], color_vertex,
                                             key->has_color0, key->has_color1);
    key->emissive_source = ResolveColorSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], color_vertex,
                                              key->has_color0, key->has_color1);
    if (SpecularIsBlack(state, inputs)) key->specular = false;
    int active = 0;
    for (int i = 0; i < state.light_count && active < kMaxActiveLights; ++i) {
      const D3DLIGHTSLOT& slot = state.lights[i];
      if (!slot.valid || !slot.enabled) continue;
      DWORD type = slot.light.Type;
      key->light_type[active++] =
          type >= D3DLIGHT_POINT && type <= D3DLIGHT_DIRECTIONAL ? static_cast<std::uint8_t>(type)
                                                                 : 0;
    }
  }
}

void BuildPixelKey(const DeviceState& state, const DrawInputs& inputs, bool vertex_programmable,
                   PixelKey* key) {
  *key = PixelKey{};
  const DWORD* rs = state.render;
  key->specular = rs[D3DRS_SPECULARENABLE] != 0 && (vertex_programmable || !SpecularIsBlack(state, inputs));
  key->fog = rs[D3DRS_FOGENABLE] != 0;
  key->flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT && !vertex_programmable;
  key->point_sprite = inputs.points && rs[D3DRS_POINTSPRITEENABLE];
  for (DWORD n = 0; n < kTextureStageCount; ++n) {
    const DWORD* ss = state.stage[n];
    DWORD color_op = ss[D3DTSS_COLOROP];
    if (!ValidOp(color_op)) break;
    StageKey& stage = key->stage[n];
    DWORD alpha_op = ValidOp(ss[D3DTSS_ALPHAOP]) ? ss[D3DTSS_ALPHAOP] : D3DTOP_SELECTARG1;
    stage.color_arg[0] = static_cast<std::uint8_t>(ss[D3DTSS_COLORARG0] & 0x3F);
    stage.color_arg[1] = static_cast<std::uint8_t>(ss[D3DTSS_COLORARG1] & 0x3F);
    stage.color_arg[2] = static_cast<std::uint8_t>(ss[D3DTSS_COLORARG2] & 0x3F);
    if (!ValidOp(ss[D3DTSS_ALPHAOP])) {
      // An alpha operation switched off under a live colour operation keeps the alpha.
      stage.alpha_arg[1] = D3DTA_CURRENT;
    } else {
      stage.alpha_arg[0] = static_cast<std::uint8_t>(ss[D3DTSS_ALPHAARG0] & 0x3F);
      stage.alpha_arg[1] = static_cast<std::uint8_t>(ss[D3DTSS_ALPHAARG1] & 0x3F);
      stage.alpha_arg[2] = static_cast<std::uint8_t>(ss[D3DTSS_ALPHAARG2] & 0x3F);
    }
    TextureKind kind = inputs.textures[n];
    bool color_reads = ReadsTexture(color_op, stage.color_arg);
    bool alpha_reads = ReadsTexture(alpha_op, stage.alpha_arg);
    // A stage that reads a texture with none bound passes CURRENT through.
    if (kind == TextureKind::kNone) {
      if (color_reads) {
        color_op = D3DTOP_SELECTARG1;
        stage.color_arg[1] = D3DTA_CURRENT;
      }
      if (alpha_reads) {
        alpha_op = D3DTOP_SELECTARG1;
        stage.alpha_arg[1] = D3DTA_CURRENT;
      }
      color_reads = alpha_reads = false;
    }
    KeepUsedArguments(color_op, stage.color_arg);
    KeepUsedArguments(alpha_op, stage.alpha_arg);
    stage.color_op = static_cast<std::uint8_t>(color_op);
    stage.alpha_op = static_cast<std::uint8_t>(alpha_op);
    if (color_reads || alpha_reads) {
      stage.texture = static_cast<std::uint8_t>(kind);
      DWORD flags = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
      DWORD count = flags & 0xFFu;
      if ((flags & D3DTTFF_PROJECTED) && count >= 2 && count <= 4 && !key->point_sprite)
        stage.projected = static_cast<std::uint8_t>(count);
    }
    stage.result_temp = ss[D3DTSS_RESULTARG] == D3DTA_TEMP;
    key->stage_count = static_cast<std::uint8_t>(n + 1);
  }
}

std::uint32_t PixelKeyInputs(const PixelKey& key) {
  std::uint32_t inputs = kVaryingColor0;
  auto note = [&](std::uint8_t arg) {
    if ((arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR) inputs |= kVaryingColor1;
  };
  for (int n = 0; n < key.stage_count; ++n) {
    const StageKey& s = key.stage[n];
    for (int a = 0; a < 3; ++a) {
      note(s.color_arg[a]);
      note(s.alpha_arg[a]);
    }
    if (s.texture && !key.point_sprite) inputs |= VaryingTexcoord(n);
  }
  if (key.specular) inputs |= kVaryingColor1;
  if (key.fog) inputs |= kVaryingFog;
  return inputs;
}

}  // namespace pgpu::pipeline
