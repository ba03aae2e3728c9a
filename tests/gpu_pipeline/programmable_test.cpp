// Programmable halves written to the program conventions, mixed with generated halves.
#include <gtest/gtest.h>

#include <string>

#include "gl_harness.h"

namespace pgpu::testing {
namespace {

// Positions through the matrix in c0..c3 (rows dotted with the position); colour c4.
constexpr const char* kVertexProgram = R"(#version 330 core
layout(std140) uniform PelmVertexConstants { vec4 c[256]; };
uniform vec2 pelm_PixelOffset;
layout(location = 0) in vec3 position;
out vec4 pelm_COLOR0;
void main() {
  vec4 p = vec4(position, 1.0);
  gl_Position = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));
  pelm_COLOR0 = c[4];
  gl_Position.xy += pelm_PixelOffset * gl_Position.w;
}
)";

// Reads the diffuse colour, stage 1's coordinates and constant c3.
constexpr const char* kPixelProgram = R"(#version 330 core
layout(std140) uniform PelmPixelConstants { vec4 c[224]; };
in vec4 pelm_COLOR0;
in vec4 pelm_TEXCOORD1;
layout(location = 0) out vec4 result;
void main() {
  result = vec4(pelm_COLOR0.r, pelm_TEXCOORD1.x, c[3].z, c[3].w);
}
)";

// Reads a varying the vertex program above never writes.
constexpr const char* kUnfedPixelProgram = R"(#version 330 core
in vec4 pelm_TEXCOORD3;
in vec4 pelm_COLOR0;
out vec4 colour;
void main() { colour = vec4(pelm_TEXCOORD3.w, pelm_TEXCOORD3.x, pelm_COLOR0.b, 1.0); }
)";

class Programmable : public ::testing::Test {
 protected:
  void SetUp() override {
    gl.SetScreenQuad();
    gl.state().render[D3DRS_LIGHTING] = 0;
  }
  Program* Make(ProgramStage stage, const char* glsl) {
    std::string log;
    Program* p = gl.pipeline().CreateProgram(stage, glsl, &log);
    EXPECT_NE(p, nullptr) << log;
    return p;
  }
  void SetVertexMatrix(float scale) {
    float (*c)[4] = gl.state().vertex_constants;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) c[r][k] = r == k ? (r < 2 ? scale : 1.0f) : 0.0f;
    c[4][0] = 0.25f, c[4][1] = 0.5f, c[4][2] = 0.75f, c[4][3] = 1.0f;
    ++gl.state().vertex_constant_serial;
  }
  GlHarness gl;
};

TEST_F(Programmable, PixelProgramUnderGeneratedVertices) {
  Program* pixel = Make(ProgramStage::kPixel, kPixelProgram);
  ASSERT_NE(pixel, nullptr);
  gl.SetColors(6, std::vector<std::uint32_t>(6, 0xFF800000u));
  std::vector<float> uv;
  for (int i = 0; i < 6; ++i) uv.insert(uv.end(), {0.25f, 0.0f});
  gl.SetAttribute(9, 2, uv);
  gl.state().pixel_constants[3][2] = 0.5f;
  gl.state().pixel_constants[3][3] = 0.2f;
  ++gl.state().pixel_constant_serial;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6, nullptr, pixel);
  Rgba p = gl.Pixel(32, 32);
  EXPECT_NEAR(p.r, 0x80, 1);
  EXPECT_NEAR(p.g, Channel(0.25), 1);
  EXPECT_NEAR(p.b, Channel(0.5), 1);
  // The alpha test runs after the program: alpha 0.2 is 51.
  gl.state().render[D3DRS_ALPHATESTENABLE] = 1;
  gl.state().render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
  for (int ref : {50, 51}) {
    gl.state().render[D3DRS_ALPHAREF] = static_cast<DWORD>(ref);
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6, nullptr, pixel);
    EXPECT_EQ(gl.Pixel(32, 32).a, ref < 51 ? 51 : 0) << "ref " << ref;
  }
  gl.pipeline().DestroyProgram(pixel);
}

TEST_F(Programmable, PretransformedSetsReachThePixelProgramByNumber) {
  // As a post effect draws: every stage's coordinate index left at 0, yet TEXCOORD1 is set 1.
  Program* pixel = Make(ProgramStage::kPixel, kPixelProgram);
  ASSERT_NE(pixel, nullptr);
  gl.inputs().pretransformed = true;
  const float w = kTargetSize, z = 0.5f;
  gl.SetAttribute(0, 4, {0, 0, z, 1, w, 0, z, 1, 0, w, z, 1, 0, w, z, 1, w, 0, z, 1, w, w, z, 1});
  std::vector<float> set0, set1;
  for (int i = 0; i < 6; ++i) {
    set0.insert(set0.end(), {0.25f, 0.0f});
    set1.insert(set1.end(), {0.75f, 0.0f});
  }
  gl.SetAttribute(8, 2, set0);
  gl.SetAttribute(9, 2, set1);
  for (int n = 0; n < 8; ++n) gl.state().stage[n][D3DTSS_TEXCOORDINDEX] = 0;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6, nullptr, pixel);
  EXPECT_NEAR(gl.Pixel(32, 32).g, Channel(0.75), 1);
  EXPECT_EQ(gl.CountCovered(0, 0), kTargetSize);
  gl.pipeline().DestroyProgram(pixel);
}

