// HLSL files compiled to GLSL, linked by the real GL and drawn: the pixels must be those the
// shader computes with the constants set through the constant table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gl_harness.h"
#include "platform/gpu/state.h"
#include "platform/gpukit/shader_compiler.h"

namespace {

using pgpukit::CompiledShader;
using pgpukit::CompileShaderFromFile;
using pgpukit::RegisterFile;
using pelmtest::TestVertex;

std::string Fixture(const char* name) { return std::string(PELM_SHADER_FIXTURES) + "/" + name; }

std::unique_ptr<CompiledShader> Compile(const char* file, const char* entry, const char* profile) {
  std::string messages;
  auto shader = CompileShaderFromFile(Fixture(file).c_str(), entry, profile, &messages);
  EXPECT_TRUE(shader) << messages;
  return shader;
}

// Two triangles covering the target, uv (0, 0) at the top left.
std::vector<TestVertex> FullScreen(const float color[4]) {
  const float c[4] = {color[0], color[1], color[2], color[3]};
  auto v = [&](float x, float y, float u, float w) {
    return TestVertex{{x, y, 0.5f, 1.0f}, {c[0], c[1], c[2], c[3]}, {u, w}};
  };
  return {v(-1, 1, 0, 0), v(1, 1, 1, 0), v(-1, -1, 0, 1),
          v(1, 1, 1, 0),  v(1, -1, 1, 1), v(-1, -1, 0, 1)};
}

class ShaderRender : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    harness_ = pelmtest::GlHarness::Shared(&error);
    ASSERT_TRUE(harness_) << error;
  }
  RegisterFile Vertex() { return {vc_, 256}; }
  RegisterFile Pixel() { return {pc_, 224}; }
  // Links the two programs, uploads the registers, draws and returns the centre pixel.
  void Draw(const CompiledShader& vs, const CompiledShader& ps, const std::vector<TestVertex>& t) {
    std::string log;
    const unsigned program = gl().Link(vs.glsl(), ps.glsl(), &log);
    ASSERT_NE(program, 0u) << log << "\n" << vs.glsl() << "\n" << ps.glsl();
    gl().SetConstants(vc_, pc_);
    gl().Clear(0, 0, 0, 0);
    gl().Draw(program, t);
  }

  pelmtest::GlHarness* harness_ = nullptr;
  pelmtest::GlHarness& gl() { return *harness_; }
  float vc_[256][4] = {};
  float pc_[224][4] = {};
};

constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 0.5f};

