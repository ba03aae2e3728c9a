// Half-Lambert diffuse: (N.L / 2 + 1 / 2) squared, lit per vertex in vs_1_1.
#include "common.fxh"

float3 LightDir = {0.0, 0.8, 0.6};
float4 Diffuse = {0.9, 0.6, 0.3, 1.0};

struct LIT_OUTPUT {
  float4 Position : POSITION;
  float4 Colour : COLOR0;
};

LIT_OUTPUT HalfLambertVS(VS_INPUT In) {
  LIT_OUTPUT Out;
  Out.Position = mul(In.Position, MatWorldViewProj);
  float3 N = normalize(mul(In.Normal, (float3x3)MatWorld));
  float h = dot(N, -normalize(LightDir)) * 0.5 + 0.5;
  Out.Colour = Diffuse * h * h;
  return Out;
}

float4 ColourPS(float4 c : COLOR0) : COLOR { return c; }

technique HalfLambert {
  pass P0 {
    VertexShader = compile vs_1_1 HalfLambertVS();
    PixelShader = compile ps_1_1 ColourPS();
  }
}
