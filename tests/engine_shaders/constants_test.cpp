// Constants stored on entities: the matrix semantics, the order they are sent in, and the
// store and walk rules of the exports.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/shader_binding.h"
#include "shader_scene.h"

namespace shaders_test {
namespace {

using pelm::Mesh;
using pelm::ShaderBinding;

const std::string kPrograms = Fixture("programs.hlsl");

// Row-vector matrices in doubles, computed here rather than by the engine's math.
using M4 = std::array<std::array<double, 4>, 4>;

M4 Ident() {
  M4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}
M4 Mul(const M4& a, const M4& b) {
  M4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}
M4 T(const M4& a) {
  M4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = a[j][i];
  return r;
}
M4 Inv(M4 a) {
  M4 r = Ident();
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int i = c + 1; i < 4; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    std::swap(a[c], a[p]);
    std::swap(r[c], r[p]);
    const double d = a[c][c];
    for (int j = 0; j < 4; ++j) {
      a[c][j] /= d;
      r[c][j] /= d;
    }
    for (int i = 0; i < 4; ++i)
      if (i != c) {
        const double f = a[i][c];
        for (int j = 0; j < 4; ++j) {
          a[i][j] -= f * a[c][j];
          r[i][j] -= f * r[c][j];
        }
      }
  }
  return r;
}
M4 Translation(double x, double y, double z) {
  M4 m = Ident();
  m[3] = {x, y, z, 1};
  return m;
}
M4 Scaling(double x, double y, double z) {
  M4 m = Ident();
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
  return m;
}
// A positive yaw turns +Z towards -X.
M4 Yaw(double degrees) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  M4 m = Ident();
  m[0] = {c, 0, s, 0};
  m[2] = {-s, 0, c, 0};
  return m;
}
// Left-handed perspective with the vertical angle the camera derives from its zoom.
M4 Perspective(double zoom, double aspect, double zn, double zf) {
  const double fovy = std::atan2(1.0 / zoom, 1.0);
  const double ys = 1 / std::tan(fovy / 2), xs = ys / aspect;
  M4 m{};
  m[0][0] = xs;
  m[1][1] = ys;
  m[2][2] = zf / (zf - zn);
  m[2][3] = 1;
  m[3][2] = -zn * zf / (zf - zn);
  return m;
}

testing::AssertionResult SameMatrix(const float (&got)[4][4], const M4& want) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(got[i][j] - want[i][j]) > 1e-3 * std::max(1.0, std::fabs(want[i][j])))
        return testing::AssertionFailure() << "element " << i << j << ": " << got[i][j] << " vs " << want[i][j];
  return testing::AssertionSuccess();
}

class Constants : public ShaderScene {
 protected:
  void SetUp() override {
    ShaderScene::SetUp();
    quad = CreateQuad();
    pPositionEntity(quad, 0.3f, 0.2f, 3, 0);
    pRotateEntity(quad, 0, 30, 0, 0);
    pScaleEntity(quad, 2, 1, 0.5f, 0);
    pPositionEntity(camera, 0.5f, -1, -2, 0);
    W = Mul(Mul(Scaling(2, 1, 0.5), Yaw(30)), Translation(0.3, 0.2, 3));
    V = Translation(-0.5, 1, 2);
    P = Perspective(1, double(kWidth) / kHeight, 1, 1000);
    pSetEntityVertexShader(quad, pLoadVertexShader(kPrograms.c_str(), "Transform", 1));
    pSetVertexShaderMatrixSemantic(quad, "Wvp", 1);
  }
  // The probe matrix as the draw left it in its registers.
  void Probe(float (&m)[4][4]) {
    pRenderWorld(0);
    pelm::Device->GetVertexShaderConstantF(8, &m[0][0], 4);
  }
  PHandle quad = 0;
  M4 W, V, P;
};

