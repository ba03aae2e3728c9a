// Rim lighting over a base colour: the rim grows where the surface turns away from the eye.
#include "common.fxh"

float4 Base = {0.25, 0.25, 0.25, 1.0};
float4 RimColour = {1.0, 0.5, 0.0, 1.0};
float RimPower = 2.0;
float3 ViewDir = {0.6, 0.0, 0.8};  // from the eye, tilted

float4 RimPS(VS_OUTPUT In) : COLOR {
  float rim = 1.0 - saturate(dot(normalize(In.Normal), -normalize(ViewDir)));
  return Base + RimColour * pow(rim, RimPower);
}

technique Rim {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 RimPS();
  }
}
