// What binding a texture to a stage leaves in the device, read back state by state.
#include <gtest/gtest.h>

#include <array>

#include "engine/camera.h"
#include "textures/texture_fixture.h"

namespace {

using pelm_test::Graphics;
using namespace pgpu;

DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
  DWORD v = 0xDEAD;
  pelm::Device->GetTextureStageState(stage, type, &v);
  return v;
}

DWORD SamplerState(DWORD stage, D3DSAMPLERSTATETYPE type) {
  DWORD v = 0xDEAD;
  pelm::Device->GetSamplerState(stage, type, &v);
  return v;
}

DWORD RenderState(D3DRENDERSTATETYPE type) {
  DWORD v = 0xDEAD;
  pelm::Device->GetRenderState(type, &v);
  return v;
}

pelm::Texture* Made(int flags) {
  return reinterpret_cast<pelm::Texture*>(pCreateTexture(4, 4, flags, 0));
}

using Stage = Graphics;

TEST_F(Stage, FilterCodesSetTheSamplerStatesOfTheirRow) {
  const struct {
    int mode;  // as the host passes it
    DWORD filter, anisotropy;
    bool changes;
  } cases[] = {
      {1, D3DTEXF_POINT, 0, true},       {2, D3DTEXF_LINEAR, 0, true},
      {3, D3DTEXF_ANISOTROPIC, 2, true}, {4, D3DTEXF_ANISOTROPIC, 4, true},
      {5, D3DTEXF_ANISOTROPIC, 8, true}, {6, D3DTEXF_ANISOTROPIC, 16, true},
      {0, D3DTEXF_NONE, 0, true},        {-3, D3DTEXF_NONE, 0, true},
  };
  pelm::Texture* t = Made(0);
  for (auto c : cases) {
    SCOPED_TRACE(c.mode);
    pelm::Device->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 1);
    pSetTextureFiltering(c.mode);
    pelm::BindTextureStage(3, t, 0, false);
    EXPECT_EQ(SamplerState(3, D3DSAMP_MAGFILTER), c.filter);
    EXPECT_EQ(SamplerState(3, D3DSAMP_MINFILTER), c.filter);
    EXPECT_EQ(SamplerState(3, D3DSAMP_MIPFILTER), c.filter);
    EXPECT_EQ(SamplerState(3, D3DSAMP_MAXANISOTROPY), c.anisotropy ? c.anisotropy : 1u);
  }
  // A texture's own filter of 6 follows the render setting; codes 6 and unknown set nothing.
  for (int code : {6, 8, -1}) {
    pelm::ApplyTextureFilter(2, 1);
    pelm::ApplyTextureFilter(2, code);
    EXPECT_EQ(SamplerState(2, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR) << code;
  }
}

TEST_F(Stage, FlagsAndBlendReachTheirStates) {
  const struct {
    int flags, blend;
    DWORD colour_op, alpha_op, address_u, address_v, alpha_test;
  } cases[] = {
      {1, 2, D3DTOP_MODULATE, D3DTOP_SELECTARG2, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
      {2, 3, D3DTOP_ADD, D3DTOP_SELECTARG1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
      {4, 0, D3DTOP_SELECTARG2, D3DTOP_SELECTARG1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 1},
      {16, 1, D3DTOP_BLENDTEXTUREALPHA, D3DTOP_SELECTARG2, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, 0},
      {32, 4, D3DTOP_DOTPRODUCT3, D3DTOP_SELECTARG2, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, 0},
      {48, 5, D3DTOP_MODULATE2X, D3DTOP_SELECTARG2, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0},
      {1, 6, D3DTOP_BLENDCURRENTALPHA, D3DTOP_SELECTARG2, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.flags * 100 + c.blend);
    pelm::Texture* t = Made(c.flags);
    t->transform.blend = c.blend;
    pelm::BindTextureStage(1, t, 0, false);
    BaseTexture* bound = nullptr;
    pelm::Device->GetTexture(1, &bound);
    EXPECT_EQ(bound, t->frames[0]);
    if (bound) bound->Release();
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), c.colour_op);
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), D3DTA_CURRENT);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), c.alpha_op);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG2), D3DTA_CURRENT);
    EXPECT_EQ(SamplerState(1, D3DSAMP_ADDRESSU), c.address_u);
    EXPECT_EQ(SamplerState(1, D3DSAMP_ADDRESSV), c.address_v);
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), c.alpha_test);
    if (c.alpha_test) {
      EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 0u);
      EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), D3DCMP_GREATER);
    }
  }
}

TEST_F(Stage, UnknownBlendLeavesTheColourOperation) {
  pelm::Texture* t = Made(0);
  pelm::Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
  t->transform.blend = 7;
  pelm::BindTextureStage(0, t, 0, false);
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), D3DTOP_SUBTRACT);
}

TEST_F(Stage, TheLastLayerDecidesTheAlphaTestAndEmptyLayersLeaveIt) {
  pelm::Texture* masked = Made(4);
  pelm::Texture* plain = Made(0);
  pelm::BindTextureStage(0, masked, 0, false);
  pelm::BindTextureStage(1, nullptr, 0, false);
  EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 1u);
  pelm::BindTextureStage(2, plain, 0, false);
  EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 0u);
}

