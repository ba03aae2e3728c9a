// A particle in the vertex shader: it fades and cools with its age over its life.
#include "common.fxh"

float Time = 1.0;
float Life = 4.0;
float4 StartColour = {1.0, 0.8, 0.2, 1.0};
float4 EndColour = {0.2, 0.0, 0.0, 1.0};

struct PARTICLE_OUTPUT {
  float4 Position : POSITION;
  float4 Colour : COLOR0;
};

PARTICLE_OUTPUT ParticleVS(VS_INPUT In) {
  PARTICLE_OUTPUT Out;
  Out.Position = mul(In.Position, MatWorldViewProj);
  float age = saturate(Time / Life);
  Out.Colour = lerp(StartColour, EndColour, age) * (1.0 - 0.5 * age);
  return Out;
}

float4 ParticlePS(float4 c : COLOR0) : COLOR { return c; }

technique Particle {
  pass P0 {
    VertexShader = compile vs_1_1 ParticleVS();
    PixelShader = compile ps_1_1 ParticlePS();
  }
}
