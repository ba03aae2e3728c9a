// Post-processing: saturation between the luminance and the colour.
sampler2D Base : register(s0);
float Saturation = 0.5;

float4 Desaturate(float2 uv : TEXCOORD0) : COLOR0 {
  float3 c = tex2D(Base, uv).rgb;
  float luminance = dot(c, float3(0.2125, 0.7154, 0.0721));
  return float4(lerp(luminance.xxx, c, Saturation), 1.0);
}
