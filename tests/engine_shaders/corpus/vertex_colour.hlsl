// A pixel shader file over the engine's own vertex processing: the vertex colour scaled.
float Scale = 0.5;

float4 Shade(float4 colour : COLOR0) : COLOR { return colour * Scale; }
