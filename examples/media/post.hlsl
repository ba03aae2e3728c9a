// Full-screen post effects. The finished picture of the camera's pass comes in through the
// sampler the host names as the base sampler, at TEXCOORD0.
sampler2D Base : register(s0);

// An old photograph: the picture's brightness, toned brown.
float4 Sepia(float2 uv : TEXCOORD0) : COLOR0
{
    float grey = dot(tex2D(Base, uv).rgb, float3(0.299, 0.587, 0.114));
    return float4(grey * float3(1.0, 0.85, 0.6), 1.0);
}
