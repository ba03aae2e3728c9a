// The depth pass of a shadow map: the distance from the light over the far distance, packed
// into the colour channels as the pass before float targets did.
#include "common.fxh"

float3 LightPos = {0.0, 0.0, -1.0};
float Far = 8.0;

float4 DepthPS(VS_OUTPUT In) : COLOR {
  float d = length(In.WorldPos - LightPos) / Far;
  float4 packed = frac(d * float4(1.0, 255.0, 65025.0, 16581375.0));
  packed -= packed.yzww * float4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
  return packed;
}

technique Depth {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 DepthPS();
    CullMode = None;
  }
}
