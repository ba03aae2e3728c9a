// Hemispheric ambient light: sky and ground colours blended by the normal's turn to the up
// direction.
#include "common.fxh"

float3 UpDir = {0.0, -0.6, -0.8};
float4 SkyColour = {0.5, 0.75, 1.0, 1.0};
float4 GroundColour = {0.25, 0.125, 0.0, 1.0};

float4 HemispherePS(VS_OUTPUT In) : COLOR {
  float a = 0.5 + 0.5 * dot(normalize(In.Normal), normalize(UpDir));
  return lerp(GroundColour, SkyColour, a);
}

technique Hemisphere {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 HemispherePS();
  }
}
