#include "platform/gpukit/constant_table.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace pgpukit {
namespace {

using pgpu::D3D_OK;
using pgpu::D3DERR_INVALIDCALL;

// Direct3D's conversions into a constant of the given type.
float Convert(D3DXPARAMETER_TYPE type, float v) {
  if (type == D3DXPT_BOOL) return v != 0.0f ? 1.0f : 0.0f;
  if (type == D3DXPT_INT) return std::round(v);
  return v;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

int ConstantTable::Write(const ConstantEntry& e, const float* v, int n, RegisterFile f) {
  if (n <= 0) return 0;
  if (!e.elements_.empty()) {
    int used = 0;
    for (const auto& element : e.elements_) {
      if (used >= n) break;
      used += Write(*element, v + used, n - used, f);
    }
    return used;
  }
  if (!e.members_.empty()) {
    int used = 0;
    for (const auto& member : e.members_) {
      if (used >= n) break;
      used += Write(*member, v + used, n - used, f);
    }
    return used;
  }
  const TypeDesc& t = e.desc_.type;
  const int total = t.rows * t.columns;
  const int count = n < total ? n : total;
  const int first = e.desc_.register_index;
  const int last = first + e.desc_.register_count;  // exclusive
  for (int k = 0; k < count; ++k) {
    const int i = k / t.columns, j = k % t.columns;
    int reg, comp;
    if (t.cls == D3DXPC_MATRIX_COLUMNS) {
      reg = first + j;
      comp = i;
    } else if (t.cls == D3DXPC_MATRIX_ROWS) {
      reg = first + i;
      comp = j;
    } else {
      reg = first + (e.component_ + k) / 4;
      comp = (e.component_ + k) % 4;
    }
    if (reg < last && reg >= 0 && reg < f.count) f.registers[reg][comp] = Convert(t.type, v[k]);
  }
  return count;
}

HRESULT ConstantTable::WriteMatrix(const ConstantEntry& e, const pgpu::D3DMATRIX& m,
                                   bool transpose, RegisterFile f) {
  const ConstantEntry& target = e.elements_.empty() ? e : *e.elements_[0];
  const TypeDesc& t = target.desc_.type;
  if (t.cls == D3DXPC_STRUCT || t.cls == D3DXPC_OBJECT) return D3DERR_INVALIDCALL;
  float values[16];
  const bool matrix = t.cls == D3DXPC_MATRIX_ROWS || t.cls == D3DXPC_MATRIX_COLUMNS;
  const int rows = matrix ? t.rows : 4, columns = matrix ? t.columns : 4;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      values[i * columns + j] = transpose ? m.m[j][i] : m.m[i][j];
  Write(target, values, rows * columns, f);
  return D3D_OK;
}

ConstantHandle ConstantTable::GetConstantByName(ConstantHandle parent,
                                                std::string_view name) const {
  const std::vector<std::unique_ptr<ConstantEntry>>* scope =
      parent ? &parent->members_ : &constants_;
  std::size_t i = 0;
  ConstantHandle current = nullptr;
  while (i < name.size()) {
    if (name[i] == '[') {
      if (!current) return nullptr;
      const std::size_t close = name.find(']', i);
      if (close == std::string_view::npos || close == i + 1) return nullptr;
      int index = 0;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (name[k] < '0' || name[k] > '9') return nullptr;
        index = index * 10 + (name[k] - '0');
        if (index > 65535) return nullptr;
      }
      if (index >= static_cast<int>(current->elements_.size())) return nullptr;
      current = current->elements_[index].get();
      i = close + 1;
      continue;
    }
    if (name[i] == '.') {
      if (!current) return nullptr;
      scope = &current->members_;
      ++i;
    }
    std::size_t end = i;
    while (end < name.size() && IsNameChar(name[end])) ++end;
    if (end == i) return nullptr;
    const std::string_view part = name.substr(i, end - i);
    ConstantHandle found = nullptr;
    for (const auto& c : *scope)
      if (c->desc_.name == part) found = c.get();
    if (!found) return nullptr;
    current = found;
    i = end;
  }
  return current;
}

ConstantHandle ConstantTable::GetConstant(ConstantHandle parent, int index) const {
  const auto& scope = parent ? parent->members_ : constants_;
  if (index < 0 || index >= static_cast<int>(scope.size())) return nullptr;
  return scope[index].get();
}

ConstantHandle ConstantTable::GetConstantElement(ConstantHandle h, int index) const {
  if (!h || index < 0 || index >= static_cast<int>(h->elements_.size())) return nullptr;
  return h->elements_[index].get();
}

const ConstantDesc* ConstantTable::GetConstantDesc(ConstantHandle h) const {
  return h ? &h->desc_ : nullptr;
}

int ConstantTable::GetSamplerIndex(ConstantHandle h) const {
  if (!h || h->desc_.register_set != D3DXRS_SAMPLER) return -1;
  return h->desc_.register_index;
}

HRESULT ConstantTable::SetDefaults(RegisterFile f) const {
  for (const auto& c : constants_) {
    const std::vector<float>& d = c->desc_.default_value;
    if (!d.empty()) Write(*c, d.data(), static_cast<int>(d.size()), f);
  }
  return D3D_OK;
}

HRESULT ConstantTable::SetFloatArray(RegisterFile f, ConstantHandle h, const float* v,
                                     int n) const {
  if (!h || h->desc_.register_set == D3DXRS_SAMPLER || !v || n < 0) return D3DERR_INVALIDCALL;
  Write(*h, v, n, f);
  return D3D_OK;
}

HRESULT ConstantTable::SetFloat(RegisterFile f, ConstantHandle h, float value) const {
  return SetFloatArray(f, h, &value, 1);
}

HRESULT ConstantTable::SetInt(RegisterFile f, ConstantHandle h, int value) const {
  return SetIntArray(f, h, &value, 1);
}

HRESULT ConstantTable::SetBool(RegisterFile f, ConstantHandle h, int value) const {
  return SetBoolArray(f, h, &value, 1);
}

// Registers c0..c255 hold at most this many scalars: every value fits one stack buffer.
constexpr int kMaxScalars = 256 * 4;

HRESULT ConstantTable::SetIntArray(RegisterFile f, ConstantHandle h, const int* v, int n) const {
  if (!h || !v || n < 0 || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  float values[kMaxScalars];
  const int count = n < kMaxScalars ? n : kMaxScalars;
  for (int k = 0; k < count; ++k) values[k] = static_cast<float>(v[k]);
  Write(*h, values, count, f);
  return D3D_OK;
}

HRESULT ConstantTable::SetBoolArray(RegisterFile f, ConstantHandle h, const int* v, int n) const {
  if (!h || !v || n < 0 || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  float values[kMaxScalars];
  const int count = n < kMaxScalars ? n : kMaxScalars;
  for (int k = 0; k < count; ++k) values[k] = v[k] != 0 ? 1.0f : 0.0f;
  Write(*h, values, count, f);
  return D3D_OK;
}

HRESULT ConstantTable::SetVector(RegisterFile f, ConstantHandle h, const float value[4]) const {
  return SetVectorArray(f, h, reinterpret_cast<const float(*)[4]>(value), 1);
}

// Each vector gives one row of the flattened value: a float3 takes x, y, z, an array of
// vectors one element each, a matrix one row.
HRESULT ConstantTable::SetVectorArray(RegisterFile f, ConstantHandle h, const float (*v)[4],
                                      int n) const {
  if (!h || !v || n < 0 || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  const TypeDesc& t = h->desc_.type;
  if (t.cls == D3DXPC_STRUCT) return D3DERR_INVALIDCALL;
  const int width = t.columns < 4 ? t.columns : 4;
  const int rows = t.TotalScalars() / t.columns;
  const int count = n < rows ? n : rows;
  float values[kMaxScalars];
  for (int r = 0; r < count; ++r)
    for (int k = 0; k < width; ++k) values[r * width + k] = v[r][k];
  Write(*h, values, count * width, f);
  return D3D_OK;
}

HRESULT ConstantTable::SetMatrix(RegisterFile f, ConstantHandle h, const pgpu::D3DMATRIX& m) const {
  if (!h || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  return WriteMatrix(*h, m, false, f);
}

HRESULT ConstantTable::SetMatrixTranspose(RegisterFile f, ConstantHandle h,
                                          const pgpu::D3DMATRIX& m) const {
  if (!h || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  return WriteMatrix(*h, m, true, f);
}

HRESULT ConstantTable::SetMatrixArray(RegisterFile f, ConstantHandle h, const pgpu::D3DMATRIX* m,
                                      int n) const {
  if (!h || !m || n < 0 || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  if (h->elements_.empty()) return n > 0 ? WriteMatrix(*h, m[0], false, f) : D3D_OK;
  const int count = n < static_cast<int>(h->elements_.size()) ? n : static_cast<int>(h->elements_.size());
  for (int k = 0; k < count; ++k) WriteMatrix(*h->elements_[k], m[k], false, f);
  return D3D_OK;
}

HRESULT ConstantTable::SetMatrixTransposeArray(RegisterFile f, ConstantHandle h,
                                               const pgpu::D3DMATRIX* m, int n) const {
  if (!h || !m || n < 0 || h->desc_.register_set == D3DXRS_SAMPLER) return D3DERR_INVALIDCALL;
  if (h->elements_.empty()) return n > 0 ? WriteMatrix(*h, m[0], true, f) : D3D_OK;
  const int count = n < static_cast<int>(h->elements_.size()) ? n : static_cast<int>(h->elements_.size());
  for (int k = 0; k < count; ++k) WriteMatrix(*h->elements_[k], m[k], true, f);
  return D3D_OK;
}

// ---- Building ------------------------------------------------------------------------------

void ConstantTableBuilder::Fill(ConstantEntry* e, std::string name, const TypeDesc& type, int register_index,
                                int register_count) {
  e->desc_.name = std::move(name);
  e->desc_.register_set = D3DXRS_FLOAT4;
  e->desc_.register_index = register_index;
  e->desc_.register_count = register_count;
  e->desc_.type = type;
  e->element_registers_ = type.ElementRegisters();
  if (type.elements > 0) {
    const TypeDesc element = type.Element();
    for (int k = 0; k < type.elements; ++k) {
      auto x = std::make_unique<ConstantEntry>();
      Fill(x.get(), e->desc_.name + "[" + std::to_string(k) + "]", element, register_index + k * e->element_registers_,
           e->element_registers_);
      e->elements_.push_back(std::move(x));
    }
  } else if (type.cls == D3DXPC_STRUCT) {
    int reg = register_index;
    for (const TypeDesc::Member& m : type.members) {
      auto x = std::make_unique<ConstantEntry>();
      Fill(x.get(), m.name, m.type, reg, m.type.Registers());
      reg += m.type.Registers();
      e->members_.push_back(std::move(x));
    }
  }
}

void ConstantTableBuilder::AddNumeric(std::string name, const TypeDesc& type, int register_index, int register_count,
                                      std::vector<float> default_value) {
  auto e = std::make_unique<ConstantEntry>();
  Fill(e.get(), std::move(name), type, register_index, register_count);
  e->desc_.default_value = std::move(default_value);
  const int end = register_index + register_count;
  if (end > table_.float_registers_) table_.float_registers_ = end;
  table_.constants_.push_back(std::move(e));
}

void ConstantTableBuilder::AddSampler(std::string name, const TypeDesc& type, int unit) {
  auto e = std::make_unique<ConstantEntry>();
  e->desc_.name = std::move(name);
  e->desc_.register_set = D3DXRS_SAMPLER;
  e->desc_.register_index = unit;
  e->desc_.register_count = 1;
  e->desc_.type = type;
  table_.constants_.push_back(std::move(e));
}

ConstantTable ConstantTableBuilder::Build() { return std::move(table_); }

}  // namespace pgpukit
