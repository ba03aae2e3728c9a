// Depth states: a pass with ZFunc Never draws nothing; one with Always draws over anything.
#include "common.fxh"

float4 Colour = {1.0, 1.0, 0.0, 1.0};

float4 FlatPS() : COLOR { return Colour; }

technique Never {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 FlatPS();
    ZEnable = TRUE;
    ZFunc = Never;
  }
}

technique Always {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 FlatPS();
    ZEnable = TRUE;
    ZFunc = Always;
    CullMode = None;
  }
}