TEST_F(Constants, MatrixSemanticsFollowWorldViewAndProjection) {
  const M4 WV = Mul(W, V), VP = Mul(V, P), WVP = Mul(WV, P);
  struct Case {
    int api;
    M4 want;
  };
  const Case cases[] = {
      {0, W},           {1, WVP},          {2, VP},           {3, V},          {4, P},
      {5, WV},          {6, Inv(V)},       {15, T(Inv(W))},   {16, Inv(W)},    {17, T(W)},
      {18, Inv(VP)},    {19, T(Inv(VP))},  {20, T(V)},        {21, T(Inv(V))}, {22, Inv(P)},
      {23, T(P)},       {24, T(Inv(P))},   {25, T(WVP)},      {26, Inv(WVP)},  {27, T(Inv(WVP))},
      {28, T(WV)},      {29, Inv(WV)},     {30, T(Inv(WV))},  {31, W},         {-5, W},
      {7, Ident()},     {14, Ident()},
  };
  for (const Case& c : cases) {
    pSetVertexShaderMatrixSemantic(quad, "Probe", c.api);
    float got[4][4];
    Probe(got);
    EXPECT_TRUE(SameMatrix(got, c.want)) << "API code " << c.api;
  }
}

TEST_F(Constants, AdditionalMatricesAreReadAtEveryDraw) {
  pSetVertexShaderMatrixSemantic(quad, "Probe", 9);  // additional matrix 2
  pSetAdditionalMatrix(quad, 2, 1);
  float got[4][4];
  Probe(got);
  EXPECT_TRUE(SameMatrix(got, W));
  // A snapshot: moving the entity leaves the entry until it is set again.
  pPositionEntity(quad, 0, 0, 4, 0);
  pSetAdditionalMatrix(camera, 2, 2);
  Probe(got);
  EXPECT_TRUE(SameMatrix(got, V));
  pSetAdditionalMatrix(camera, 2, 3);
  pSetAdditionalMatrix(camera, 8, 1);  // no such slot
  Probe(got);
  EXPECT_TRUE(SameMatrix(got, P));
}

// "Pair" and "Pair[0]" name the same register: whichever is sent last stays.
TEST_F(Constants, SentInAscendingByteOrderOfTheirNames) {
  pPositionEntity(camera, 0, 0, 0, 0);
  pRotateEntity(quad, 0, 0, 0, 0);
  pSetEntityPixelShader(quad, pLoadPixelShader(kPrograms.c_str(), "ShowPair", 4));
  pSetPixelShaderVector(quad, "Pair[1]", 1, 1, 1, 1);
  pSetPixelShaderVector(quad, "Pair[0]", 1, 0, 0, 1);
  pSetPixelShaderVector(quad, "Pair", 0, 1, 0, 1);
  EXPECT_TRUE(Near(Centre(), 0xFFFF0000));
  // Without the element the whole-array name shows.
  pDeletePixelShaderConstant(quad, "Pair[0]");
  pDeletePixelShaderConstant(quad, "never stored");
  EXPECT_TRUE(Near(Centre(), 0xFF00FF00));
}

