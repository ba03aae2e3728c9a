// Pixel shader 1.4: a lerp of two colours by a constant, within what that model can do.
#include "common.fxh"

float4 ColourA = {1.0, 0.0, 0.0, 1.0};
float4 ColourB = {0.0, 0.0, 1.0, 1.0};
float Blend = 0.25;

float4 LerpPS() : COLOR { return lerp(ColourA, ColourB, Blend); }

technique Model14 {
  pass P0 {
    VertexShader = compile vs_1_1 TransformVS();
    PixelShader = compile ps_1_4 LerpPS();
  }
}
