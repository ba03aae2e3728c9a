// Toon shading: the diffuse term quantised to a number of bands given as an int.
#include "common.fxh"

float3 LightDir = {0.0, -0.6, 0.8};
float4 Colour = {0.2, 0.6, 1.0, 1.0};
int Bands = 3;

float4 ToonPS(VS_OUTPUT In) : COLOR {
  float NdotL = saturate(dot(normalize(In.Normal), -normalize(LightDir)));
  float band = floor(NdotL * Bands) / Bands;
  return Colour * band;
}

technique Toon {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 ToonPS();
  }
}
