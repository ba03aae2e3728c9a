// Texture coordinates: the stage's coordinate set through its texture transform, and
// camera-space normals and reflection vectors looking up a cube map.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_harness.h"

namespace pgpu::testing {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class Coordinates : public ::testing::Test {
 protected:
  void SetUp() override {
    gl.SetScreenQuad();
    gl.state().render[D3DRS_LIGHTING] = 0;
    DWORD* ss = gl.state().stage[0];
    ss[D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
    ss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  }
  std::uint32_t Middle() {
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    Rgba p = gl.Pixel(32, 32);
    return (static_cast<std::uint32_t>(p.a) << 24) | (p.r << 16) | (p.g << 8) | p.b;
  }
  GlHarness gl;
};

TEST_F(Coordinates, Count2TransformTakesTheOffsetFromTheThirdRow) {
  gl.SetTexture2D(0, 2, 1, {kRed, kGreen});
  std::vector<float> uv;
  for (int i = 0; i < 6; ++i) uv.insert(uv.end(), {0.25f, 0.5f});
  gl.SetAttribute(9, 2, uv);
  gl.state().stage[0][D3DTSS_TEXCOORDINDEX] = 1;  // the second set
  struct Case {
    DWORD flags;
    float m31, m41;
    std::uint32_t texel;
  };
  const Case cases[] = {
      {D3DTTFF_DISABLE, 0.5f, 0.0f, kRed},  // no transform: the matrix is not used
      {D3DTTFF_COUNT2, 0.5f, 0.0f, kGreen}, // (u, v, 1, 0): u + 0.5 = 0.75
      {D3DTTFF_COUNT2, 0.0f, 0.5f, kRed},   // the fourth row meets w = 0
      {D3DTTFF_COUNT2, 1.0f, 0.0f, kRed},   // scrolled a whole width: wraps to the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " _31 " << c.m31 << " _41 " << c.m41);
    gl.state().stage[0][D3DTSS_TEXTURETRANSFORMFLAGS] = c.flags;
    gl.state().texture[0] = Identity();
    gl.state().texture[0].m[2][0] = c.m31;
    gl.state().texture[0].m[3][0] = c.m41;
    ++gl.state().transform_serial;
    glActiveTexture(GL_TEXTURE0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    EXPECT_EQ(Middle(), c.texel);
  }
}

TEST_F(Coordinates, GeneratedCoordinatesPickTheCubeFace) {
  // Direct3D face order +X, -X, +Y, -Y, +Z, -Z.
  const std::array<std::uint32_t, 6> faces = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                              0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
  gl.SetCubeTexture(0, faces);
  gl.state().render[D3DRS_LOCALVIEWER] = 0;  // the eye looks along +z everywhere
  const float r = std::sqrt(0.5f);
  D3DMATRIX turn = Identity();  // a quarter turn about y: (0, 0, -1) becomes (-1, 0, 0)
  turn.m[0][0] = 0.0f;
  turn.m[0][2] = -1.0f;
  turn.m[2][0] = 1.0f;
  turn.m[2][2] = 0.0f;
  struct Case {
    const char* name;
    DWORD index, flags;
    float nx, ny, nz;
    bool turned;
    int face;
  };
  const Case cases[] = {
      {"normal +x", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_DISABLE, 1, 0, 0, false, 0},
      {"normal -y", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_DISABLE, 0, -1, 0, false, 3},
      {"normal -z", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_DISABLE, 0, 0, -1, false, 5},
      {"reflection straight back", 1 | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_DISABLE, 0, 0, -1, false, 5},
      {"reflection to the side", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_DISABLE, r, 0, -r, false, 0},
      {"reflection through count3", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT3, 0, 0, -1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> normals;
    for (int i = 0; i < 6; ++i) normals.insert(normals.end(), {c.nx, c.ny, c.nz});
    gl.SetAttribute(3, 3, normals);
    gl.state().stage[0][D3DTSS_TEXCOORDINDEX] = c.index;
    gl.state().stage[0][D3DTSS_TEXTURETRANSFORMFLAGS] = c.flags;
    gl.state().texture[0] = c.turned ? turn : Identity();
    ++gl.state().transform_serial;
    EXPECT_EQ(Middle(), faces[static_cast<std::size_t>(c.face)]);
  }
}

TEST_F(Coordinates, VolumeTextureTakesThreeCoordinates) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_3D, texture);
  const std::uint32_t slices[2] = {kRed, kGreen};
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, slices);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.inputs().textures[0] = TextureKind::kVolume;
  for (float w : {0.25f, 0.75f}) {
    std::vector<float> uvw;
    for (int i = 0; i < 6; ++i) uvw.insert(uvw.end(), {0.5f, 0.5f, w});
    gl.SetAttribute(8, 3, uvw);
    EXPECT_EQ(Middle(), w < 0.5f ? kRed : kGreen) << w;
  }
  glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace pgpu::testing
