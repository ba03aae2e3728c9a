// Packed keys of the states that shape the generated halves. Two draws with equal keys run
// the same GLSL; everything else the halves need comes from uniforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gpu/state.h"

namespace pgpu::pipeline {

// Where a lit colour comes from, after COLORVERTEX and the vertex's colours are considered.
enum ColorSource : std::uint8_t { kFromMaterial = 0, kFromColor0 = 1, kFromColor1 = 2 };

// Texture coordinate sources of a stage: a set 0..7, or generated.
inline constexpr std::uint8_t kCoordNormal = 8;
inline constexpr std::uint8_t kCoordPosition = 9;
inline constexpr std::uint8_t kCoordReflection = 10;
inline constexpr std::uint8_t kCoordSphereMap = 11;

enum FogKind : std::uint8_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };

struct VertexKey {
  std::uint8_t pretransformed = 0;
  std::uint8_t lighting = 0;
  std::uint8_t specular = 0;
  std::uint8_t local_viewer = 0;
  std::uint8_t normalize = 0;
  std::uint8_t has_color0 = 0;
  std::uint8_t has_color1 = 0;
  std::uint8_t has_normal = 0;
  // 1 indices as a D3DCOLOR (first index in its blue component), 2 as UBYTE4 integers.
  std::uint8_t indexed_blend = 0;
  std::uint8_t fog = kFogNone;
  std::uint8_t range_fog = 0;
  std::uint8_t points = 0;
  std::uint8_t point_scale = 0;
  std::uint8_t point_size_attribute = 0;
  std::uint8_t flat = 0;
  std::uint8_t sets_as_stages = 0;  // pretransformed under a programmable pixel half
  std::uint8_t diffuse_source = kFromMaterial;
  std::uint8_t specular_source = kFromMaterial;
  std::uint8_t ambient_source = kFromMaterial;
  std::uint8_t emissive_source = kFromMaterial;
  std::uint8_t light_type[kMaxActiveLights]{};  // 0 = none, else D3DLIGHTTYPE
  std::uint8_t coord_source[kTextureStageCount]{};
  std::uint8_t coord_count[kTextureStageCount]{};  // D3DTTFF_COUNTn, 0 = no transform
  std::uint8_t coord_projected[kTextureStageCount]{};
  // What the half writes besides position and COLOR0: only what the pixel half reads, and
  // the distances of the enabled clip planes. Per-vertex outputs cost every vertex.
  std::uint8_t texcoord_outputs = 0;  // bit n: TEXCOORDn
  std::uint8_t color1_output = 0;
  std::uint8_t fog_output = 0;
  std::uint8_t clip_planes = 0;  // bit i: gl_ClipDistance[i]
  std::uint8_t point_fill = 0;   // other primitives drawn as points: a size of 1 is written
  std::uint8_t pad[3]{};

  bool operator==(const VertexKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

struct StageKey {
  std::uint8_t color_op = D3DTOP_DISABLE;
  std::uint8_t alpha_op = D3DTOP_DISABLE;
  std::uint8_t color_arg[3]{};  // arg0, arg1, arg2 (D3DTA_ selector | modifiers)
  std::uint8_t alpha_arg[3]{};
  std::uint8_t texture = 0;      // TextureKind of the lookup, 0 when the stage reads none
  std::uint8_t projected = 0;    // component count to divide by, 0 = not projected
  std::uint8_t result_temp = 0;  // D3DTSS_RESULTARG = D3DTA_TEMP
  std::uint8_t pad = 0;
};

struct PixelKey {
  StageKey stage[kTextureStageCount];
  std::uint8_t stage_count = 0;  // stages before the first DISABLE
  std::uint8_t specular = 0;
  std::uint8_t fog = 0;
  std::uint8_t flat = 0;
  std::uint8_t point_sprite = 0;
  std::uint8_t pad[3]{};

  bool operator==(const PixelKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

static_assert(sizeof(VertexKey) % 4 == 0 && sizeof(PixelKey) % 4 == 0, "keys hash by words");

// FNV-1a over the key's bytes; keys are small and free of padding.
template <typename Key>
struct KeyHash {
  std::size_t operator()(const Key& key) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof key; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

// The varyings by bit: COLOR0, COLOR1, TEXCOORD0..7, FOG.
inline constexpr std::uint32_t kVaryingColor0 = 1u << 0;
inline constexpr std::uint32_t kVaryingColor1 = 1u << 1;
constexpr std::uint32_t VaryingTexcoord(int n) { return 1u << (2 + n); }
inline constexpr std::uint32_t kVaryingFog = 1u << 10;
inline constexpr std::uint32_t kAllVaryings = (1u << 11) - 1;
const char* VaryingName(int bit);  // "pelm_COLOR0" ...
const char* VaryingType(int bit);  // "vec4" or "float"
const char* VaryingDefault(int bit);

// Fills the keys from the device state. `pixel_programmable` / `vertex_programmable` say
// whether the other half is the application's own (which changes qualifiers and sources);
// `pixel_inputs` are the varyings the pixel half of the draw reads.
void BuildVertexKey(const DeviceState& state, const DrawInputs& inputs, bool pixel_programmable,
                    std::uint32_t pixel_inputs, VertexKey* key);
void BuildPixelKey(const DeviceState& state, const DrawInputs& inputs, bool vertex_programmable,
                   PixelKey* key);
// Varyings a generated pixel half reads.
std::uint32_t PixelKeyInputs(const PixelKey& key);

}  // namespace pgpu::pipeline
