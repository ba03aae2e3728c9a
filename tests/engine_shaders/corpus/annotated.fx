// Parameters with the user-interface annotations and semantics that tools of the era wrote,
// a string parameter and an annotated technique.
#include "common.fxh"

string Description = "An annotated effect";

float4 SurfaceColour : DIFFUSE <
  string UIName = "Surface colour";
  string UIWidget = "Color";
> = {0.2, 0.4, 0.6, 1.0};

float Brightness <
  string UIName = "Brightness";
  float UIMin = 0.0;
  float UIMax = 2.0;
  float UIStep = 0.1;
> = 1.5;

float4 AnnotatedPS() : COLOR { return SurfaceColour * Brightness; }

technique Annotated < string Script = "Technique=Annotated;"; int Order = 1; > {
  pass P0 < string Script = "Draw=geometry;"; > {
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 AnnotatedPS();
  }
}
