// Techniques by profile, best first: a shader model 3 loop, a model 2 version and a fixed
// function fallback with texture-stage states. A ps_3_0 function takes no POSITION input.
#include "common.fxh"

float4 Colour = {0.8, 0.4, 0.2, 1.0};
int Taps = 4;

float4 LoopPS(float2 tex : TEXCOORD0) : COLOR {
  float4 sum = 0;
  for (int i = 0; i < Taps; i++) sum += Colour / Taps;
  return sum;
}

float4 SimplePS(VS_OUTPUT In) : COLOR { return Colour * 0.5; }

technique Model3 {
  pass P0 {
    VertexShader = compile vs_3_0 TransformVS();
    PixelShader = compile ps_3_0 LoopPS();
  }
}

technique Model2 {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 SimplePS();
  }
}

technique FixedFunction {
  pass P0 {
    Lighting = FALSE;
    TextureFactor = 0xFF336699;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = TFactor;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = TFactor;
  }
}
