// A pass that writes only red and blue: green stays as the background had it.
#include "common.fxh"

float4 Colour = {0.75, 0.75, 0.25, 1.0};

float4 MaskPS() : COLOR { return Colour; }

technique Masked {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 MaskPS();
    ColorWriteEnable = Red | Blue;
  }
}
