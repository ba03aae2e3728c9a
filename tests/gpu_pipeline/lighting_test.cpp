// Lighting, colour sources, specular and fog, checked against the Direct3D 9 equations
// evaluated here. Every case lights a quad whose four corners light alike, so the pixel in
// the middle shows the per-vertex result.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_harness.h"

namespace pgpu::testing {
namespace {

constexpr float kZ = 0.5f;

void ExpectColor(const Rgba& got, double r, double g, double b) {
  EXPECT_NEAR(got.r, Channel(r), 2);
  EXPECT_NEAR(got.g, Channel(g), 2);
  EXPECT_NEAR(got.b, Channel(b), 2);
}

class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    gl.SetScreenQuad(kZ);
    gl.SetAttribute(3, 3, std::vector<float>(18, 0.0f));
    std::vector<float> normals;
    for (int i = 0; i < 6; ++i) normals.insert(normals.end(), {0.0f, 0.0f, -1.0f});
    gl.SetAttribute(3, 3, normals);
    D3DMATERIAL9& m = gl.state().material;
    m.Diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
    m.Ambient = {0.5f, 0.5f, 1.0f, 1.0f};
    gl.state().render[D3DRS_AMBIENT] = 0xFF402010;  // (64, 32, 16) / 255
    ++gl.state().material_serial;
  }
  D3DLIGHTSLOT& AddLight(D3DLIGHTTYPE type) {
    D3DLIGHTSLOT& slot = gl.Light(0);
    slot.valid = slot.enabled = true;
    slot.light = {};
    slot.light.Type = type;
    slot.light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    slot.light.Range = 100.0f;
    slot.light.Attenuation0 = 1.0f;
    slot.light.Falloff = 1.0f;
    return slot;
  }
  Rgba Middle() {
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    return gl.Pixel(32, 32);
  }
  GlHarness gl;
};

TEST_F(Lighting, DirectionalLightGivesEmissiveAmbientAndDiffuseByTheAngle) {
  D3DLIGHTSLOT& light = AddLight(D3DLIGHT_DIRECTIONAL);
  // Light travels along (0.6, 0, 0.8): N·L = 0.8 for a normal facing -z.
  light.light.Direction = {0.6f, 0.0f, 0.8f};
  light.light.Ambient = {0.1f, 0.2f, 0.0f, 1.0f};
  gl.state().material.Emissive = {0.05f, 0.0f, 0.1f, 1.0f};
  ++gl.state().material_serial;
  const double ndl = 0.8, ga[3] = {64 / 255.0, 32 / 255.0, 16 / 255.0};
  ExpectColor(Middle(), 0.05 + 0.5 * (ga[0] + 0.1) + 0.8 * 1.0 * ndl,
              0.5 * (ga[1] + 0.2) + 0.6 * 0.5 * ndl, 0.1 + 1.0 * ga[2] + 0.4 * 0.25 * ndl);
  // A light that is disabled leaves the emissive colour and the global ambient.
  gl.Light(0).enabled = false;
  ExpectColor(Middle(), 0.05 + 0.5 * ga[0], 0.5 * ga[1], 0.1 + 1.0 * ga[2]);
}

TEST_F(Lighting, NormalsTurnByTheInverseTransposeAlsoWhenBlended) {
  gl.state().render[D3DRS_AMBIENT] = 0;
  gl.state().render[D3DRS_NORMALIZENORMALS] = 1;
  gl.state().material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  ++gl.state().material_serial;
  AddLight(D3DLIGHT_DIRECTIONAL).light.Direction = {0.0f, 0.0f, 1.0f};
  gl.Light(0).light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<float> normals;
  for (int i = 0; i < 6; ++i) normals.insert(normals.end(), {0.6f, 0.0f, -0.8f});
  gl.SetAttribute(3, 3, normals);
  // A quad half as wide, stretched back by world = scale (2, 1, 1): the normal goes by
  // diag(1/2, 1, 1) to (0.3, 0, -0.8), so N·L = 0.8 / |(0.3, 0, -0.8)|.
  gl.SetAttribute(0, 3, {-0.5f, 1, kZ, 0.5f, 1, kZ, -0.5f, -1, kZ, -0.5f, -1, kZ, 0.5f, 1, kZ, 0.5f, -1, kZ});
  D3DMATRIX stretch = Identity();
  stretch.m[0][0] = 2.0f;
  const double ndl = 0.8 / std::sqrt(0.3 * 0.3 + 0.8 * 0.8);
  for (bool blended : {false, true}) {
    SCOPED_TRACE(blended ? "blended" : "world");
    DeviceState& s = gl.state();
    s.world[0] = blended ? Identity() : stretch;
    s.world[9] = stretch;
    s.render[D3DRS_VERTEXBLEND] = blended ? D3DVBF_0WEIGHTS : D3DVBF_DISABLE;
    s.render[D3DRS_INDEXEDVERTEXBLENDENABLE] = blended;
    gl.SetColors(2, std::vector<std::uint32_t>(6, 9u));
    ++s.transform_serial;
    ExpectColor(Middle(), ndl, ndl, ndl);
    EXPECT_EQ(gl.CountCovered(32), kTargetSize);
  }
}

