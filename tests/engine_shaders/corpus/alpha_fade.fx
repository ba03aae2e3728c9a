// A fading particle drawn with alpha blending over what is behind it.
#include "common.fxh"

float Age = 0.25;
float4 Colour = {1.0, 0.5, 0.0, 1.0};

float4 FadePS() : COLOR { return float4(Colour.rgb, 1.0 - Age); }

technique Fade {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 FadePS();
    AlphaBlendEnable = TRUE;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    ZWriteEnable = FALSE;
  }
}
