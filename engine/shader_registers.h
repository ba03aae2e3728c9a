// Writing shader constants through a constant table into the device's float registers.
// The table writes into a register image, so the registers a constant covers are read from
// the device first: a constant that fills part of a register leaves the rest as it was.
#pragma once

#include <source_location>

#include "platform/gpukit/constant_table.h"

namespace pelm {

enum class RegisterBank { kVertex, kPixel };

// Registers first .. first + count - 1 of the bank, read from the device into `file` at
// their own indices, handed to `write`, and sent back. The image is shared and static: the
// per-draw path allocates nothing.
pgpukit::RegisterFile BeginRegisterUpdate(RegisterBank bank, int first, int count);
void EndRegisterUpdate(RegisterBank bank, int first, int count);

template <class F>
void UpdateRegisters(RegisterBank bank, int first, int count, F&& write) {
  pgpukit::RegisterFile file = BeginRegisterUpdate(bank, first, count);
  write(file);
  EndRegisterUpdate(bank, first, count);
}

// The registers a constant covers, for UpdateRegisters.
void RegisterSpan(const pgpukit::ConstantTable& table, pgpukit::ConstantHandle handle, int* first,
                  int* count);

// The constant `name` of the table; a missing one is reported from `at` with the text made
// from `not_found` (one %s for the name).
pgpukit::ConstantHandle FindConstant(const pgpukit::ConstantTable& table, const char* name,
                                     const char* not_found, const std::source_location& at);

// Looks `name` up (reporting it when missing) and lets `set` write it into the bank.
template <class F>
void SetNamedConstant(RegisterBank bank, const pgpukit::ConstantTable& table, const char* name,
                      const char* not_found, const std::source_location& at, F&& set) {
  pgpukit::ConstantHandle handle = FindConstant(table, name, not_found, at);
  int first = 0, count = 0;
  RegisterSpan(table, handle, &first, &count);
  UpdateRegisters(bank, first, count, [&](pgpukit::RegisterFile file) { set(file, handle); });
}

// The source's initial values of every constant of the table.
void SetDefaultConstants(RegisterBank bank, const pgpukit::ConstantTable& table);

}  // namespace pelm