TEST_F(Lighting, TheEightLowestEnabledLightsTakePart) {
  gl.state().render[D3DRS_AMBIENT] = 0;
  gl.state().material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  ++gl.state().material_serial;
  // Ten slots, slot 3 disabled: slots 0..8 but 3 light (red 0.05 each, slot 8 green); 9 not.
  for (int i = 0; i < 10; ++i) {
    D3DLIGHTSLOT& slot = gl.Light(i);
    slot.valid = true;
    slot.enabled = i != 3;
    slot.light = {};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Direction = {0.0f, 0.0f, 1.0f};
    slot.light.Diffuse = i == 8 ? D3DCOLORVALUE{0.0f, 1.0f, 0.0f, 1.0f}
                         : i == 9 ? D3DCOLORVALUE{0.0f, 0.0f, 1.0f, 1.0f}
                                  : D3DCOLORVALUE{0.05f, 0.0f, 0.0f, 1.0f};
  }
  ExpectColor(Middle(), 7 * 0.05, 1.0, 0.0);
}

TEST_F(Lighting, PointAndSpotLightsAttenuateAndCutOff) {
  gl.state().render[D3DRS_AMBIENT] = 0;
  // The light sits on the axis of the quad, h in front of it: all corners are at distance d.
  const double h = 1.0, d = std::sqrt(2.0 + h * h), ndl = h / d;
  struct Case {
    D3DLIGHTTYPE type;
    float range, a0, a1, a2, theta, phi, falloff;
    double factor;  // attenuation times spot factor, from the equations
  };
  const double rho = h / d;  // cosine between the spot axis and the ray to a corner
  const double cos_theta = std::cos(0.5), cos_phi = std::cos(1.2);
  const double between = std::pow((rho - cos_phi) / (cos_theta - cos_phi), 2.0);
  const Case cases[] = {
      {D3DLIGHT_POINT, 100.0f, 0.5f, 0.25f, 0.125f, 0, 0, 1, 1.0 / (0.5 + 0.25 * d + 0.125 * d * d)},
      {D3DLIGHT_POINT, static_cast<float>(d) - 0.1f, 1.0f, 0, 0, 0, 0, 1, 0.0},  // beyond Range
      {D3DLIGHT_SPOT, 100.0f, 1.0f, 0, 0, 3.0f, 3.1f, 1, 1.0},                   // inside Theta
      {D3DLIGHT_SPOT, 100.0f, 1.0f, 0, 0, 0.2f, 0.4f, 1, 0.0},                   // outside Phi
      {D3DLIGHT_SPOT, 100.0f, 1.0f, 0, 0, 1.0f, 2.4f, 2, between},               // in the falloff
  };
  ASSERT_GT(rho, cos_phi);
  ASSERT_LT(rho, cos_theta);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " factor " << c.factor);
    D3DLIGHTSLOT& light = AddLight(c.type);
    light.light.Position = {0.0f, 0.0f, static_cast<float>(kZ - h)};
    light.light.Direction = {0.0f, 0.0f, 1.0f};
    light.light.Range = c.range;
    light.light.Attenuation0 = c.a0;
    light.light.Attenuation1 = c.a1;
    light.light.Attenuation2 = c.a2;
    light.light.Theta = c.theta;
    light.light.Phi = c.phi;
    light.light.Falloff = c.falloff;
    ExpectColor(Middle(), 0.8 * 1.0 * ndl * c.factor, 0.6 * 0.5 * ndl * c.factor,
                0.4 * 0.25 * ndl * c.factor);
  }
}

TEST_F(Lighting, SpecularOnlyWhenEnabled) {
  gl.state().render[D3DRS_AMBIENT] = 0;
  gl.state().render[D3DRS_LOCALVIEWER] = 0;  // the eye direction is (0, 0, -1) everywhere
  D3DLIGHTSLOT& light = AddLight(D3DLIGHT_DIRECTIONAL);
  light.light.Direction = {0.6f, 0.0f, 0.8f};
  light.light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  gl.state().material.Specular = {0.5f, 1.0f, 0.25f, 1.0f};
  gl.state().material.Power = 4.0f;
  ++gl.state().material_serial;
  // H = norm(L + V) with L = (-0.6, 0, -0.8) and V = (0, 0, -1).
  const double hx = -0.6, hz = -1.8, hl = std::sqrt(hx * hx + hz * hz);
  const double spec = std::pow(-hz / hl, 4.0), ndl = 0.8;
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "specular on" : "specular off");
    gl.state().render[D3DRS_SPECULARENABLE] = enabled;
    double s = enabled ? spec : 0.0;
    ExpectColor(Middle(), 0.8 * ndl + 0.5 * s, 0.6 * 0.5 * ndl + 1.0 * s, 0.4 * 0.25 * ndl + 0.25 * s);
  }
}

