// Alpha testing: pixels whose alpha is not above the reference are not drawn.
#include "common.fxh"

float Alpha = 0.25;
float4 Colour = {0.0, 1.0, 0.5, 1.0};

float4 CutoutPS() : COLOR { return float4(Colour.rgb, Alpha); }

technique Cutout {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 CutoutPS();
    AlphaTestEnable = TRUE;
    AlphaRef = 0x80;
    AlphaFunc = Greater;
  }
}
