// Multipass: a base pass, then an additive pass with blend states, as effect files layered
// lights before shader model 3.
#include "common.fxh"

float4 BaseColour = {0.25, 0.125, 0.5, 1.0};
float4 AddColour = {0.5, 0.25, 0.125, 1.0};

float4 ColourPS(uniform float4 c) : COLOR { return c; }
float4 BasePS() : COLOR { return BaseColour; }
float4 AddPS() : COLOR { return AddColour; }

technique TwoPasses {
  pass Base {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 BasePS();
    AlphaBlendEnable = FALSE;
    ZWriteEnable = TRUE;
  }
  pass Add {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 AddPS();
    AlphaBlendEnable = TRUE;
    SrcBlend = One;
    DestBlend = One;
    ZFunc = LessEqual;
    ZWriteEnable = FALSE;
  }
}
