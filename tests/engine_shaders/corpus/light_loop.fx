// Shader model 3: a loop over an array of light structures, as many as an int says.
#include "common.fxh"

struct PointLight {
  float3 position;
  float4 colour;
};

PointLight Lights[3];
int LightCount = 2;

float4 LoopPS(float3 normal : TEXCOORD1, float3 worldPos : TEXCOORD2) : COLOR {
  float4 sum = 0;
  for (int i = 0; i < LightCount; i++) {
    float3 L = normalize(Lights[i].position - worldPos);
    sum += Lights[i].colour * saturate(dot(normalize(normal), L));
  }
  return sum;
}

technique Lights {
  pass P0 {
    VertexShader = compile vs_3_0 TransformVS();
    PixelShader = compile ps_3_0 LoopPS();
  }
}
