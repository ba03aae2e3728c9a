// Shared by the corpus effects: the transforms the engine sets and the vertex layout of its
// meshes, in the style of a Direct3D 9 effect library.
float4x4 MatWorldViewProj;
float4x4 MatWorld;

struct VS_INPUT {
  float4 Position : POSITION;
  float3 Normal : NORMAL;
  float2 Tex : TEXCOORD0;
};

struct VS_OUTPUT {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
  float3 Normal : TEXCOORD1;
  float3 WorldPos : TEXCOORD2;
};

VS_OUTPUT TransformVS(VS_INPUT In) {
  VS_OUTPUT Out = (VS_OUTPUT)0;
  Out.Position = mul(In.Position, MatWorldViewProj);
  Out.Tex = In.Tex;
  Out.Normal = mul(In.Normal, (float3x3)MatWorld);
  Out.WorldPos = mul(In.Position, MatWorld).xyz;
  return Out;
}
