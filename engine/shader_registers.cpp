#include "engine/shader_registers.h"

#include <algorithm>
#include <cstdio>

#include "engine/frame/report.h"

#include "engine/context.h"

namespace pelm {

namespace {

constexpr int kVertexRegisters = 256;
constexpr int kPixelRegisters = 224;
float RegisterImage[kVertexRegisters][4];

int BankSize(RegisterBank bank) { return bank == RegisterBank::kVertex ? kVertexRegisters : kPixelRegisters; }

// The part of first .. first + count - 1 that the bank has.
bool Clip(RegisterBank bank, int* first, int* count) {
  const int end = std::min(*first + *count, BankSize(bank));
  *first = std::max(*first, 0);
  *count = end - *first;
  return *count > 0;
}

}  // namespace

pgpukit::RegisterFile BeginRegisterUpdate(RegisterBank bank, int first, int count) {
  if (Clip(bank, &first, &count)) {
    auto start = static_cast<pgpu::DWORD>(first);
    auto n = static_cast<pgpu::DWORD>(count);
    if (bank == RegisterBank::kVertex)
      Device->GetVertexShaderConstantF(start, RegisterImage[first], n);
    else
      Device->GetPixelShaderConstantF(start, RegisterImage[first], n);
  }
  return {RegisterImage, BankSize(bank)};
}

void EndRegisterUpdate(RegisterBank bank, int first, int count) {
  if (!Clip(bank, &first, &count)) return;
  auto start = static_cast<pgpu::DWORD>(first);
  auto n = static_cast<pgpu::DWORD>(count);
  if (bank == RegisterBank::kVertex)
    Device->SetVertexShaderConstantF(start, RegisterImage[first], n);
  else
    Device->SetPixelShaderConstantF(start, RegisterImage[first], n);
}

void RegisterSpan(const pgpukit::ConstantTable& table, pgpukit::ConstantHandle handle, int* first,
                  int* count) {
  const pgpukit::ConstantDesc* desc = table.GetConstantDesc(handle);
  if (desc == nullptr || desc->register_set == pgpukit::D3DXRS_SAMPLER) {
    *first = *count = 0;
    return;
  }
  *first = desc->register_index;
  *count = desc->register_count;
}

pgpukit::ConstantHandle FindConstant(const pgpukit::ConstantTable& table, const char* name,
                                     const char* not_found, const std::source_location& at) {
  pgpukit::ConstantHandle handle = table.GetConstantByName(nullptr, name != nullptr ? name : "");
  if (handle == nullptr) [[unlikely]] {
    char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format is one of the engine's own "not found" texts.
    std::snprintf(text, sizeof text, not_found, name != nullptr ? name : "");
#pragma GCC diagnostic pop
    Fail(text, at);
  }
  return handle;
}

void SetDefaultConstants(RegisterBank bank, const pgpukit::ConstantTable& table) {
  UpdateRegisters(bank, 0, table.float_registers(),
                  [&](pgpukit::RegisterFile file) { table.SetDefaults(file); });
}

}  // namespace pelm
