// A bool constant chooses a branch in the vertex shader; the host toggles it.
#include "common.fxh"

bool UseTint = true;
float4 Tint = {1.0, 0.25, 0.5, 1.0};
float4 Plain = {0.5, 0.5, 0.5, 1.0};

struct COLOUR_OUTPUT {
  float4 Position : POSITION;
  float4 Colour : COLOR0;
};

COLOUR_OUTPUT BranchVS(VS_INPUT In) {
  COLOUR_OUTPUT Out;
  Out.Position = mul(In.Position, MatWorldViewProj);
  if (UseTint)
    Out.Colour = Tint;
  else
    Out.Colour = Plain;
  return Out;
}

float4 ColourPS(float4 c : COLOR0) : COLOR { return c; }

technique Branch {
  pass P0 {
    VertexShader = compile vs_2_0 BranchVS();
    PixelShader = compile ps_2_0 ColourPS();
  }
}
