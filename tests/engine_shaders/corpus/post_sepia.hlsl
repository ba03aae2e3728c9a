// Post-processing: the sepia tone matrix applied to the picture.
sampler2D Base : register(s0);

static const float3x3 SepiaMatrix = {
  0.393, 0.349, 0.272,
  0.769, 0.686, 0.534,
  0.189, 0.168, 0.131
};

float4 Sepia(float2 uv : TEXCOORD0) : COLOR0 {
  float3 c = tex2D(Base, uv).rgb;
  return float4(saturate(mul(c, SepiaMatrix)), 1.0);
}
