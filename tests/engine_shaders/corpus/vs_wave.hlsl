// A vertex shader file: the colour pulses with a sine of time and frequency, as water and
// flag shaders moved their vertices.
float4x4 Wvp;
float Time = 0.5;
float Frequency = 2.0;
float4 Colour = {0.0, 0.5, 1.0, 1.0};

struct VS_OUTPUT {
  float4 position : POSITION;
  float4 colour : COLOR0;
};

VS_OUTPUT Wave(float4 p : POSITION) {
  VS_OUTPUT o;
  float s = sin(Time * Frequency);
  o.position = mul(p, Wvp);
  o.colour = Colour * (0.5 + 0.5 * s);
  return o;
}
