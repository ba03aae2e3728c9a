// A pixel shader file: a base texture modulated twice by a detail texture, and the vertex
// colour.
sampler2D BaseMap : register(s0);
sampler2D DetailMap : register(s1);
float4 Tint = {1.0, 1.0, 1.0, 1.0};

float4 Detail(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR {
  float4 base = tex2D(BaseMap, uv);
  float4 detail = tex2D(DetailMap, uv);
  return base * detail * 2.0 * colour * Tint;
}
