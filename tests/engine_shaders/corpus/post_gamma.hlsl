// Post-processing: gamma correction.
sampler2D Base : register(s0);
float Gamma = 2.2;

float4 GammaCorrect(float2 uv : TEXCOORD0) : COLOR0 {
  return float4(pow(tex2D(Base, uv).rgb, 1.0 / Gamma), 1.0);
}
