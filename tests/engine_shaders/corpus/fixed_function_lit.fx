// A fixed-function technique, as effect files carried for cards without shaders: a
// directional light, a material and the transforms, all set by pass states.
float4x4 MatWorldViewProj;
float4x4 MatWorld;
float4 LightColour = {1.0, 0.5, 0.25, 1.0};

technique FixedLit {
  pass P0 {
    VertexShader = NULL;
    PixelShader = NULL;
    Lighting = TRUE;
    ColorVertex = FALSE;
    Ambient = 0x00000000;
    SpecularEnable = FALSE;
    LightEnable[0] = TRUE;
    LightType[0] = DIRECTIONAL;
    LightDiffuse[0] = <LightColour>;
    LightSpecular[0] = {0, 0, 0, 0};
    LightAmbient[0] = float4(0, 0, 0, 0);
    LightDirection[0] = {0.0, 0.6, 0.8, 0.0};
    MaterialDiffuse = {0.5, 1.0, 1.0, 1.0};
    MaterialAmbient = {0, 0, 0, 0};
    MaterialEmissive = {0, 0, 0, 0};
    MaterialPower = 1.0;
    WorldTransform[0] = <MatWorld>;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Diffuse;
  }
}
