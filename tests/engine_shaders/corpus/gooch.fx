// Gooch shading: cool to warm tones by (1 + N.L) / 2.
#include "common.fxh"

float3 LightDir = {0.8, 0.0, 0.6};
float4 Cool = {0.0, 0.0, 0.55, 1.0};
float4 Warm = {0.6, 0.6, 0.0, 1.0};

float4 GoochPS(VS_OUTPUT In) : COLOR {
  float t = (1.0 + dot(normalize(In.Normal), -normalize(LightDir))) * 0.5;
  return lerp(Cool, Warm, t);
}

technique Gooch {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 GoochPS();
  }
}