TEST_F(ShaderRender, ConstantColourFromDefaultsAndSetters) {
  auto vs = Compile("colour.hlsl", "PassThrough", "vs_1_1");
  auto flat = Compile("colour.hlsl", "Flat", "ps_2_0");
  auto choice = Compile("colour.hlsl", "Switch", "ps_3_0");
  ASSERT_TRUE(vs && flat && choice);
  struct Case {
    const char* what;
    const CompiledShader* ps;
    void (*set)(const pgpukit::ConstantTable&, RegisterFile);
    std::uint32_t expected;  // 0xRRGGBBAA
  };
  const Case cases[] = {
      {"defaults", flat.get(), [](const pgpukit::ConstantTable&, RegisterFile) {}, 0xFF8040FF},
      {"SetVector", flat.get(),
       [](const pgpukit::ConstantTable& t, RegisterFile f) {
         const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
         t.SetVector(f, t.GetConstantByName(nullptr, "Tint"), v);
       },
       0x0000FFFF},
      {"bool off, int from a float (2.6 rounds to 3)", choice.get(),
       [](const pgpukit::ConstantTable& t, RegisterFile f) {
         t.SetBool(f, t.GetConstantByName(nullptr, "UseTint"), 0);
         t.SetFloat(f, t.GetConstantByName(nullptr, "Steps"), 2.6f);
       },
       0x00BF00FF},
      {"bool from any non-zero value", choice.get(),
       [](const pgpukit::ConstantTable& t, RegisterFile f) {
         t.SetBool(f, t.GetConstantByName(nullptr, "UseTint"), 256);
       },
       0xFF8040FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.ps->constants().SetDefaults(Pixel());
    c.set(c.ps->constants(), Pixel());
    Draw(*vs, *c.ps, FullScreen(kGrey));
    EXPECT_EQ(gl().Pixel(16, 16), c.expected);
  }
}

TEST_F(ShaderRender, StageValuesMatchBySemanticWithDefaults) {
  auto pass = Compile("colour.hlsl", "PassThrough", "vs_2_0");
  auto only_position = Compile("colour.hlsl", "OnlyPosition", "vs_2_0");
  auto transform = Compile("transform.hlsl", "Transform", "vs_3_0");
  auto show_colour = Compile("colour.hlsl", "ShowColour", "ps_2_0");
  auto show_texcoord1 = Compile("colour.hlsl", "ShowTexcoord1", "ps_2_0");
  ASSERT_TRUE(pass && only_position && transform && show_colour && show_texcoord1);
  using pgpu::AttributeLocation;
  EXPECT_EQ(pass->attribute_mask(), 1u << AttributeLocation(pgpu::D3DDECLUSAGE_POSITION, 0) |
                                        1u << AttributeLocation(pgpu::D3DDECLUSAGE_COLOR, 0) |
                                        1u << AttributeLocation(pgpu::D3DDECLUSAGE_TEXCOORD, 0));
  const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  Draw(*pass, *show_colour, FullScreen(blue));
  EXPECT_EQ(gl().Pixel(5, 5), 0x0000FFFFu) << "COLOR0 passed through";
  Draw(*only_position, *show_colour, FullScreen(blue));
  EXPECT_EQ(gl().Pixel(5, 5), 0xFFFFFFFFu) << "COLOR0 not written is white";
  Draw(*pass, *show_texcoord1, FullScreen(blue));
  EXPECT_EQ(gl().Pixel(5, 5), 0x000000FFu) << "TEXCOORD1 not written is (0, 0, 0, 1)";
  // float2 (0.25, 0.75) widened to (0.25, 0.75, 0, 1); identity transform.
  pgpu::D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const auto& t = transform->constants();
  t.SetMatrix(Vertex(), t.GetConstantByName(nullptr, "WorldViewProj"), identity);
  Draw(*transform, *show_texcoord1, FullScreen(blue));
  EXPECT_EQ(gl().Pixel(5, 5), 0x40BF00FFu);
  auto show_vpos = Compile("colour.hlsl", "ShowVpos", "ps_3_0");
  ASSERT_TRUE(show_vpos);
  Draw(*pass, *show_vpos, FullScreen(blue));
  EXPECT_EQ(gl().Pixel(10, 20), 0x285000FFu) << "VPOS (10, 20) / 64";
}

TEST_F(ShaderRender, TextureLookupsReadTheSamplerRegistersUnit) {
  auto vs = Compile("colour.hlsl", "PassThrough", "vs_2_0");
  auto lookup = Compile("texture.hlsl", "Lookup", "ps_2_0");
  auto projected = Compile("texture.hlsl", "Projected", "ps_2_0");
  auto cube = Compile("texture.hlsl", "CubeX", "ps_2_0");
  ASSERT_TRUE(vs && lookup && projected && cube);
  const auto& table = lookup->constants();
  ASSERT_EQ(table.GetSamplerIndex(table.GetConstantByName(nullptr, "Base")), 2);
  // 2x2 texels, row 0 first, as bytes R, G, B, A in memory.
  const std::uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  gl().SetTexture2D(2, 2, 2, texels);
  const std::uint32_t quadrant[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
  for (const CompiledShader* ps : {lookup.get(), projected.get()}) {
    Draw(*vs, *ps, FullScreen(kGrey));
    EXPECT_EQ(gl().Pixel(8, 8), quadrant[0]);
    EXPECT_EQ(gl().Pixel(24, 8), quadrant[1]);
    EXPECT_EQ(gl().Pixel(8, 24), quadrant[2]);
    EXPECT_EQ(gl().Pixel(24, 24), quadrant[3]);
  }
  const int env = cube->constants().GetSamplerIndex(cube->constants().GetConstantByName(nullptr, "Env"));
  ASSERT_GE(env, 0);
  const std::uint32_t faces[6] = {0xFF00FFFFu, 0xFF000001u, 0xFF000002u,
                                  0xFF000003u, 0xFF000004u, 0xFF000005u};
  gl().SetCubeTexture(env, faces);
  Draw(*vs, *cube, FullScreen(kGrey));
  EXPECT_EQ(gl().Pixel(16, 16), 0xFFFF00FFu) << "+X face";
}

// A transform set with SetMatrix puts the vertex where the row vector times the matrix says,
// whatever the constant's packing and shape.
TEST_F(ShaderRender, SetMatrixMakesMulOfRowVectorAndMatrix) {
  auto ps = Compile("colour.hlsl", "ShowColour", "ps_2_0");
  ASSERT_TRUE(ps);
  // Scale, rotate about z by 30 degrees, translate, with a w that grows with y.
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  const pgpu::D3DMATRIX perspective{{{0.5f * c, 0.5f * s, 0, 0.0f},
                                     {-0.5f * s, 0.5f * c, 0, 0.25f},
                                     {0, 0, 1, 0},
                                     {-0.5f, 0.4f, 0, 1.0f}}};
  // The same without the w column, for a float4x3 (x, y, z and w = 1).
  const pgpu::D3DMATRIX affine{{{0.5f * c, 0.5f * s, 0, 0},
                                {-0.5f * s, 0.5f * c, 0, 0},
                                {0, 0, 1, 0},
                                {-0.5f, 0.4f, 0, 1.0f}}};
  struct Case {
    const char* entry;
    const char* constant;
    const pgpu::D3DMATRIX* m;
    bool transposed_setter;
  };
  const Case cases[] = {
      {"Transform", "WorldViewProj", &perspective, false},
      {"Transform", "WorldViewProj", &perspective, true},
      {"TransformRows", "WorldViewProjRows", &perspective, false},
      {"TransformSkin", "Skin[1]", &affine, false},
  };
  const float p[4] = {0.4f, 0.3f, 0.5f, 1.0f};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.entry) + (k.transposed_setter ? " through SetMatrixTranspose" : ""));
    auto vs = Compile("transform.hlsl", k.entry, "vs_2_0");
    ASSERT_TRUE(vs);
    const pgpu::D3DMATRIX& m = *k.m;
    const auto& t = vs->constants();
    t.SetDefaults(Vertex());
    if (k.transposed_setter) {
      pgpu::D3DMATRIX mt;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) mt.m[i][j] = m.m[j][i];
      t.SetMatrixTranspose(Vertex(), t.GetConstantByName(nullptr, k.constant), mt);
    } else {
      t.SetMatrix(Vertex(), t.GetConstantByName(nullptr, k.constant), m);
    }
    auto project = [&](bool transposed, float* x, float* y) {
      float clip[4];
      for (int j = 0; j < 4; ++j) {
        clip[j] = 0;
        for (int i = 0; i < 4; ++i) clip[j] += p[i] * (transposed ? m.m[j][i] : m.m[i][j]);
      }
      if (k.m == &affine) clip[3] = 1;
      *x = (clip[0] / clip[3] + 1) * 0.5f * 32;
      *y = (1 - clip[1] / clip[3]) * 0.5f * 32;
    };
    float x, y, wrong_x, wrong_y;
    project(false, &x, &y);
    project(true, &wrong_x, &wrong_y);
    ASSERT_GT(std::hypot(x - wrong_x, y - wrong_y), 6.0f);
    const float d = 0.2f;
    const std::vector<TestVertex> tri = {{{p[0] - d, p[1] - d, p[2], 1}, {}, {}},
                                         {{p[0] + d, p[1] - d, p[2], 1}, {}, {}},
                                         {{p[0], p[1] + 2 * d, p[2], 1}, {}, {}}};
    Draw(*vs, *ps, tri);
    EXPECT_EQ(gl().Pixel(static_cast<int>(x), static_cast<int>(y)), 0x00FF00FFu)
        << "at " << x << ", " << y;
    EXPECT_EQ(gl().Pixel(static_cast<int>(wrong_x), static_cast<int>(wrong_y)), 0u)
        << "where the transpose would put it";
  }
}

