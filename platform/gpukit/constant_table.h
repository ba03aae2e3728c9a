// The constants of a compiled shader, as reflection and the source's own initial values give
// them (the ID3DXConstantTable of D3DX 9): look-up by name ("name", "array[3]", "s.member"),
// descriptions with register indices, and the setters that write values into a register
// image, converting as Direct3D 9 does. Every numeric constant lives in float registers
// c0..: int and bool constants hold their values as floats (1.0 / 0.0 for bools), which is
// how shader model 1-3 code sees them. A sampler's register is its texture unit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/types.h"
#include "platform/gpukit/constant_types.h"

namespace pgpukit {

using pgpu::HRESULT;

// A register image: the device's SetVertexShaderConstantF / SetPixelShaderConstantF
// registers (pgpu::DeviceState::vertex_constants or pixel_constants).
struct RegisterFile {
  float (*registers)[4] = nullptr;
  int count = 0;
};

struct ConstantDesc {
  std::string name;
  D3DXREGISTER_SET register_set = D3DXRS_FLOAT4;
  int register_index = 0;
  int register_count = 0;
  TypeDesc type;  // class, base type, rows, columns, elements, members
  std::vector<float> default_value;  // flattened; empty when the source gives none
};

class ConstantTable;

// One constant, array element or struct member; handles stay valid as long as their table.
class ConstantEntry {
 public:
  const ConstantDesc& desc() const { return desc_; }

 private:
  friend class ConstantTable;
  friend class ConstantTableBuilder;
  ConstantDesc desc_;
  int component_ = 0;          // first component used in the first register
  int element_registers_ = 0;  // registers of one array element
  std::vector<std::unique_ptr<ConstantEntry>> elements_;
  std::vector<std::unique_ptr<ConstantEntry>> members_;
};
using ConstantHandle = const ConstantEntry*;

class ConstantTable {
 public:
  ConstantTable() = default;
  ConstantTable(ConstantTable&&) = default;
  ConstantTable& operator=(ConstantTable&&) = default;

  // parent null: the top-level constants. Names may carry "[i]" and ".member" parts.
  ConstantHandle GetConstantByName(ConstantHandle parent, std::string_view name) const;
  ConstantHandle GetConstant(ConstantHandle parent, int index) const;
  ConstantHandle GetConstantElement(ConstantHandle handle, int index) const;
  const ConstantDesc* GetConstantDesc(ConstantHandle handle) const;
  int GetSamplerIndex(ConstantHandle handle) const;  // -1 for a non-sampler
  int constant_count() const { return static_cast<int>(constants_.size()); }
  // Float registers c0 .. float_registers()-1 cover every numeric constant.
  int float_registers() const { return float_registers_; }

  // Writes the source's initial value of every constant that has one.
  HRESULT SetDefaults(RegisterFile file) const;

  HRESULT SetFloat(RegisterFile file, ConstantHandle h, float value) const;
  HRESULT SetInt(RegisterFile file, ConstantHandle h, int value) const;
  HRESULT SetBool(RegisterFile file, ConstantHandle h, int value) const;  // BOOL
  HRESULT SetVector(RegisterFile file, ConstantHandle h, const float value[4]) const;
  HRESULT SetMatrix(RegisterFile file, ConstantHandle h, const pgpu::D3DMATRIX& m) const;
  HRESULT SetMatrixTranspose(RegisterFile file, ConstantHandle h, const pgpu::D3DMATRIX& m) const;
  HRESULT SetFloatArray(RegisterFile file, ConstantHandle h, const float* values, int count) const;
  HRESULT SetIntArray(RegisterFile file, ConstantHandle h, const int* values, int count) const;
  HRESULT SetBoolArray(RegisterFile file, ConstantHandle h, const int* values, int count) const;
  HRESULT SetVectorArray(RegisterFile file, ConstantHandle h, const float (*values)[4],
                         int count) const;
  HRESULT SetMatrixArray(RegisterFile file, ConstantHandle h, const pgpu::D3DMATRIX* m,
                         int count) const;
  HRESULT SetMatrixTransposeArray(RegisterFile file, ConstantHandle h,
                                  const pgpu::D3DMATRIX* m, int count) const;

 private:
  friend class ConstantTableBuilder;
  static int Write(const ConstantEntry& e, const float* values, int count, RegisterFile file);
  static HRESULT WriteMatrix(const ConstantEntry& e, const pgpu::D3DMATRIX& m, bool transpose,
                             RegisterFile file);
  std::vector<std::unique_ptr<ConstantEntry>> constants_;
  int float_registers_ = 0;
};

// Builds a table from the compiler's layout (used by the shader compiler).
class ConstantTableBuilder {
 public:
  // A numeric constant at `register_index`, taking `register_count` registers. Elements and
  // struct members (nested ones too) follow TypeDesc::Registers.
  void AddNumeric(std::string name, const TypeDesc& type, int register_index, int register_count,
                  std::vector<float> default_value);
  void AddSampler(std::string name, const TypeDesc& type, int unit);
  ConstantTable Build();

 private:
  static void Fill(ConstantEntry* e, std::string name, const TypeDesc& type, int register_index, int register_count);
  ConstantTable table_;
};

}  // namespace pgpukit
