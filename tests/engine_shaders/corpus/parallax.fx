// Parallax mapping: the texture coordinate moves along the eye vector by the scaled and
// biased height read from the height map.
#include "common.fxh"

texture ColourMap;
texture HeightMap;
sampler2D ColourSampler = sampler_state { Texture = <ColourMap>; MinFilter = Point; MagFilter = Point; MipFilter = None; };
sampler2D HeightSampler = sampler_state { Texture = (HeightMap); MinFilter = Point; MagFilter = Point; MipFilter = None; };

float2 EyeTangent = {0.6, 0.3};
float Scale = 0.5;
float Bias = -0.1;

float4 ParallaxPS(VS_OUTPUT In) : COLOR {
  float height = tex2D(HeightSampler, In.Tex).r;
  float2 uv = In.Tex + (height * Scale + Bias) * EyeTangent;
  return tex2D(ColourSampler, uv);
}

technique Parallax {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 ParallaxPS();
  }
}