TEST_F(ShaderRender, IncludedGlobalsAndMacroSizedArraysKeepTheirDefaults) {
  auto vs = Compile("colour.hlsl", "PassThrough", "vs_2_0");
  auto ps = Compile("included.hlsl", "Picked", "ps_2_0");
  ASSERT_TRUE(vs && ps);
  const auto& t = ps->constants();
  ASSERT_EQ(t.GetConstantDesc(t.GetConstantByName(nullptr, "Tints"))->type.elements, 3);
  t.SetDefaults(Pixel());
  Draw(*vs, *ps, FullScreen(kGrey));
  EXPECT_EQ(gl().Pixel(16, 16), 0x0000FFFFu);
  t.SetInt(Pixel(), t.GetConstantByName(nullptr, "Pick"), 1);
  Draw(*vs, *ps, FullScreen(kGrey));
  EXPECT_EQ(gl().Pixel(16, 16), 0x00FF00FFu);
}

// A pixel shader taking the vertex shader's output structure, POSITION member and all, as
// Direct3D 9 shaders did up to model 2; model 3 reads the position through VPOS only.
TEST_F(ShaderRender, PixelShadersTakeTheVertexOutputStructureBeforeModel3) {
  auto vs = Compile("d3d9_idioms.hlsl", "VS", "vs_2_0");
  auto ps11 = Compile("d3d9_idioms.hlsl", "PS", "ps_1_1");
  auto ps20 = Compile("d3d9_idioms.hlsl", "PS", "ps_2_0");
  auto out_param = Compile("d3d9_idioms.hlsl", "PSOut", "ps_2_b");
  auto reads = Compile("d3d9_idioms.hlsl", "PSReadsPosition", "ps_2_0");
  ASSERT_TRUE(vs && ps11 && ps20 && out_param && reads);
  pgpu::D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  vs->constants().SetMatrix(Vertex(), vs->constants().GetConstantByName(nullptr, "WorldViewProj"),
                            identity);
  const float colour[4] = {0.5f, 1.0f, 1.0f, 1.0f};
  for (const CompiledShader* ps : {ps11.get(), ps20.get()}) {
    ps->constants().SetDefaults(Pixel());
    Draw(*vs, *ps, FullScreen(colour));
    EXPECT_EQ(gl().Pixel(16, 16), 0x808040FFu) << "COLOR0 times the half4 default";
  }
  Draw(*vs, *out_param, FullScreen(colour));
  EXPECT_EQ(gl().Pixel(8, 24), 0x40BF00FFu) << "uv near (0.25, 0.75) through an out parameter";

  std::string messages;
  EXPECT_FALSE(CompileShaderFromFile(Fixture("d3d9_idioms.hlsl").c_str(), "PS", "ps_3_0", &messages));
  EXPECT_NE(messages.find("invalid ps_3_0 input semantic 'POSITION0'"), std::string::npos) << messages;
}

