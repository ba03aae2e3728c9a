// Water: Schlick's Fresnel term mixes the refracted and the reflected colours.
#include "common.fxh"

float4 ReflectColour = {0.8, 0.9, 1.0, 1.0};
float4 RefractColour = {0.0, 0.2, 0.3, 1.0};
float R0 = 0.02;
float3 ViewDir = {0.0, 0.6, 0.8};

float4 WaterPS(VS_OUTPUT In) : COLOR {
  float3 N = normalize(In.Normal);
  float cosine = saturate(dot(N, -normalize(ViewDir)));
  float fresnel = R0 + (1.0 - R0) * pow(1.0 - cosine, 5.0);
  return lerp(RefractColour, ReflectColour, fresnel);
}

technique Water {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 WaterPS();
  }
}
