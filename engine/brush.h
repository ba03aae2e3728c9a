// The brush: a reusable material that surfaces copy (colour, alpha, shininess, blend mode,
// effect bits and eight texture layers), and the device blend states of a surface's blend mode.
#pragma once

#include <vector>

#include "engine/frame/live.h"
#include "engine/frame/shared.h"
#include "engine/math.h"
#include "engine/texture.h"
#include "platform/gpu/types.h"

namespace pelm {

// How a surface is combined with what is already drawn.
struct BlendMode {
  enum : int {
    Alpha = 1,     // source alpha over the target, only when there is something transparent
    Multiply = 2,  // target times source colour
    Add = 3,       // source times its alpha added to the target
  };
};

// Effect bits of a brush or surface, applied when a surface is drawn.
struct BrushFX {
  enum : int {
    FullBright = 1,
    VertexColor = 2,
    FlatShaded = 4,
    NoFog = 8,
    TwoSided = 16,
  };
};

// Its users are the host's handle while the brush is listed and the surfaces made from it, so
// that a freed brush's address names nothing new while a surface still remembers it.
class Brush : public Live<Brush>, public Shared<Brush> {
 public:
  Brush() = default;

  // Exactly eight; layer i binds to stage i. The layers' textures belong to no brush.
  std::vector<TextureLayer> layers = std::vector<TextureLayer>(8);
  Vector3 colour{255, 255, 255};  // 0..255 per component
  int fx = 0;                     // BrushFX bits, stored without a range test
  int blend = BlendMode::Alpha;
  float alpha = 1.0f;      // 0..1
  float shininess = 0.0f;  // 0..1
};

// Device blend and depth-write states for `blend`, then the material. Alpha blending only
// starts when the material's diffuse alpha is below 1 or `force` (the surface's vertex-alpha
// byte) is set; unknown modes change no state. The caller restores blending and depth writes.
void ApplyBlendMode(int blend, const pgpu::D3DMATERIAL9& material, bool force);

}  // namespace pelm
