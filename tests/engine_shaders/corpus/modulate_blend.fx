// Multiplicative blending (a light map or a decal over the scene): DestColor * Zero.
#include "common.fxh"

float4 Colour = {0.5, 1.0, 0.25, 1.0};

float4 ModulatePS() : COLOR { return Colour; }

technique Modulate {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 ModulatePS();
    AlphaBlendEnable = TRUE;
    SrcBlend = DestColor;
    DestBlend = Zero;
  }
}
