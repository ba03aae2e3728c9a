// A point light with constant, linear and quadratic attenuation.
#include "common.fxh"

float3 LightPos = {0.0, 0.0, 1.0};
float3 Attenuation = {0.5, 0.25, 0.125};
float4 LightColour = {1.0, 1.0, 0.5, 1.0};

float4 PointPS(VS_OUTPUT In) : COLOR {
  float3 toLight = LightPos - In.WorldPos;
  float d = length(toLight);
  float atten = 1.0 / (Attenuation.x + Attenuation.y * d + Attenuation.z * d * d);
  return LightColour * saturate(dot(normalize(In.Normal), toLight / d)) * atten;
}

technique PointLight {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 PointPS();
  }
}
