// Matrix palette skinning in the vertex shader: a float4x3 palette indexed by a uniform int
// set in the compile expression; the colour shows the bone's translation.
#include "common.fxh"

float4x3 Palette[4];

struct SKIN_OUTPUT {
  float4 Position : POSITION;
  float4 Colour : COLOR0;
};

SKIN_OUTPUT SkinVS(VS_INPUT In, uniform int bone) {
  SKIN_OUTPUT Out;
  Out.Position = mul(In.Position, MatWorldViewProj);
  float3 moved = mul(float4(0, 0, 0, 1), Palette[bone]);
  Out.Colour = float4(moved, 1);
  return Out;
}

float4 ColourPS(float4 c : COLOR0) : COLOR { return c; }

technique Bone2 {
  pass P0 {
    VertexShader = compile vs_2_0 SkinVS(2);
    PixelShader = compile ps_2_0 ColourPS();
  }
}
