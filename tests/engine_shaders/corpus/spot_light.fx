// A spot light whose cone fades between an inner and an outer angle (smoothstep on the
// cosines).
#include "common.fxh"

float3 LightPos = {1.0, 0.0, 1.0};
float3 SpotDir = {-0.5, 0.0, 1.0};
float CosInner = 0.98;
float CosOuter = 0.9;
float4 LightColour = {0.9, 0.9, 1.0, 1.0};

float4 SpotPS(VS_OUTPUT In) : COLOR {
  float3 L = normalize(LightPos - In.WorldPos);
  float cone = smoothstep(CosOuter, CosInner, dot(-L, normalize(SpotDir)));
  return LightColour * saturate(dot(normalize(In.Normal), L)) * cone;
}

technique Spot {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 SpotPS();
  }
}
