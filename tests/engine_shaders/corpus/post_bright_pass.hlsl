// Post-processing: the bright pass of a bloom, what lies above a threshold rescaled.
sampler2D Base : register(s0);
float Threshold = 0.5;

float4 BrightPass(float2 uv : TEXCOORD0) : COLOR0 {
  float3 c = tex2D(Base, uv).rgb;
  return float4(max(c - Threshold, 0.0) / (1.0 - Threshold), 1.0);
}
