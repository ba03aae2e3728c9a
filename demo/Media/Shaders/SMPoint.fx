// Point-light shadows from a cube shadow map, with normal mapping.
//
// "Depth" renders the scene into one face of the cube map from the light's position: each
// texel keeps the distance from the light divided by RngLight, packed into the four 8-bit
// channels of an A8R8G8B8 target (8 bits of precision would band across the whole range).
// "ShadowBump" lights the scene: the normal map's normal against the light direction in
// tangent space, a linear falloff over RngLight, and one point-sampled test of the cube map
// against the pixel's own distance minus smEpsilon, which keeps surfaces from shadowing
// themselves.

float4x4 MatWorldViewProj : WORLDVIEWPROJECTION;
float4x4 MatWorld : WORLD;

float4 AmbientClr = {0.15, 0.2, 0.25, 1.0};
float4 LightClr = {1.0, 0.7, 0.4, 1.0};
float4 PosLight = {30.0, 22.0, 30.0, 1.0};  // where the light marker starts
float RngLight = 50.0;
float LightInt = 2.0;
float LightDot = 1.0;   // exponent of the diffuse term: above 1 narrows the lit area
float smEpsilon = 0.03; // depth bias, in units of RngLight

textureCUBE tShadowMap;
texture tDiffuse;
texture tNormal;

samplerCUBE ShadowMapSampler = sampler_state
{
    Texture = <tShadowMap>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

sampler2D DiffuseSampler = sampler_state
{
    Texture = <tDiffuse>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler2D NormalSampler = sampler_state
{
    Texture = <tNormal>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

// 0..1 into four bytes, most significant in red; each channel keeps what the one before it
// could not hold.
float4 PackDistance(float d)
{
    float4 bytes = frac(saturate(d) * float4(1.0, 255.0, 65025.0, 16581375.0));
    bytes -= bytes.yzww * float4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
    return bytes;
}

float UnpackDistance(float4 bytes)
{
    return dot(bytes, float4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}

// ---- Depth ----------------------------------------------------------------------------

struct DEPTH_VS_OUTPUT
{
    float4 Position : POSITION;
    float3 LightToVertex : TEXCOORD0;
};

DEPTH_VS_OUTPUT DepthVS(float4 Position : POSITION)
{
    DEPTH_VS_OUTPUT Out;
    Out.Position = mul(Position, MatWorldViewProj);
    Out.LightToVertex = mul(Position, MatWorld).xyz - PosLight.xyz;
    return Out;
}

float4 DepthPS(float3 LightToVertex : TEXCOORD0) : COLOR0
{
    return PackDistance(length(LightToVertex) / RngLight);
}

// ---- ShadowBump -----------------------------------------------------------------------

struct SCENE_VS_INPUT
{
    float4 Position : POSITION;
    float3 Normal : NORMAL;
    float3 Tangent : TANGENT;
    float3 Binormal : BINORMAL;
    float2 TexCoord : TEXCOORD0;
};

struct SCENE_VS_OUTPUT
{
    float4 Position : POSITION;
    float2 TexCoord : TEXCOORD0;
    float3 LightInTangentSpace : TEXCOORD1;
    float3 LightToVertex : TEXCOORD2;
};

SCENE_VS_OUTPUT SceneVS(SCENE_VS_INPUT In)
{
    SCENE_VS_OUTPUT Out;
    Out.Position = mul(In.Position, MatWorldViewProj);
    Out.TexCoord = In.TexCoord;

    float3 world = mul(In.Position, MatWorld).xyz;
    float3 toLight = PosLight.xyz - world;
    // The world may be scaled: only the directions of the tangent frame count.
    float3 T = normalize(mul(In.Tangent, (float3x3)MatWorld));
    float3 B = normalize(mul(In.Binormal, (float3x3)MatWorld));
    float3 N = normalize(mul(In.Normal, (float3x3)MatWorld));
    Out.LightInTangentSpace = float3(dot(toLight, T), dot(toLight, B), dot(toLight, N));
    Out.LightToVertex = -toLight;
    return Out;
}

float4 ScenePS(float2 TexCoord : TEXCOORD0, float3 LightInTangentSpace : TEXCOORD1,
               float3 LightToVertex : TEXCOORD2) : COLOR0
{
    float3 normal = normalize(tex2D(NormalSampler, TexCoord).xyz * 2.0 - 1.0);
    float3 toLight = normalize(LightInTangentSpace);
    float diffuse = pow(saturate(dot(normal, toLight)), LightDot);

    float distance = length(LightToVertex) / RngLight;
    float falloff = saturate(1.0 - distance) * LightInt;

    float stored = UnpackDistance(texCUBE(ShadowMapSampler, LightToVertex));
    float lit = (distance - smEpsilon <= stored) ? 1.0 : 0.0;

    float4 albedo = tex2D(DiffuseSampler, TexCoord);
    float3 light = AmbientClr.rgb + LightClr.rgb * (diffuse * falloff * lit);
    return float4(albedo.rgb * light, albedo.a);
}

technique ShadowBump
{
    pass P0
    {
        VertexShader = compile vs_2_0 SceneVS();
        PixelShader = compile ps_2_0 ScenePS();
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        AlphaBlendEnable = FALSE;
    }
}

technique Depth
{
    pass P0
    {
        VertexShader = compile vs_2_0 DepthVS();
        PixelShader = compile ps_2_0 DepthPS();
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        AlphaBlendEnable = FALSE;
        AlphaTestEnable = FALSE;
    }
}
