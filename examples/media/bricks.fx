// A brick wall lit by one point light, with the bricks' relief from a normal map.
//
// The host sets the two matrices (as matrix semantics: world-view-projection and world), the
// two textures and the light's position; the other values keep the defaults given here.
// The normal map holds tangent-space normals: x along the texture's u, y against its v (up the
// image), z out of the surface.

float4x4 WorldViewProj;
float4x4 World;

float4 LightPosition = {-4.0, 4.0, -2.0, 1.0};
float4 LightColour = {1.0, 0.95, 0.85, 1.0};
float4 Ambient = {0.15, 0.15, 0.2, 1.0};
float LightRange = 14.0;

texture DiffuseMap;
texture NormalMap;

sampler2D DiffuseSampler = sampler_state
{
    Texture = <DiffuseMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler2D NormalSampler = sampler_state
{
    Texture = <NormalMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct VS_INPUT
{
    float4 Position : POSITION;
    float3 Normal : NORMAL;
    float3 Tangent : TANGENT;
    float3 Binormal : BINORMAL;
    float2 TexCoord : TEXCOORD0;
};

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float2 TexCoord : TEXCOORD0;
    float3 LightInTangentSpace : TEXCOORD1;
};

VS_OUTPUT BumpVS(VS_INPUT In)
{
    VS_OUTPUT Out;
    Out.Position = mul(In.Position, WorldViewProj);
    Out.TexCoord = In.TexCoord;
    float3 toLight = LightPosition.xyz - mul(In.Position, World).xyz;
    float3 T = normalize(mul(In.Tangent, (float3x3)World));
    float3 B = normalize(mul(In.Binormal, (float3x3)World));
    float3 N = normalize(mul(In.Normal, (float3x3)World));
    Out.LightInTangentSpace = float3(dot(toLight, T), -dot(toLight, B), dot(toLight, N));
    return Out;
}

float4 BumpPS(float2 TexCoord : TEXCOORD0, float3 LightInTangentSpace : TEXCOORD1) : COLOR0
{
    float3 normal = normalize(tex2D(NormalSampler, TexCoord).xyz * 2.0 - 1.0);
    float3 toLight = normalize(LightInTangentSpace);
    float falloff = saturate(1.0 - length(LightInTangentSpace) / LightRange);
    float diffuse = saturate(dot(normal, toLight)) * falloff;
    float4 albedo = tex2D(DiffuseSampler, TexCoord);
    return float4(albedo.rgb * (Ambient.rgb + LightColour.rgb * diffuse * 1.6), 1.0);
}

technique Bump
{
    pass P0
    {
        VertexShader = compile vs_2_0 BumpVS();
        PixelShader = compile ps_2_0 BumpPS();
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        AlphaBlendEnable = FALSE;
    }
}