// glslang's HLSL front end dereferences null on these; the host must see a failed compile
// naming the file and the entry point's line, and the next compile must work.
TEST(ShaderCompile, FrontEndCrashesAreFailedCompiles) {
  struct Case {
    const char* name;
    const char* text;
    const char* profile;
  };
  const Case cases[] = {
      {"ternary.hlsl", "\nfloat4 Main(float4 d : TEXCOORD0) : COLOR { return d.x ? d : q; }", "ps_2_0"},
      {"abs.hlsl", "\nfloat4 Main(float4 d : TEXCOORD0) : COLOR { return abs(d.x ? d.x : q); }", "ps_2_0"},
      {"mul.hlsl", "float4x4 M;\nfloat4 Main(float1 p : TEXCOORD0) : POSITION { return mul(p, M); }",
       "vs_2_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pgpukit::PreparedSource source;
    std::string messages;
    ASSERT_TRUE(pgpukit::PrepareSourceText(c.text, c.name, &source, &messages)) << messages;
    EXPECT_FALSE(pgpukit::CompileShader(source, "Main", c.profile, &messages));
    EXPECT_NE(messages.find(std::string(c.name) + "(2): error"), std::string::npos) << messages;
    std::string fine;
    EXPECT_TRUE(CompileShaderFromFile(Fixture("colour.hlsl").c_str(), "Flat", "ps_2_0", &fine)) << fine;
  }
}

// A semantic's index is read as written, however many digits it has: an index past every
// register names no varying, and does not wrap round to one.
TEST(ShaderCompile, SemanticIndicesBeyondEveryRegisterNameNoVarying) {
  const char* text =
      "struct Out { float4 p : POSITION; float4 c : COLOR11111111111111111111; };\n"
      "Out Main(float4 p : POSITION) { Out o; o.p = p; o.c = p; return o; }\n";
  pgpukit::PreparedSource source;
  std::string messages;
  ASSERT_TRUE(pgpukit::PrepareSourceText(text, "huge_index.hlsl", &source, &messages)) << messages;
  pgpukit::CompileShader(source, "Main", "vs_2_0", &messages);
  std::string fine;
  EXPECT_TRUE(CompileShaderFromFile(Fixture("colour.hlsl").c_str(), "Flat", "ps_2_0", &fine)) << fine;
}

TEST(ShaderCompile, FailuresCarryTheCompilersMessage) {
  struct Case {
    const char* file;
    const char* entry;
    const char* profile;
    std::vector<std::string> fragments;
  };
  const Case cases[] = {
      {"broken.hlsl", "Broken", "ps_2_0", {"broken.hlsl", ":3:", "Expected"}},
      {"missing.hlsl", "Main", "vs_2_0", {"missing.hlsl", "cannot open"}},
      {"colour.hlsl", "Nowhere", "ps_2_0", {"colour.hlsl", "'Nowhere'"}},
      {"colour.hlsl", "Flat", "ps_9_9", {"unknown profile 'ps_9_9'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string messages;
    EXPECT_FALSE(CompileShaderFromFile(Fixture(c.file).c_str(), c.entry, c.profile, &messages));
    for (const std::string& f : c.fragments) EXPECT_NE(messages.find(f), std::string::npos) << messages;
  }
}

}  // namespace

TEST_F(ShaderRender, MatrixAndArrayInputsTakeConsecutiveSemantics) {
  auto matrix = Compile("d3d9_inputs.hlsl", "MatrixInput", "vs_2_0");
  auto array = Compile("d3d9_inputs.hlsl", "ArrayInput", "vs_3_0");
  auto show = Compile("d3d9_inputs.hlsl", "ShowColour", "ps_2_0");
  ASSERT_TRUE(matrix && array && show);
  using pgpu::AttributeLocation;
  const std::uint32_t rows =
      1u << AttributeLocation(pgpu::D3DDECLUSAGE_TEXCOORD, 0) | 1u << AttributeLocation(pgpu::D3DDECLUSAGE_TEXCOORD, 1);
  EXPECT_EQ(matrix->attribute_mask(), rows | 1u << AttributeLocation(pgpu::D3DDECLUSAGE_POSITION, 0));
  EXPECT_EQ(array->attribute_mask(), matrix->attribute_mask());
  // Row 0 is TEXCOORD0 (u, v, 0, 1) of the draw; row 1 is TEXCOORD1, which the draw leaves
  // at (0, 0, 0, 1). Direct3D's pixel centres: pixel (x, y) sees uv (x, y) / size.
  const int x = 24, y = 12;
  auto byte = [](double c) { return static_cast<std::uint32_t>(std::lround(c * 255)); };
  const double u = double(x) / gl().width(), v = double(y) / gl().height();
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int s = 8; s < 32; s += 8)
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 2) return false;
    return true;
  };
  Draw(*matrix, *show, FullScreen(kGrey));
  const std::uint32_t want_matrix = byte(u / 2) << 24 | byte(v / 2) << 16 | byte(0.5) << 8;
  EXPECT_TRUE(near(gl().Pixel(x, y), want_matrix)) << std::hex << gl().Pixel(x, y) << " " << want_matrix;
  Draw(*array, *show, FullScreen(kGrey));
  const std::uint32_t want_array = byte(v) << 24 | byte(u) << 16 | byte(1) << 8;
  EXPECT_TRUE(near(gl().Pixel(x, y), want_array)) << std::hex << gl().Pixel(x, y) << " " << want_array;
}