TEST_F(Stage, EmptyLayerResetsTheStage) {
  pelm::Texture* t = Made(16 + 32);
  t->transform.coordinate_set = 1;
  t->transform.scale_u = 2;
  t->transform.Update();
  pelm::BindTextureStage(4, t, 0, false);
  pelm::BindTextureStage(4, nullptr, 0, false);
  BaseTexture* bound = reinterpret_cast<BaseTexture*>(1);
  pelm::Device->GetTexture(4, &bound);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(StageState(4, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
  EXPECT_EQ(StageState(4, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(StageState(4, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
  EXPECT_EQ(StageState(4, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
  EXPECT_EQ(StageState(4, D3DTSS_COLORARG1), D3DTA_TEXTURE);
  EXPECT_EQ(StageState(4, D3DTSS_ALPHAARG2), D3DTA_CURRENT);
  for (auto s : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER})
    EXPECT_EQ(SamplerState(4, s), D3DTEXF_NONE);
  EXPECT_EQ(SamplerState(4, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
  EXPECT_EQ(SamplerState(4, D3DSAMP_ADDRESSV), D3DTADDRESS_WRAP);
}

// A surface without textures skips its eight resets only while no stage moved since the last
// one: a stage changed from anywhere else, or a textured surface between, is reset again.
TEST_F(Stage, EmptyLayersResetWhatMovedSinceTheLastEmptySurface) {
  const std::array<pelm::TextureLayer, 8> empty{};
  pelm::BindTextureLayers(empty);
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
  pelm::Device->SetTextureStageState(6, D3DTSS_COLOROP, D3DTOP_ADD);  // an effect, a 2D draw
  pelm::Device->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  pelm::BindTextureLayers(empty);
  EXPECT_EQ(StageState(6, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
  EXPECT_EQ(SamplerState(2, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
  std::array<pelm::TextureLayer, 8> textured{};
  textured[3].texture = Made(1);
  pelm::BindTextureLayers(textured);
  BaseTexture* bound = nullptr;
  pelm::Device->GetTexture(3, &bound);
  EXPECT_NE(bound, nullptr);
  if (bound) bound->Release();
  pelm::BindTextureLayers(empty);
  bound = reinterpret_cast<BaseTexture*>(1);
  pelm::Device->GetTexture(3, &bound);
  EXPECT_EQ(bound, nullptr);
}

TEST_F(Stage, TransformOnlyWhenThereIsOneAndAllowed) {
  pelm::Texture* t = Made(0);
  t->transform.coordinate_set = 1;
  pelm::BindTextureStage(2, t, 0, false);
  EXPECT_EQ(StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
  EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), 1u);

  pScaleTexture(pelm::HandleOf(t), 2, 2);
  pelm::BindTextureStage(2, t, 0, false);
  EXPECT_EQ(StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT2);
  D3DMATRIX m{};
  pelm::Device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 2), &m);
  EXPECT_EQ(m.m[0][0], 0.5f);
  EXPECT_EQ(m.m[1][1], 0.5f);

  pelm::BindTextureStage(2, t, 0, true);  // a shader sampler
  EXPECT_EQ(StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
}

TEST_F(Stage, SphereAndCubeMapsGenerateCoordinates) {
  pelm::Texture* sphere = Made(64);
  sphere->transform.coordinate_set = 1;
  pelm::BindTextureStage(0, sphere, 0, true);
  EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACENORMAL);
  EXPECT_EQ(StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT2);
  D3DMATRIX m{};
  pelm::Device->GetTransform(D3DTS_TEXTURE0, &m);
  // A camera-space normal n becomes (0.5 nx - 0.5, -0.5 ny - 0.5).
  EXPECT_EQ(m.m[0][0], 0.5f);
  EXPECT_EQ(m.m[1][1], -0.5f);
  EXPECT_EQ(m.m[2][2], 0.5f);
  EXPECT_EQ(m.m[3][0], -0.5f);
  EXPECT_EQ(m.m[3][1], -0.5f);

  // Cube: reflection vectors turned back by the pass camera's rotation, without its position.
  pelm::Texture* cube = Made(128 + 64);
  cube->transform.coordinate_set = 1;
  const PHandle camera = pCreateCamera(0);
  auto* c = reinterpret_cast<pelm::Camera*>(camera);
  c->SetPosition(3, 4, 5, true);
  c->SetRotation(0, 90, 0, true);
  pelm::RenderInstance.current_camera = c;
  pelm::BindTextureStage(1, cube, 0, false);
  EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 1u | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT3);
  pelm::Device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 1), &m);
  const pelm::Matrix4& world = c->GetWorldMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], world.m[i][j]);
  EXPECT_EQ(m.m[3][0], 0.0f);
  EXPECT_EQ(m.m[3][1], 0.0f);
  EXPECT_EQ(m.m[3][2], 0.0f);
  EXPECT_NE(world.m[3][0], 0.0f);

  // Without a pass camera the vectors stay in camera space.
  pelm::RenderInstance.current_camera = nullptr;
  pelm::BindTextureStage(1, cube, 0, false);
  pelm::Device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 1), &m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(m.m[i][j], i == j && i < 3 ? 1.0f : (i == 3 && j == 3 ? 1.0f : 0.0f));
  delete c;
  pelm::CameraList.Clear();
}

}  // namespace
