// Textbook diffuse lighting: one directional light and an ambient term.
#include "common.fxh"

float3 LightDir = {0.0, 0.6, 0.8};  // towards the light
float4 LightColour = {1.0, 0.8, 0.6, 1.0};
float4 Ambient = {0.1, 0.1, 0.2, 1.0};
float4 Diffuse = {0.5, 1.0, 0.75, 1.0};

float4 LambertPS(VS_OUTPUT In) : COLOR0 {
  float3 N = normalize(In.Normal);
  float NdotL = saturate(dot(N, -normalize(LightDir)));
  return Ambient + Diffuse * LightColour * NdotL;
}

technique Lambert {
  pass P0 {
    VertexShader = compile vs_1_1 TransformVS();
    PixelShader = compile ps_2_0 LambertPS();
  }
}
