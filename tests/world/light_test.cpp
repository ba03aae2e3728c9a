#include "world_fixture.h"

#include <cmath>

#include "engine/light.h"

namespace {

using namespace pelm;
using namespace pgpu;

Light* L(PHandle h) { return reinterpret_cast<Light*>(h); }

class Lights : public pelm_test::World {};

TEST_F(Lights, DefaultsByTypeAndDeviceIndices) {
  PHandle a = pCreateLight(1), b = pCreateLight(2), c = pCreateLight(3), d = pCreateLight(7);
  EXPECT_EQ(L(a)->device_index, 0);
  EXPECT_EQ(L(b)->device_index, 1);
  int enabled = 0;
  pelm::Device->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
  D3DLIGHT9 light{};
  pelm::Device->GetLight(0, &light);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light.Direction.y, -1);
  EXPECT_FLOAT_EQ(light.Attenuation0, 0);
  EXPECT_EQ(L(b)->light.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(L(b)->light.Range, 1000);
  EXPECT_FLOAT_EQ(L(b)->light.Attenuation0, 1);
  EXPECT_EQ(L(c)->light.Type, D3DLIGHT_SPOT);
  EXPECT_FLOAT_EQ(L(c)->light.Range, 100);
  EXPECT_FLOAT_EQ(L(c)->light.Phi, 1.5707964f);
  EXPECT_EQ(L(d)->light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(L(d)->kind, kLightKind);
}

TEST_F(Lights, ColourRangeAndConeReachTheDeviceAtOnce) {
  PHandle l = pCreateLight(3);
  pLightColor(l, 300, -5, 128);
  pLightRange(l, 42);
  pLightConeAngles(l, 0.25f, 0.75f);
  D3DLIGHT9 light{};
  pelm::Device->GetLight(0, &light);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(light.Diffuse.g, 0.0f);
  EXPECT_NEAR(light.Diffuse.b, 128 / 255.0, 1e-6);
  EXPECT_FLOAT_EQ(light.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(light.Range, 42);
  EXPECT_FLOAT_EQ(light.Theta, 0.25f);
  EXPECT_FLOAT_EQ(light.Phi, 0.75f);
}

// What the device would refuse becomes what fixed-function lighting can draw: a negative range
// reaches nothing, an inner cone wider than the outer is the outer, and a narrower outer cone
// than the last inner one is taken in one step.
TEST_F(Lights, OutOfRangeRangesAndConesAreTakenAsTheNearestDrawable) {
  PHandle l = pCreateLight(3);
  pLightConeAngles(l, 0.5f, 0.75f);
  pLightConeAngles(l, 0.1f, 0.2f);
  pLightRange(l, -10);
  D3DLIGHT9 light{};
  pelm::Device->GetLight(0, &light);
  EXPECT_FLOAT_EQ(light.Range, 0);
  EXPECT_FLOAT_EQ(light.Theta, 0.1f);
  EXPECT_FLOAT_EQ(light.Phi, 0.2f);
  pLightConeAngles(l, 2.0f, 1.0f);
  pelm::Device->GetLight(0, &light);
  EXPECT_FLOAT_EQ(light.Theta, 1.0f);
  EXPECT_FLOAT_EQ(light.Phi, 1.0f);
  pLightConeAngles(l, -1.0f, 9.0f);
  pelm::Device->GetLight(0, &light);
  EXPECT_FLOAT_EQ(light.Theta, 0.0f);
  EXPECT_FLOAT_EQ(light.Phi, 3.14159265f);
}

TEST_F(Lights, MovesAndTurnsReachTheDeviceAtTheNextRender) {
  PHandle l = pCreateLight(1);
  pRotateEntity(l, 90, 0, 0, 0);
  pPositionEntity(l, 1, 2, 3, 0);
  D3DLIGHT9 light{};
  pelm::Device->GetLight(0, &light);
  EXPECT_FLOAT_EQ(light.Direction.y, -1);
  pRenderWorld(0);
  pelm::Device->GetLight(0, &light);
  // Pitching by 90 turns +Z towards -Y, so the light's -Y turns towards -Z.
  EXPECT_NEAR(light.Direction.x, 0, 1e-5);
  EXPECT_NEAR(light.Direction.y, 0, 1e-5);
  EXPECT_NEAR(light.Direction.z, -1, 1e-5);
  EXPECT_FLOAT_EQ(light.Position.z, 3);
}

// A light pointed at an entity in its own place, or aligned to a zero vector, keeps its
// direction and still reaches the device.
TEST_F(Lights, TurnsTowardsNoDirectionKeepTheLight) {
  PHandle l = pCreateLight(1);
  pRotateEntity(l, 90, 0, 0, 0);
  PHandle target = pCreatePivot(0);
  pPointEntity(l, target, 0);
  pAlingToVector(l, 0, 0, 0, 1, 0);
  pRenderWorld(0);
  D3DLIGHT9 light{};
  pelm::Device->GetLight(0, &light);
  EXPECT_NEAR(light.Direction.x, 0, 1e-5);
  EXPECT_NEAR(light.Direction.y, 0, 1e-5);
  EXPECT_NEAR(light.Direction.z, -1, 1e-5);
  pFreeEntity(target);
}

TEST_F(Lights, HiddenLightsAreDisabled) {
  PHandle l = pCreateLight(2);
  Entity* e = L(l);
  e->visible = 0;
  pRenderWorld(0);
  int enabled = 1;
  pelm::Device->GetLightEnable(0, &enabled);
  EXPECT_FALSE(enabled);
  e->visible = 1;
  pRenderWorld(0);
  pelm::Device->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
}

TEST_F(Lights, ANewLightTakesAFreeIndexAndAFreedOneLeavesTheDevice) {
  PHandle a = pCreateLight(1), b = pCreateLight(1), c = pCreateLight(1);
  (void)a;
  LightList.Remove(L(b));
  delete L(b);
  int enabled = 1;
  pelm::Device->GetLightEnable(1, &enabled);
  EXPECT_FALSE(enabled);
  PHandle d = pCreateLight(1);
  EXPECT_EQ(L(d)->device_index, 1);
  EXPECT_EQ(L(c)->device_index, 2);
}

TEST_F(Lights, AmbientLightIsStoredAndClamped) {
  pAmbientLight(255, -3, 400);
  EXPECT_FLOAT_EQ(AmbientLightColor[0], 1.0f);
  EXPECT_FLOAT_EQ(AmbientLightColor[1], 0.0f);
  EXPECT_FLOAT_EQ(AmbientLightColor[2], 1.0f);
  EXPECT_FLOAT_EQ(AmbientLightColor[3], 1.0f);
  DWORD ambient = 0;
  pelm::Device->GetRenderState(D3DRS_AMBIENT, &ambient);
  EXPECT_EQ(ambient, 0xFF7F7F7Fu);
}

TEST_F(Lights, ChecksAndTheirTexts) {
  PHandle cam = pCreateCamera(0);
  EXPECT_EXIT(pLightRange(0, 1), testing::ExitedWithCode(1),
              "Function:   pLightRange\\(\\)\nError message:\nLight does not exists!");
  EXPECT_EXIT(pLightColor(cam, 1, 1, 1), testing::ExitedWithCode(1),
              "Function:   pLightColor\\(\\)\nError message:\nEntity is not light!");
}

// A quad facing a directional light, drawn with the material a new surface takes (diffuse
// white, ambient AmbientLightColor): its colour is the fixed-function lighting formula,
// ambient = material ambient x D3DRS_AMBIENT, diffuse = light colour x N.L.
TEST_F(Lights, LitQuadShowsTheLightingFormula) {
  PHandle cam = pCreateCamera(0);
  (void)cam;
  PHandle light = pCreateLight(1);
  pLightColor(light, 200, 100, 50);
  pRotateEntity(light, -45, 0, 0, 0);  // from above and behind the camera, at 45 degrees
  pRenderWorld(0);  // puts the light and the camera on the device, clears

  struct V { float x, y, z, nx, ny, nz; };
  // A quad at z = 10 facing the camera (normal -Z), wound clockwise on screen.
  V quad[6] = {{-5, 5, 10, 0, 0, -1}, {5, 5, 10, 0, 0, -1}, {5, -5, 10, 0, 0, -1},
               {-5, 5, 10, 0, 0, -1}, {5, -5, 10, 0, 0, -1}, {-5, -5, 10, 0, 0, -1}};
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {AmbientLightColor[0], AmbientLightColor[1], AmbientLightColor[2], 1};
  pelm::Device->SetMaterial(&material);
  Matrix4 identity;
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
  pelm::Device->SetTransform(D3DTS_WORLD, &identity);
  pelm::Device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  pelm::Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  pelm::Device->BeginScene();
  pelm::Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(V));
  pelm::Device->EndScene();

  // The light's direction: -Y pitched by -45 degrees turns towards +Z: (0, -s, s).
  double s = std::sqrt(0.5), n_dot_l = s;  // N = (0, 0, -1), L = -direction = (0, s, -s)
  double ambient = 0.5 * (0x7F / 255.0);
  auto expected = [&](double light_colour) {
    double v = ambient + light_colour / 255.0 * n_dot_l;
    return static_cast<int>(std::lround(std::min(v, 1.0) * 255));
  };
  std::uint32_t p = pelm_test::Pixel(pelm_test::ReadBackBuffer(), 80, 60);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), expected(200), 2);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), expected(100), 2);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), expected(50), 2);
}

}  // namespace
