// Post-processing: brightness and contrast around middle grey.
sampler2D Base : register(s0);
float Brightness = 0.1;
float Contrast = 1.5;

float4 BrightnessContrast(float2 uv : TEXCOORD0) : COLOR0 {
  float3 c = tex2D(Base, uv).rgb;
  return float4((c - 0.5) * Contrast + 0.5 + Brightness, 1.0);
}
