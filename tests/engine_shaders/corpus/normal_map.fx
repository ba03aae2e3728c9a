// Normal mapping: the normal comes from a tangent-space map, the light is given in tangent
// space, as the vertex shader of a textbook bump-mapping effect would pass it.
#include "common.fxh"

texture NormalMap;
sampler2D NormalSampler = sampler_state {
  Texture = <NormalMap>;
  MinFilter = Point;
  MagFilter = Point;
  MipFilter = None;
  AddressU = Wrap;
  AddressV = Wrap;
};

float3 LightTangent = {0.0, 0.0, 1.0};
float4 Diffuse = {1.0, 0.75, 0.5, 1.0};

float4 NormalMapPS(VS_OUTPUT In) : COLOR {
  float3 n = normalize(tex2D(NormalSampler, In.Tex).rgb * 2.0 - 1.0);
  return Diffuse * saturate(dot(n, normalize(LightTangent)));
}

technique NormalMapped {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 NormalMapPS();
  }
}
