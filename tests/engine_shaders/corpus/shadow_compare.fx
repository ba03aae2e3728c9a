// The lookup pass of a shadow map: the stored depth, unpacked from red and green, against the
// pixel's own depth with a bias; shadowed pixels keep an ambient share.
#include "common.fxh"

texture ShadowMap;
sampler2D ShadowSampler = sampler_state { Texture = <ShadowMap>; MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

float PixelDepth = 0.5;
float Bias = 0.01;
float Ambient = 0.25;
float4 LightColour = {1.0, 0.9, 0.8, 1.0};

float4 ShadowPS(VS_OUTPUT In) : COLOR {
  float4 packed = tex2D(ShadowSampler, In.Tex);
  float stored = packed.r + packed.g / 255.0;
  float lit = (PixelDepth - Bias <= stored) ? 1.0 : Ambient;
  return LightColour * lit;
}

technique ShadowLookup {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 ShadowPS();
  }
}
