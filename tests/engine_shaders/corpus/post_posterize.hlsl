// Post-processing: posterisation to a number of levels given as an int.
sampler2D Base : register(s0);
int Levels = 4;

float4 Posterize(float2 uv : TEXCOORD0) : COLOR0 {
  float3 c = tex2D(Base, uv).rgb;
  return float4(floor(c * Levels) / (Levels - 1), 1.0);
}
