// Linear and exponential fog by the distance from the eye, chosen by a uniform bool.
#include "common.fxh"

float4 Colour = {1.0, 0.5, 0.0, 1.0};
float4 FogColour = {0.2, 0.4, 0.8, 1.0};
float FogStart = 1.0;
float FogEnd = 5.0;
float FogDensity = 0.25;

float4 FogPS(VS_OUTPUT In, uniform bool exponential) : COLOR {
  float d = length(In.WorldPos);
  float f = exponential ? exp(-FogDensity * d) : saturate((FogEnd - d) / (FogEnd - FogStart));
  return lerp(FogColour, Colour, f);
}

technique Linear {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 FogPS(false);
  }
}

technique Exponential {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 FogPS(true);
  }
}
