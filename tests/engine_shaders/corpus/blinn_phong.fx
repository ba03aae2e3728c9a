// Per-pixel Blinn-Phong with the eye at the camera: ambient, diffuse and a specular highlight.
#include "common.fxh"

float3 EyePos = {0, 0, 0};
float3 LightPos = {0.0, 3.0, -1.0};
float4 Diffuse = {0.6, 0.3, 0.2, 1.0};
float4 Specular = {0.5, 0.5, 0.5, 1.0};
float Shininess = 8.0;

float4 BlinnPS(VS_OUTPUT In) : COLOR {
  float3 N = normalize(In.Normal);
  float3 L = normalize(LightPos - In.WorldPos);
  float3 V = normalize(EyePos - In.WorldPos);
  float3 H = normalize(L + V);
  float diffuse = max(dot(N, L), 0);
  float spec = pow(max(dot(N, H), 0), Shininess);
  return Diffuse * diffuse + Specular * spec;
}

technique BlinnPhong {
  pass P0 {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 BlinnPS();
  }
}