// A black specular material leaves the specular terms out of the program; the picture must
// follow the material from draw to draw, and a vertex specular colour is still lit.
TEST_F(Lighting, SpecularFollowsTheMaterialFromDrawToDraw) {
  DeviceState& st = gl.state();
  st.render[D3DRS_AMBIENT] = 0;
  st.render[D3DRS_LOCALVIEWER] = 0;
  st.render[D3DRS_SPECULARENABLE] = 1;
  D3DLIGHTSLOT& light = AddLight(D3DLIGHT_DIRECTIONAL);
  light.light.Direction = {0.6f, 0.0f, 0.8f};
  light.light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  st.material.Power = 4.0f;
  const double hx = -0.6, hz = -1.8, hl = std::sqrt(hx * hx + hz * hz);
  const double spec = std::pow(-hz / hl, 4.0), ndl = 0.8;
  const double diffuse[3] = {0.8 * ndl, 0.6 * 0.5 * ndl, 0.4 * 0.25 * ndl};
  for (float shine : {0.5f, 0.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(shine);
    st.material.Specular = {shine, shine, shine, 1.0f};
    ++st.material_serial;
    ExpectColor(Middle(), diffuse[0] + shine * spec, diffuse[1] + shine * spec, diffuse[2] + shine * spec);
  }
  // Specular taken from the vertex's second colour: lit although the material's is black.
  gl.SetColors(7, std::vector<std::uint32_t>(6, 0xFF804000u));
  st.render[D3DRS_COLORVERTEX] = 1;
  st.render[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  ExpectColor(Middle(), diffuse[0] + 0x80 / 255.0 * spec, diffuse[1] + 0x40 / 255.0 * spec, diffuse[2]);
}

TEST_F(Lighting, ColorVertexTakesTheVertexDiffuseElseTheMaterial) {
  gl.state().render[D3DRS_AMBIENT] = 0;
  AddLight(D3DLIGHT_DIRECTIONAL).light.Direction = {0.0f, 0.0f, 1.0f};
  gl.SetColors(6, std::vector<std::uint32_t>(6, 0xFF204080u));
  const double vertex[3] = {0x20 / 255.0, 0x40 / 255.0, 0x80 / 255.0};
  gl.state().render[D3DRS_COLORVERTEX] = 1;
  ExpectColor(Middle(), vertex[0], vertex[1] * 0.5, vertex[2] * 0.25);
  gl.state().render[D3DRS_COLORVERTEX] = 0;
  ExpectColor(Middle(), 0.8, 0.6 * 0.5, 0.4 * 0.25);
  // Lighting off: the vertex colour as it stands, or white without one.
  gl.state().render[D3DRS_LIGHTING] = 0;
  ExpectColor(Middle(), vertex[0], vertex[1], vertex[2]);
  glDisableVertexAttribArray(6);
  gl.inputs().attribute_mask &= ~(1u << 6);
  ExpectColor(Middle(), 1.0, 1.0, 1.0);
}

TEST_F(Lighting, LinearFogBlendsTowardTheFogColour) {
  DeviceState& s = gl.state();
  s.render[D3DRS_LIGHTING] = 0;
  gl.SetColors(6, std::vector<std::uint32_t>(6, 0xFFFF0000u));
  s.render[D3DRS_FOGENABLE] = 1;
  s.render[D3DRS_FOGCOLOR] = 0xFF0000FFu;
  s.render[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
  struct Case {
    bool range;
    float start, end;
    double distance;  // view z 0.5 at the corners; from the eye sqrt(1 + 1 + 0.25) = 1.5
  };
  const Case cases[] = {{false, 0.0f, 1.0f, 0.5}, {false, 0.25f, 2.25f, 0.5}, {true, 1.0f, 2.0f, 1.5},
                        {true, 0.0f, 6.0f, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "range " << c.range << " start " << c.start);
    s.render[D3DRS_RANGEFOGENABLE] = c.range;
    s.render[D3DRS_FOGSTART] = FloatBits(c.start);
    s.render[D3DRS_FOGEND] = FloatBits(c.end);
    double f = (c.end - c.distance) / (c.end - c.start);
    ExpectColor(Middle(), f, 0.0, 1.0 - f);
  }
  s.render[D3DRS_FOGENABLE] = 0;
  ExpectColor(Middle(), 1.0, 0.0, 0.0);
}

}  // namespace
}  // namespace pgpu::testing
