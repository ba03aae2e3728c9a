// Any text as an HLSL file: preprocessing and compiling its first functions for a profile the
// first byte picks either fail with a message or give a program with GLSL text. glslang runs in
// its helper process, so a crash there is a failed compile, not a finding.
#include <cstdlib>
#include <string>

#include "platform/gpukit/shader_compiler.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

constexpr const char* kProfiles[] = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_1_1", "ps_1_4",
                                     "ps_2_0", "ps_2_b", "ps_3_0"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* profile = kProfiles[data[0] % (sizeof kProfiles / sizeof *kProfiles)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  pgpukit::PreparedSource source;
  std::string messages;
  if (!pgpukit::PrepareSourceText(text, "fuzz.hlsl", &source, &messages)) {
    Require(!messages.empty());
    return 0;
  }
  for (std::size_t i = 0; i < source.scan.functions.size() && i < 2; ++i) {
    const std::string entry = source.scan.functions[i].name;
    messages.clear();
    auto shader = pgpukit::CompileShader(source, entry.c_str(), profile, &messages);
    Require(shader ? !shader->glsl().empty() : !messages.empty());
  }
  return 0;
}
