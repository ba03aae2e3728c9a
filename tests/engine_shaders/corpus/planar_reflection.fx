// A reflection texture read with projective coordinates (tex2Dproj), mixed with the water's
// own colour by a reflectivity.
#include "common.fxh"

texture ReflectionMap;
sampler2D ReflectionSampler = sampler_state { Texture = <ReflectionMap>; MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

float4 ProjCoord = {0.4, 1.2, 0.0, 2.0};  // (0.2, 0.6) after the divide
float4 WaterColour = {0.0, 0.25, 0.5, 1.0};
float Reflectivity = 0.75;

float4 ReflectPS(VS_OUTPUT In) : COLOR {
  float4 reflection = tex2Dproj(ReflectionSampler, ProjCoord);
  return lerp(WaterColour, reflection, Reflectivity);
}

technique PlanarReflection {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 ReflectPS();
  }
}