TEST_F(Programmable, VertexProgramFeedsTheGeneratedStages) {
  Program* vertex = Make(ProgramStage::kVertex, kVertexProgram);
  ASSERT_NE(vertex, nullptr);
  SetVertexMatrix(0.5f);  // the quad shrinks to pixels 16..47
  // Specular and fog read varyings the program does not write: they still link, as no
  // specular and no fog.
  gl.state().render[D3DRS_SPECULARENABLE] = 1;
  gl.state().render[D3DRS_FOGENABLE] = 1;
  gl.state().render[D3DRS_FOGCOLOR] = 0xFFFFFFFFu;
  gl.inputs().textures[0] = TextureKind::kNone;  // stage 0 MODULATE(TEXTURE, CURRENT) passes
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6, vertex, nullptr);
  Rgba p = gl.Pixel(32, 32);
  EXPECT_NEAR(p.r, Channel(0.25), 1);
  EXPECT_NEAR(p.g, Channel(0.5), 1);
  EXPECT_NEAR(p.b, Channel(0.75), 1);
  EXPECT_EQ(gl.CountCovered(32), 32);
  EXPECT_TRUE(gl.Pixel(16, 16).r != 0);
  EXPECT_FALSE(gl.Pixel(15, 16).r != 0);
  EXPECT_FALSE(gl.Pixel(48, 16).r != 0);
  // Clip planes under a vertex program are clip-space planes: keep x >= 0.
  gl.state().clip_plane[0][0] = 1.0f;
  gl.state().render[D3DRS_CLIPPLANEENABLE] = 1;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6, vertex, nullptr);
  EXPECT_EQ(gl.CountCovered(32), 16);
  EXPECT_TRUE(gl.Pixel(32, 32).r != 0);
  gl.pipeline().DestroyProgram(vertex);
}

TEST_F(Programmable, TwoProgramsLinkWhenThePixelHalfReadsUnwrittenVaryings) {
  Program* vertex = Make(ProgramStage::kVertex, kVertexProgram);
  Program* pixel = Make(ProgramStage::kPixel, kUnfedPixelProgram);
  ASSERT_TRUE(vertex && pixel);
  SetVertexMatrix(1.0f);
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6, vertex, pixel);
  Rgba p = gl.Pixel(32, 32);
  EXPECT_EQ(p.r, 255);  // TEXCOORD3 unwritten reads (0, 0, 0, 1)
  EXPECT_EQ(p.g, 0);
  EXPECT_NEAR(p.b, Channel(0.75), 1);
  gl.pipeline().DestroyProgram(pixel);
  gl.pipeline().DestroyProgram(vertex);
}

TEST_F(Programmable, CompileErrorsComeBackInTheLog) {
  std::string log;
  EXPECT_EQ(gl.pipeline().CreateProgram(ProgramStage::kPixel, "#version 330 core\nvoid main() { x = 1; }\n", &log),
            nullptr);
  EXPECT_NE(log.find("x"), std::string::npos) << log;
}

TEST_F(Programmable, CombinationsAreLinkedOnceAndReused) {
  auto current = [] {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
  };
  gl.state().stage[0][D3DTSS_COLORARG1] = D3DTA_TFACTOR;
  gl.Draw(GL_TRIANGLES, 6);
  GLint first = current();
  gl.Draw(GL_TRIANGLES, 6);
  EXPECT_EQ(current(), first);
  gl.state().stage[0][D3DTSS_COLOROP] = D3DTOP_ADD;
  gl.Draw(GL_TRIANGLES, 6);
  GLint second = current();
  EXPECT_NE(second, first);
  gl.state().stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
  gl.Draw(GL_TRIANGLES, 6);
  EXPECT_EQ(current(), first);
  // A program of the device's own in between: after InvalidateGlState the next draw restores.
  glUseProgram(0);
  gl.pipeline().InvalidateGlState();
  gl.Draw(GL_TRIANGLES, 6);
  EXPECT_EQ(current(), first);
  // A destroyed program's combinations go; a new program links afresh.
  Program* pixel = Make(ProgramStage::kPixel, kPixelProgram);
  gl.Draw(GL_TRIANGLES, 6, nullptr, pixel);
  gl.pipeline().DestroyProgram(pixel);
  pixel = Make(ProgramStage::kPixel, kPixelProgram);
  gl.Draw(GL_TRIANGLES, 6, nullptr, pixel);
  EXPECT_NE(current(), 0);
  gl.pipeline().DestroyProgram(pixel);
}

}  // namespace
}  // namespace pgpu::testing
