// Two-bone skinning with a weight: the blended translation of two row_major palette matrices
// shows as the colour.
#include "common.fxh"

row_major float4x3 Bones[2];
float Weight = 0.25;

struct SKIN_OUTPUT {
  float4 Position : POSITION;
  float4 Colour : COLOR0;
};

SKIN_OUTPUT TwoBoneVS(VS_INPUT In) {
  SKIN_OUTPUT Out;
  Out.Position = mul(In.Position, MatWorldViewProj);
  float4 origin = float4(0, 0, 0, 1);
  float3 p = mul(origin, Bones[0]) * Weight + mul(origin, Bones[1]) * (1.0 - Weight);
  Out.Colour = float4(p, 1);
  return Out;
}

float4 ColourPS(float4 c : COLOR0) : COLOR { return c; }

technique TwoBones {
  pass P0 {
    VertexShader = compile vs_2_0 TwoBoneVS();
    PixelShader = compile ps_2_0 ColourPS();
  }
}
