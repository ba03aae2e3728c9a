#include "platform/gpukit/effect_states.h"

#include "platform/gpukit/shader_lexer.h"

namespace pgpukit {
namespace {

using namespace pgpu;
using K = EffectStateKind;
using V = EffectValueKind;

constexpr EffectStateInfo kStates[] = {
    {"ZEnable", K::kRender, D3DRS_ZENABLE, V::kZBuffer},
    {"FillMode", K::kRender, D3DRS_FILLMODE, V::kFill},
    {"ShadeMode", K::kRender, D3DRS_SHADEMODE, V::kShade},
    {"ZWriteEnable", K::kRender, D3DRS_ZWRITEENABLE, V::kBool},
    {"AlphaTestEnable", K::kRender, D3DRS_ALPHATESTENABLE, V::kBool},
    {"LastPixel", K::kRender, D3DRS_LASTPIXEL, V::kBool},
    {"SrcBlend", K::kRender, D3DRS_SRCBLEND, V::kBlend},
    {"DestBlend", K::kRender, D3DRS_DESTBLEND, V::kBlend},
    {"CullMode", K::kRender, D3DRS_CULLMODE, V::kCull},
    {"ZFunc", K::kRender, D3DRS_ZFUNC, V::kCompare},
    {"AlphaRef", K::kRender, D3DRS_ALPHAREF, V::kNumber},
    {"AlphaFunc", K::kRender, D3DRS_ALPHAFUNC, V::kCompare},
    {"DitherEnable", K::kRender, D3DRS_DITHERENABLE, V::kBool},
    {"AlphaBlendEnable", K::kRender, D3DRS_ALPHABLENDENABLE, V::kBool},
    {"FogEnable", K::kRender, D3DRS_FOGENABLE, V::kBool},
    {"SpecularEnable", K::kRender, D3DRS_SPECULARENABLE, V::kBool},
    {"FogColor", K::kRender, D3DRS_FOGCOLOR, V::kColor},
    {"FogTableMode", K::kRender, D3DRS_FOGTABLEMODE, V::kFogMode},
    {"FogStart", K::kRender, D3DRS_FOGSTART, V::kFloat},
    {"FogEnd", K::kRender, D3DRS_FOGEND, V::kFloat},
    {"FogDensity", K::kRender, D3DRS_FOGDENSITY, V::kFloat},
    {"RangeFogEnable", K::kRender, D3DRS_RANGEFOGENABLE, V::kBool},
    {"StencilEnable", K::kRender, D3DRS_STENCILENABLE, V::kBool},
    {"StencilFail", K::kRender, D3DRS_STENCILFAIL, V::kStencilOp},
    {"StencilZFail", K::kRender, D3DRS_STENCILZFAIL, V::kStencilOp},
    {"StencilPass", K::kRender, D3DRS_STENCILPASS, V::kStencilOp},
    {"StencilFunc", K::kRender, D3DRS_STENCILFUNC, V::kCompare},
    {"StencilRef", K::kRender, D3DRS_STENCILREF, V::kNumber},
    {"StencilMask", K::kRender, D3DRS_STENCILMASK, V::kNumber},
    {"StencilWriteMask", K::kRender, D3DRS_STENCILWRITEMASK, V::kNumber},
    {"TextureFactor", K::kRender, D3DRS_TEXTUREFACTOR, V::kColor},
    {"Wrap0", K::kRender, D3DRS_WRAP0, V::kWrap},
    {"Wrap1", K::kRender, D3DRS_WRAP1, V::kWrap},
    {"Wrap2", K::kRender, D3DRS_WRAP2, V::kWrap},
    {"Wrap3", K::kRender, D3DRS_WRAP3, V::kWrap},
    {"Wrap4", K::kRender, D3DRS_WRAP4, V::kWrap},
    {"Wrap5", K::kRender, D3DRS_WRAP5, V::kWrap},
    {"Wrap6", K::kRender, D3DRS_WRAP6, V::kWrap},
    {"Wrap7", K::kRender, D3DRS_WRAP7, V::kWrap},
    {"Wrap8", K::kRender, D3DRS_WRAP8, V::kWrap},
    {"Wrap9", K::kRender, D3DRS_WRAP9, V::kWrap},
    {"Wrap10", K::kRender, D3DRS_WRAP10, V::kWrap},
    {"Wrap11", K::kRender, D3DRS_WRAP11, V::kWrap},
    {"Wrap12", K::kRender, D3DRS_WRAP12, V::kWrap},
    {"Wrap13", K::kRender, D3DRS_WRAP13, V::kWrap},
    {"Wrap14", K::kRender, D3DRS_WRAP14, V::kWrap},
    {"Wrap15", K::kRender, D3DRS_WRAP15, V::kWrap},
    {"Clipping", K::kRender, D3DRS_CLIPPING, V::kBool},
    {"Lighting", K::kRender, D3DRS_LIGHTING, V::kBool},
    {"Ambient", K::kRender, D3DRS_AMBIENT, V::kColor},
    {"FogVertexMode", K::kRender, D3DRS_FOGVERTEXMODE, V::kFogMode},
    {"ColorVertex", K::kRender, D3DRS_COLORVERTEX, V::kBool},
    {"LocalViewer", K::kRender, D3DRS_LOCALVIEWER, V::kBool},
    {"NormalizeNormals", K::kRender, D3DRS_NORMALIZENORMALS, V::kBool},
    {"DiffuseMaterialSource", K::kRender, D3DRS_DIFFUSEMATERIALSOURCE, V::kMaterialSource},
    {"SpecularMaterialSource", K::kRender, D3DRS_SPECULARMATERIALSOURCE, V::kMaterialSource},
    {"AmbientMaterialSource", K::kRender, D3DRS_AMBIENTMATERIALSOURCE, V::kMaterialSource},
    {"EmissiveMaterialSource", K::kRender, D3DRS_EMISSIVEMATERIALSOURCE, V::kMaterialSource},
    {"VertexBlend", K::kRender, D3DRS_VERTEXBLEND, V::kVertexBlend},
    {"ClipPlaneEnable", K::kRender, D3DRS_CLIPPLANEENABLE, V::kNumber},
    {"PointSize", K::kRender, D3DRS_POINTSIZE, V::kFloat},
    {"PointSize_Min", K::kRender, D3DRS_POINTSIZE_MIN, V::kFloat},
    {"PointSpriteEnable", K::kRender, D3DRS_POINTSPRITEENABLE, V::kBool},
    {"PointScaleEnable", K::kRender, D3DRS_POINTSCALEENABLE, V::kBool},
    {"PointScale_A", K::kRender, D3DRS_POINTSCALE_A, V::kFloat},
    {"PointScale_B", K::kRender, D3DRS_POINTSCALE_B, V::kFloat},
    {"PointScale_C", K::kRender, D3DRS_POINTSCALE_C, V::kFloat},
    {"MultiSampleAntialias", K::kRender, D3DRS_MULTISAMPLEANTIALIAS, V::kBool},
    {"MultiSampleMask", K::kRender, D3DRS_MULTISAMPLEMASK, V::kNumber},
    {"PatchEdgeStyle", K::kRender, D3DRS_PATCHEDGESTYLE, V::kPatchEdge},
    {"DebugMonitorToken", K::kRender, D3DRS_DEBUGMONITORTOKEN, V::kNumber},
    {"PointSize_Max", K::kRender, D3DRS_POINTSIZE_MAX, V::kFloat},
    {"IndexedVertexBlendEnable", K::kRender, D3DRS_INDEXEDVERTEXBLENDENABLE, V::kBool},
    {"ColorWriteEnable", K::kRender, D3DRS_COLORWRITEENABLE, V::kColorWrite},
    {"TweenFactor", K::kRender, D3DRS_TWEENFACTOR, V::kFloat},
    {"BlendOp", K::kRender, D3DRS_BLENDOP, V::kBlendOp},
    {"PositionDegree", K::kRender, D3DRS_POSITIONDEGREE, V::kDegree},
    {"NormalDegree", K::kRender, D3DRS_NORMALDEGREE, V::kDegree},
    {"ScissorTestEnable", K::kRender, D3DRS_SCISSORTESTENABLE, V::kBool},
    {"SlopeScaleDepthBias", K::kRender, D3DRS_SLOPESCALEDEPTHBIAS, V::kFloat},
    {"AntialiasedLineEnable", K::kRender, D3DRS_ANTIALIASEDLINEENABLE, V::kBool},
    {"MinTessellationLevel", K::kRender, D3DRS_MINTESSELLATIONLEVEL, V::kFloat},
    {"MaxTessellationLevel", K::kRender, D3DRS_MAXTESSELLATIONLEVEL, V::kFloat},
    {"AdaptiveTess_X", K::kRender, D3DRS_ADAPTIVETESS_X, V::kFloat},
    {"AdaptiveTess_Y", K::kRender, D3DRS_ADAPTIVETESS_Y, V::kFloat},
    {"AdaptiveTess_Z", K::kRender, D3DRS_ADAPTIVETESS_Z, V::kFloat},
    {"AdaptiveTess_W", K::kRender, D3DRS_ADAPTIVETESS_W, V::kFloat},
    {"EnableAdaptiveTessellation", K::kRender, D3DRS_ENABLEADAPTIVETESSELLATION, V::kBool},
    {"TwoSidedStencilMode", K::kRender, D3DRS_TWOSIDEDSTENCILMODE, V::kBool},
    {"CCW_StencilFail", K::kRender, D3DRS_CCW_STENCILFAIL, V::kStencilOp},
    {"CCW_StencilZFail", K::kRender, D3DRS_CCW_STENCILZFAIL, V::kStencilOp},
    {"CCW_StencilPass", K::kRender, D3DRS_CCW_STENCILPASS, V::kStencilOp},
    {"CCW_StencilFunc", K::kRender, D3DRS_CCW_STENCILFUNC, V::kCompare},
    {"ColorWriteEnable1", K::kRender, D3DRS_COLORWRITEENABLE1, V::kColorWrite},
    {"ColorWriteEnable2", K::kRender, D3DRS_COLORWRITEENABLE2, V::kColorWrite},
    {"ColorWriteEnable3", K::kRender, D3DRS_COLORWRITEENABLE3, V::kColorWrite},
    {"BlendFactor", K::kRender, D3DRS_BLENDFACTOR, V::kColor},
    {"SRGBWriteEnable", K::kRender, D3DRS_SRGBWRITEENABLE, V::kBool},
    {"DepthBias", K::kRender, D3DRS_DEPTHBIAS, V::kFloat},
    {"SeparateAlphaBlendEnable", K::kRender, D3DRS_SEPARATEALPHABLENDENABLE, V::kBool},
    {"SrcBlendAlpha", K::kRender, D3DRS_SRCBLENDALPHA, V::kBlend},
    {"DestBlendAlpha", K::kRender, D3DRS_DESTBLENDALPHA, V::kBlend},
    {"BlendOpAlpha", K::kRender, D3DRS_BLENDOPALPHA, V::kBlendOp},
    {"ColorOp", K::kStage, D3DTSS_COLOROP, V::kTextureOp},
    {"ColorArg0", K::kStage, D3DTSS_COLORARG0, V::kTextureArg},
    {"ColorArg1", K::kStage, D3DTSS_COLORARG1, V::kTextureArg},
    {"ColorArg2", K::kStage, D3DTSS_COLORARG2, V::kTextureArg},
    {"AlphaOp", K::kStage, D3DTSS_ALPHAOP, V::kTextureOp},
    {"AlphaArg0", K::kStage, D3DTSS_ALPHAARG0, V::kTextureArg},
    {"AlphaArg1", K::kStage, D3DTSS_ALPHAARG1, V::kTextureArg},
    {"AlphaArg2", K::kStage, D3DTSS_ALPHAARG2, V::kTextureArg},
    {"ResultArg", K::kStage, D3DTSS_RESULTARG, V::kTextureArg},
    {"BumpEnvMat00", K::kStage, D3DTSS_BUMPENVMAT00, V::kFloat},
    {"BumpEnvMat01", K::kStage, D3DTSS_BUMPENVMAT01, V::kFloat},
    {"BumpEnvMat10", K::kStage, D3DTSS_BUMPENVMAT10, V::kFloat},
    {"BumpEnvMat11", K::kStage, D3DTSS_BUMPENVMAT11, V::kFloat},
    {"BumpEnvLScale", K::kStage, D3DTSS_BUMPENVLSCALE, V::kFloat},
    {"BumpEnvLOffset", K::kStage, D3DTSS_BUMPENVLOFFSET, V::kFloat},
    {"TexCoordIndex", K::kStage, D3DTSS_TEXCOORDINDEX, V::kTexCoordIndex},
    {"TextureTransformFlags", K::kStage, D3DTSS_TEXTURETRANSFORMFLAGS, V::kTransformFlags},
    {"Constant", K::kStage, D3DTSS_CONSTANT, V::kColor},
    {"AddressU", K::kSampler, D3DSAMP_ADDRESSU, V::kAddress},
    {"AddressV", K::kSampler, D3DSAMP_ADDRESSV, V::kAddress},
    {"AddressW", K::kSampler, D3DSAMP_ADDRESSW, V::kAddress},
    {"BorderColor", K::kSampler, D3DSAMP_BORDERCOLOR, V::kColor},
    {"MagFilter", K::kSampler, D3DSAMP_MAGFILTER, V::kFilter},
    {"MinFilter", K::kSampler, D3DSAMP_MINFILTER, V::kFilter},
    {"MipFilter", K::kSampler, D3DSAMP_MIPFILTER, V::kFilter},
    {"MipMapLodBias", K::kSampler, D3DSAMP_MIPMAPLODBIAS, V::kFloat},
    {"MaxMipLevel", K::kSampler, D3DSAMP_MAXMIPLEVEL, V::kNumber},
    {"MaxAnisotropy", K::kSampler, D3DSAMP_MAXANISOTROPY, V::kNumber},
    {"SRGBTexture", K::kSampler, D3DSAMP_SRGBTEXTURE, V::kBool},
    {"ElementIndex", K::kSampler, D3DSAMP_ELEMENTINDEX, V::kNumber},
    {"DMapOffset", K::kSampler, D3DSAMP_DMAPOFFSET, V::kNumber},
    {"Texture", K::kTexture, 0, V::kObject},
    {"Sampler", K::kSamplerBind, 0, V::kObject},
    {"VertexShader", K::kVertexShader, 0, V::kObject},
    {"PixelShader", K::kPixelShader, 0, V::kObject},
};

struct NamedValue {
  V kind;
  std::string_view name;
  DWORD value;
};

constexpr NamedValue kValues[] = {
    {V::kBool, "TRUE", 1}, {V::kBool, "FALSE", 0},
    {V::kZBuffer, "TRUE", D3DZB_TRUE}, {V::kZBuffer, "FALSE", D3DZB_FALSE},
    {V::kZBuffer, "USEW", D3DZB_USEW},
    {V::kCull, "NONE", D3DCULL_NONE}, {V::kCull, "CW", D3DCULL_CW}, {V::kCull, "CCW", D3DCULL_CCW},
    {V::kFill, "POINT", D3DFILL_POINT}, {V::kFill, "WIREFRAME", D3DFILL_WIREFRAME},
    {V::kFill, "SOLID", D3DFILL_SOLID},
    {V::kShade, "FLAT", D3DSHADE_FLAT}, {V::kShade, "GOURAUD", D3DSHADE_GOURAUD},
    {V::kShade, "PHONG", D3DSHADE_PHONG},
    {V::kBlend, "ZERO", D3DBLEND_ZERO}, {V::kBlend, "ONE", D3DBLEND_ONE},
    {V::kBlend, "SRCCOLOR", D3DBLEND_SRCCOLOR}, {V::kBlend, "INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
    {V::kBlend, "SRCALPHA", D3DBLEND_SRCALPHA}, {V::kBlend, "INVSRCALPHA", D3DBLEND_INVSRCALPHA},
    {V::kBlend, "DESTALPHA", D3DBLEND_DESTALPHA}, {V::kBlend, "INVDESTALPHA", D3DBLEND_INVDESTALPHA},
    {V::kBlend, "DESTCOLOR", D3DBLEND_DESTCOLOR}, {V::kBlend, "INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
    {V::kBlend, "SRCALPHASAT", D3DBLEND_SRCALPHASAT},
    {V::kBlend, "BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA},
    {V::kBlend, "BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA},
    {V::kBlend, "BLENDFACTOR", D3DBLEND_BLENDFACTOR},
    {V::kBlend, "INVBLENDFACTOR", D3DBLEND_INVBLENDFACTOR},
    {V::kBlendOp, "ADD", D3DBLENDOP_ADD}, {V::kBlendOp, "SUBTRACT", D3DBLENDOP_SUBTRACT},
    {V::kBlendOp, "REVSUBTRACT", D3DBLENDOP_REVSUBTRACT}, {V::kBlendOp, "MIN", D3DBLENDOP_MIN},
    {V::kBlendOp, "MAX", D3DBLENDOP_MAX},
    {V::kCompare, "NEVER", D3DCMP_NEVER}, {V::kCompare, "LESS", D3DCMP_LESS},
    {V::kCompare, "EQUAL", D3DCMP_EQUAL}, {V::kCompare, "LESSEQUAL", D3DCMP_LESSEQUAL},
    {V::kCompare, "GREATER", D3DCMP_GREATER}, {V::kCompare, "NOTEQUAL", D3DCMP_NOTEQUAL},
    {V::kCompare, "GREATEREQUAL", D3DCMP_GREATEREQUAL}, {V::kCompare, "ALWAYS", D3DCMP_ALWAYS},
    {V::kStencilOp, "KEEP", D3DSTENCILOP_KEEP}, {V::kStencilOp, "ZERO", D3DSTENCILOP_ZERO},
    {V::kStencilOp, "REPLACE", D3DSTENCILOP_REPLACE}, {V::kStencilOp, "INCRSAT", D3DSTENCILOP_INCRSAT},
    {V::kStencilOp, "DECRSAT", D3DSTENCILOP_DECRSAT}, {V::kStencilOp, "INVERT", D3DSTENCILOP_INVERT},
    {V::kStencilOp, "INCR", D3DSTENCILOP_INCR}, {V::kStencilOp, "DECR", D3DSTENCILOP_DECR},
    {V::kFogMode, "NONE", D3DFOG_NONE}, {V::kFogMode, "EXP", D3DFOG_EXP},
    {V::kFogMode, "EXP2", D3DFOG_EXP2}, {V::kFogMode, "LINEAR", D3DFOG_LINEAR},
    {V::kColorWrite, "RED", D3DCOLORWRITEENABLE_RED}, {V::kColorWrite, "GREEN", D3DCOLORWRITEENABLE_GREEN},
    {V::kColorWrite, "BLUE", D3DCOLORWRITEENABLE_BLUE}, {V::kColorWrite, "ALPHA", D3DCOLORWRITEENABLE_ALPHA},
    {V::kMaterialSource, "MATERIAL", D3DMCS_MATERIAL}, {V::kMaterialSource, "COLOR1", D3DMCS_COLOR1},
    {V::kMaterialSource, "COLOR2", D3DMCS_COLOR2},
    {V::kVertexBlend, "DISABLE", D3DVBF_DISABLE}, {V::kVertexBlend, "1WEIGHTS", D3DVBF_1WEIGHTS},
    {V::kVertexBlend, "2WEIGHTS", D3DVBF_2WEIGHTS}, {V::kVertexBlend, "3WEIGHTS", D3DVBF_3WEIGHTS},
    {V::kVertexBlend, "TWEENING", D3DVBF_TWEENING}, {V::kVertexBlend, "0WEIGHTS", D3DVBF_0WEIGHTS},
    {V::kTextureOp, "DISABLE", D3DTOP_DISABLE}, {V::kTextureOp, "SELECTARG1", D3DTOP_SELECTARG1},
    {V::kTextureOp, "SELECTARG2", D3DTOP_SELECTARG2}, {V::kTextureOp, "MODULATE", D3DTOP_MODULATE},
    {V::kTextureOp, "MODULATE2X", D3DTOP_MODULATE2X}, {V::kTextureOp, "MODULATE4X", D3DTOP_MODULATE4X},
    {V::kTextureOp, "ADD", D3DTOP_ADD}, {V::kTextureOp, "ADDSIGNED", D3DTOP_ADDSIGNED},
    {V::kTextureOp, "ADDSIGNED2X", D3DTOP_ADDSIGNED2X}, {V::kTextureOp, "SUBTRACT", D3DTOP_SUBTRACT},
    {V::kTextureOp, "ADDSMOOTH", D3DTOP_ADDSMOOTH},
    {V::kTextureOp, "BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA},
    {V::kTextureOp, "BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA},
    {V::kTextureOp, "BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA},
    {V::kTextureOp, "BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM},
    {V::kTextureOp, "BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA},
    {V::kTextureOp, "PREMODULATE", D3DTOP_PREMODULATE},
    {V::kTextureOp, "MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR},
    {V::kTextureOp, "MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA},
    {V::kTextureOp, "MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
    {V::kTextureOp, "MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
    {V::kTextureOp, "BUMPENVMAP", D3DTOP_BUMPENVMAP},
    {V::kTextureOp, "BUMPENVMAPLUMINANCE", D3DTOP_BUMPENVMAPLUMINANCE},
    {V::kTextureOp, "DOTPRODUCT3", D3DTOP_DOTPRODUCT3}, {V::kTextureOp, "MULTIPLYADD", D3DTOP_MULTIPLYADD},
    {V::kTextureOp, "LERP", D3DTOP_LERP},
    {V::kTextureArg, "DIFFUSE", D3DTA_DIFFUSE}, {V::kTextureArg, "CURRENT", D3DTA_CURRENT},
    {V::kTextureArg, "TEXTURE", D3DTA_TEXTURE}, {V::kTextureArg, "TFACTOR", D3DTA_TFACTOR},
    {V::kTextureArg, "SPECULAR", D3DTA_SPECULAR}, {V::kTextureArg, "TEMP", D3DTA_TEMP},
    {V::kTextureArg, "CONSTANT", D3DTA_CONSTANT}, {V::kTextureArg, "COMPLEMENT", D3DTA_COMPLEMENT},
    {V::kTextureArg, "ALPHAREPLICATE", D3DTA_ALPHAREPLICATE},
    {V::kFilter, "NONE", D3DTEXF_NONE}, {V::kFilter, "POINT", D3DTEXF_POINT},
    {V::kFilter, "LINEAR", D3DTEXF_LINEAR}, {V::kFilter, "ANISOTROPIC", D3DTEXF_ANISOTROPIC},
    {V::kFilter, "PYRAMIDALQUAD", D3DTEXF_PYRAMIDALQUAD}, {V::kFilter, "GAUSSIANQUAD", D3DTEXF_GAUSSIANQUAD},
    {V::kAddress, "WRAP", D3DTADDRESS_WRAP}, {V::kAddress, "MIRROR", D3DTADDRESS_MIRROR},
    {V::kAddress, "CLAMP", D3DTADDRESS_CLAMP}, {V::kAddress, "BORDER", D3DTADDRESS_BORDER},
    {V::kAddress, "MIRRORONCE", D3DTADDRESS_MIRRORONCE},
    {V::kTransformFlags, "DISABLE", D3DTTFF_DISABLE}, {V::kTransformFlags, "COUNT1", D3DTTFF_COUNT1},
    {V::kTransformFlags, "COUNT2", D3DTTFF_COUNT2}, {V::kTransformFlags, "COUNT3", D3DTTFF_COUNT3},
    {V::kTransformFlags, "COUNT4", D3DTTFF_COUNT4}, {V::kTransformFlags, "PROJECTED", D3DTTFF_PROJECTED},
    {V::kTexCoordIndex, "PASSTHRU", D3DTSS_TCI_PASSTHRU},
    {V::kTexCoordIndex, "CAMERASPACENORMAL", D3DTSS_TCI_CAMERASPACENORMAL},
    {V::kTexCoordIndex, "CAMERASPACEPOSITION", D3DTSS_TCI_CAMERASPACEPOSITION},
    {V::kTexCoordIndex, "CAMERASPACEREFLECTIONVECTOR", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
    {V::kTexCoordIndex, "SPHEREMAP", D3DTSS_TCI_SPHEREMAP},
    // D3DWRAP_U/V/W and D3DWRAPCOORD_0..3
    {V::kWrap, "U", 1}, {V::kWrap, "V", 2}, {V::kWrap, "W", 4},
    {V::kWrap, "D3DWRAPCOORD_0", 1}, {V::kWrap, "D3DWRAPCOORD_1", 2},
    {V::kWrap, "D3DWRAPCOORD_2", 4}, {V::kWrap, "D3DWRAPCOORD_3", 8},
    {V::kPatchEdge, "DISCRETE", 0}, {V::kPatchEdge, "CONTINUOUS", 1},
    {V::kDegree, "LINEAR", 1}, {V::kDegree, "QUADRATIC", 2}, {V::kDegree, "CUBIC", 3},
    {V::kDegree, "QUINTIC", 5},
};

// The Direct3D prefixes a value name may carry.
constexpr std::string_view kPrefixes[] = {"D3DZB_", "D3DCULL_", "D3DFILL_", "D3DSHADE_",
                                          "D3DBLEND_", "D3DBLENDOP_", "D3DCMP_", "D3DSTENCILOP_",
                                          "D3DFOG_", "D3DCOLORWRITEENABLE_", "D3DMCS_", "D3DVBF_",
                                          "D3DTOP_", "D3DTA_", "D3DTEXF_", "D3DTADDRESS_",
                                          "D3DTTFF_", "D3DTSS_TCI_", "D3DWRAP_",
                                          "D3DPATCHEDGE_", "D3DDEGREE_"};

}  // namespace

const EffectStateInfo* FindEffectState(std::string_view name, bool in_sampler_state) {
  for (const EffectStateInfo& s : kStates) {
    if (!SameName(s.name, name)) continue;
    if (in_sampler_state && s.kind != K::kSampler && s.kind != K::kTexture) return nullptr;
    return &s;
  }
  return nullptr;
}

bool FindEffectValue(EffectValueKind kind, std::string_view name, DWORD* value) {
  for (std::string_view prefix : kPrefixes) {
    if (name.size() > prefix.size() && SameName(name.substr(0, prefix.size()), prefix)) {
      name = name.substr(prefix.size());
      break;
    }
  }
  const V lookup = (kind == V::kNumber || kind == V::kFloat) ? V::kBool : kind;
  for (const NamedValue& v : kValues) {
    if (v.kind == lookup && SameName(v.name, name)) {
      *value = v.value;
      return true;
    }
  }
  return false;
}

}  // namespace pgpukit
