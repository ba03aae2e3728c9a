// Morph between two key colours by a tween factor, a float parameter the host animates.
#include "common.fxh"

float TweenFactor = 0.3;
float4 KeyA = {1.0, 0.0, 0.25, 1.0};
float4 KeyB = {0.0, 1.0, 0.75, 1.0};

struct TWEEN_OUTPUT {
  float4 Position : POSITION;
  float4 Colour : COLOR0;
};

TWEEN_OUTPUT TweenVS(VS_INPUT In) {
  TWEEN_OUTPUT Out;
  Out.Position = mul(In.Position, MatWorldViewProj);
  Out.Colour = KeyA + (KeyB - KeyA) * TweenFactor;
  return Out;
}

float4 ColourPS(float4 c : COLOR0) : COLOR { return c; }

technique Tween {
  pass P0 {
    VertexShader = compile vs_1_1 TweenVS();
    PixelShader = compile ps_2_0 ColourPS();
  }
}
