// The constant table of a compiled vertex program: what the source declares and the code
// uses, in the registers the allocation gives, with the source's initial values.
#include <gtest/gtest.h>

#include <string>

#include "platform/gpukit/shader_compiler.h"

namespace {

using namespace pgpukit;

std::string Fixture(const char* name) { return std::string(PELM_SHADER_FIXTURES) + "/" + name; }

class SkinnedTable : public testing::Test {
 protected:
  void SetUp() override {
    std::string messages;
    shader_ = CompileShaderFromFile(Fixture("transform.hlsl").c_str(), "Skinned", "vs_3_0",
                                    &messages);
    ASSERT_TRUE(shader_) << messages;
  }
  const ConstantTable& table() const { return shader_->constants(); }
  std::unique_ptr<CompiledShader> shader_;
};

TEST_F(SkinnedTable, NamesRegistersAndShapes) {
  // register(c20) first, then what the code uses in declaration order; WorldViewProj unused.
  struct Row {
    const char* name;
    D3DXPARAMETER_CLASS cls;
    int rows, columns, elements, reg, count;
  };
  const Row rows[] = {
      {"Bones", D3DXPC_MATRIX_COLUMNS, 4, 4, 3, 0, 12},
      {"Bones[2]", D3DXPC_MATRIX_COLUMNS, 4, 4, 0, 8, 4},
      {"Colour", D3DXPC_VECTOR, 1, 4, 0, 12, 1},
      {"Lamp", D3DXPC_STRUCT, 1, 1, 0, 13, 2},
      {"Lamp.position", D3DXPC_VECTOR, 1, 4, 0, 13, 1},
      {"Lamp.range", D3DXPC_SCALAR, 1, 1, 0, 14, 1},
      {"Weights", D3DXPC_SCALAR, 1, 1, 4, 15, 4},
      {"Weights[3]", D3DXPC_SCALAR, 1, 1, 0, 18, 1},
      {"Fixed", D3DXPC_VECTOR, 1, 4, 0, 20, 1},
      {"$bias", D3DXPC_VECTOR, 1, 4, 0, 19, 1},  // the lowest free register
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ConstantDesc* d = table().GetConstantDesc(table().GetConstantByName(nullptr, r.name));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type.cls, r.cls);
    EXPECT_EQ(d->type.rows, r.rows);
    EXPECT_EQ(d->type.columns, r.columns);
    EXPECT_EQ(d->type.elements, r.elements);
    EXPECT_EQ(d->register_set, D3DXRS_FLOAT4);
    EXPECT_EQ(d->register_index, r.reg);
    EXPECT_EQ(d->register_count, r.count);
  }
  for (const char* absent : {"WorldViewProj", "Bones[3]", "Lamp.colour", "Colour.x", "Weights[", ""})
    EXPECT_EQ(table().GetConstantByName(nullptr, absent), nullptr) << absent;
}

TEST_F(SkinnedTable, DefaultsAndSettersFillTheRegisterImage) {
  float c[256][4] = {};
  RegisterFile file{c, 256};
  table().SetDefaults(file);
  EXPECT_EQ(c[12][1], 1.0f);  // Colour = {0, 1, 0, 1}
  EXPECT_EQ(c[15][0], 0.5f);  // Weights, one register each
  EXPECT_EQ(c[17][0], 0.125f);
  EXPECT_EQ(c[20][2], 3.0f);  // Fixed = float4(1, 2, 3, 4)

  // Bones[1] = a matrix M: column_major, so register 4 + j holds column j of M.
  pgpu::D3DMATRIX m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = static_cast<float>(10 * i + j);
  table().SetMatrix(file, table().GetConstantByName(nullptr, "Bones[1]"), m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(c[4 + j][i], m.m[i][j]);

  // A float takes only x of a vector; a struct member is reached by its path.
  const float v[4] = {7, 8, 9, 10};
  table().SetVector(file, table().GetConstantByName(nullptr, "Lamp.range"), v);
  EXPECT_EQ(c[14][0], 7.0f);
  EXPECT_EQ(c[14][1], 0.0f);
  const int ints[2] = {3, -2};
  table().SetIntArray(file, table().GetConstantByName(nullptr, "Weights"), ints, 2);
  EXPECT_EQ(c[15][0], 3.0f);
  EXPECT_EQ(c[16][0], -2.0f);
  EXPECT_EQ(c[17][0], 0.125f);
}

TEST(SamplerRegisters, GivenAndAllocated) {
  std::string messages;
  auto shader = CompileShaderFromFile(Fixture("texture.hlsl").c_str(), "CubeX", "ps_2_0", &messages);
  ASSERT_TRUE(shader) << messages;
  const ConstantTable& t = shader->constants();
  const ConstantDesc* env = t.GetConstantDesc(t.GetConstantByName(nullptr, "Env"));
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->register_set, D3DXRS_SAMPLER);
  EXPECT_EQ(env->type.type, D3DXPT_SAMPLERCUBE);
  EXPECT_EQ(env->register_index, 0);
  EXPECT_EQ(t.GetConstantByName(nullptr, "Base"), nullptr) << "unused here";
}

}  // namespace

// Int and bool constants take float registers as the code reads them: one no function reads
// takes none, the others follow in declaration order, struct members one register each.
TEST(IntAndBoolConstants, RegistersAsTheCodeReadsThem) {
  const char* text =
      "int Unused = 4;\n"
      "bool On = true;\n"
      "int Count = 3;\n"
      "struct Inner { bool flag; float2 v; };\n"
      "struct Outer { float4 c; int n; Inner inner; };\n"
      "Outer Block;\n"
      "float4 PS() : COLOR { return On ? Block.c * Count * Block.n : Block.inner.v.xyxy; }\n";
  PreparedSource source;
  std::string messages;
  ASSERT_TRUE(PrepareSourceText(text, "ints.hlsl", &source, &messages)) << messages;
  auto shader = CompileShader(source, "PS", "ps_2_0", &messages);
  ASSERT_TRUE(shader) << messages;
  const ConstantTable& t = shader->constants();
  EXPECT_EQ(t.GetConstantByName(nullptr, "Unused"), nullptr);
  struct Row {
    const char* name;
    D3DXPARAMETER_TYPE type;
    int reg, count;
  };
  const Row rows[] = {{"On", D3DXPT_BOOL, 0, 1},          {"Count", D3DXPT_INT, 1, 1},
                      {"Block", D3DXPT_VOID, 2, 4},       {"Block.c", D3DXPT_FLOAT, 2, 1},
                      {"Block.n", D3DXPT_INT, 3, 1},      {"Block.inner", D3DXPT_VOID, 4, 2},
                      {"Block.inner.flag", D3DXPT_BOOL, 4, 1}, {"Block.inner.v", D3DXPT_FLOAT, 5, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ConstantDesc* d = t.GetConstantDesc(t.GetConstantByName(nullptr, r.name));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type.type, r.type);
    EXPECT_EQ(d->register_set, D3DXRS_FLOAT4);
    EXPECT_EQ(d->register_index, r.reg);
    EXPECT_EQ(d->register_count, r.count);
  }
  // Setters convert into the member's type: an int rounds, a bool is 0 or 1.
  float c[224][4] = {};
  RegisterFile file{c, 224};
  t.SetFloat(file, t.GetConstantByName(nullptr, "Block.n"), 2.6f);
  t.SetInt(file, t.GetConstantByName(nullptr, "Block.inner.flag"), 7);
  EXPECT_EQ(c[3][0], 3.0f);
  EXPECT_EQ(c[4][0], 1.0f);
}