TEST_F(ShaderRender, TwoDimensionalArraysCountTheirElementsInOrder) {
  auto vs = Compile("colour.hlsl", "PassThrough", "vs_2_0");
  auto table = Compile("d3d9_inputs.hlsl", "ShowTable", "ps_2_0");
  ASSERT_TRUE(vs && table);
  const auto& t = table->constants();
  const pgpukit::ConstantDesc* whole = t.GetConstantDesc(t.GetConstantByName(nullptr, "Table"));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->type.elements, 6);
  EXPECT_EQ(whole->register_count, 6);
  // Table[i][j] is element i * 2 + j.
  const float a[4] = {0.5f, 0.25f, 0, 1}, b[4] = {0.5f, 0, 1, 1}, other[4] = {1, 1, 1, 1};
  for (int k = 0; k < 6; ++k)
    t.SetVector(Pixel(), t.GetConstantElement(t.GetConstantByName(nullptr, "Table"), k), other);
  t.SetVector(Pixel(), t.GetConstantByName(nullptr, "Table[5]"), a);
  t.SetVector(Pixel(), t.GetConstantByName(nullptr, "Table[1]"), b);
  Draw(*vs, *table, FullScreen(kGrey));
  EXPECT_EQ(gl().Pixel(16, 16), 0xBF4080FFu);  // a + b / 2
}