TEST_F(Constants, StoringReusesTheRecordUnderItsName) {
  ShaderBinding& b = reinterpret_cast<Mesh*>(quad)->vertex_binding;
  pSetVertexShaderMatrix(quad, "m", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  pSetVertexShaderFloat(quad, "m", 0.5f);
  EXPECT_EQ(b.constants.at("m").kind, pelm::kConstantFloat);
  EXPECT_EQ(b.constants.at("m").matrix.m[3][2], 15.0f);
  pSetVertexShaderMatrix(quad, "m", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(b.constants.at("m").kind, pelm::kConstantMatrix);
  EXPECT_EQ(b.constants.at("m").matrix.m[3][2], 0.0f);
  // Only the low byte of a bool is kept.
  for (auto [value, stored] : {std::pair{256, 0}, {2, 2}, {1, 1}}) {
    pSetVertexShaderBool(quad, "flag", value);
    EXPECT_EQ(b.constants.at("flag").bool_value, stored) << value;
  }
  EXPECT_EQ(b.constants.at("flag").kind, pelm::kConstantBool);
}

TEST_F(Constants, ExportsReachTheModelsFirstLevelOnly) {
  PHandle root = pCreateMesh(0);
  PHandle child = pCreateMesh(root);
  PHandle grandchild = pCreateMesh(child);
  PHandle own = pCreateMesh(root);  // parented by the host: standalone
  reinterpret_cast<Mesh*>(child)->standalone = 0;
  reinterpret_cast<Mesh*>(grandchild)->standalone = 0;
  const std::function<void(PHandle)> exports[] = {
      [](PHandle e) { pSetVertexShaderFloat(e, "c", 1); },
      [](PHandle e) { pSetPixelShaderInt(e, "c", 1); },
      [](PHandle e) { pSetEffectVector(e, "c", 1, 2, 3, 4); },
  };
  for (const auto& set : exports) set(root);
  pSetPixelShaderEntityTexture(root, "s", 3);
  for (PHandle e : {root, child, grandchild, own}) {
    auto* m = reinterpret_cast<Mesh*>(e);
    const bool reached = e == root || e == child;
    EXPECT_EQ(m->vertex_binding.constants.size(), reached ? 1u : 0u);
    EXPECT_EQ(m->pixel_binding.constants.size(), reached ? 1u : 0u);
    EXPECT_EQ(m->effect_binding.constants.size(), reached ? 1u : 0u);
    EXPECT_EQ(m->sampler_names[3], reached ? "s" : "");
  }
  pClearEffectConstants(root);
  EXPECT_TRUE(reinterpret_cast<Mesh*>(child)->effect_binding.constants.empty());
  // A camera has no bindings: nothing is stored and nothing reported.
  pSetVertexShaderFloat(camera, "c", 1);
  pSetPixelShaderEntityTexture(camera, "s", 0);
}

struct ReportCase {
  const char* what;
  void (*call)(PHandle quad, PHandle camera);
  const char* text;
};

TEST_F(Constants, ReportedErrors) {
  const ReportCase cases[] = {
      {"no entity", [](PHandle, PHandle) { pSetVertexShaderInt(0, "a", 1); },
       "pSetVertexShaderInt\\(\\).*Entity does not exists!"},
      {"no entity, matrix", [](PHandle, PHandle) { pSetEffectMatrixSemantic(0, "a", 1); },
       "pSetEffectMatrixSemantic\\(\\).*Entity does not exists!"},
      {"sampler name, no entity", [](PHandle, PHandle) { pSetPixelShaderEntityTexture(0, "a", 0); },
       "pSetPixelShaderEntityTexture\\(\\).*Entity does not exists!"},
      {"no texture", [](PHandle q, PHandle) { pSetPixelShaderTexture(q, "Base", 0, 0); },
       "pSetPixelShaderTexture\\(\\).*Texture does not exists!"},
      {"additional, no entity", [](PHandle, PHandle) { pSetAdditionalMatrix(0, 0, 1); },
       "pSetAdditionalMatrix\\(\\).*Entity does not exists!"},
      {"view of a mesh", [](PHandle q, PHandle) { pSetAdditionalMatrix(q, 8, 2); },
       "pSetAdditionalMatrix\\(\\).*You can get view matrix only from the camera entity!"},
      {"projection of a mesh", [](PHandle q, PHandle) { pSetAdditionalMatrix(q, 0, 7); },
       "pSetAdditionalMatrix\\(\\).*You can get projection matrix only from the\ncamera entity!"},
  };
  for (const ReportCase& c : cases)
    EXPECT_EXIT(c.call(quad, camera), testing::ExitedWithCode(1), c.text) << c.what;
}

}  // namespace
}  // namespace shaders_test
