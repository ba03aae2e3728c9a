// Any text as an effect file: the load fails with a message or gives an effect whose
// parameters, techniques and passes can all be walked, validated and run on a device that only
// remembers what it is told.
#include <cstdlib>
#include <map>
#include <string>

#include "platform/gpukit/effect.h"

namespace {

using namespace pgpukit;

void Require(bool ok) {
  if (!ok) std::abort();
}

class NullSink : public EffectStateSink {
 public:
  void SetRenderState(pgpu::D3DRENDERSTATETYPE s, DWORD v) override { states[s] = v; }
  DWORD GetRenderState(pgpu::D3DRENDERSTATETYPE s) override { return states[s]; }
  void SetSamplerState(DWORD, pgpu::D3DSAMPLERSTATETYPE, DWORD) override {}
  DWORD GetSamplerState(DWORD, pgpu::D3DSAMPLERSTATETYPE) override { return 0; }
  void SetTextureStageState(DWORD, pgpu::D3DTEXTURESTAGESTATETYPE, DWORD) override {}
  DWORD GetTextureStageState(DWORD, pgpu::D3DTEXTURESTAGESTATETYPE) override { return 0; }
  void SetTexture(DWORD, EffectTexture) override {}
  EffectTexture GetTexture(DWORD) override { return {}; }
  void SetShaders(const CompiledShader*, const CompiledShader*) override {}
  EffectShaderBindings GetShaders() override { return {}; }
  void RestoreShaders(EffectShaderBindings) override {}
  void SetVertexShaderConstantF(int start, const float (*)[4], int count) override {
    Require(start >= 0 && count >= 0 && start + count <= 256);
  }
  void SetPixelShaderConstantF(int start, const float (*)[4], int count) override {
    Require(start >= 0 && count >= 0 && start + count <= 224);
  }
  std::map<int, DWORD> states;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string messages;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto effect = Effect::CreateFromText(text, "fuzz.fx", &messages);
  if (!effect) {
    Require(!messages.empty());
    return 0;
  }
  for (int i = 0; i < effect->parameter_count(); ++i) {
    const EffectHandle p = effect->GetParameter(nullptr, i);
    Require(p && effect->GetParameterDesc(p));
    float value[16] = {0.5f, 1, 2, 3};
    effect->SetValue(p, value, sizeof value);
    effect->GetValue(p, value, sizeof value);
  }
  EffectCaps caps;
  for (int t = 0; const EffectHandle technique = effect->GetTechnique(t); ++t) {
    const EffectTechniqueDesc* desc = effect->GetTechniqueDesc(technique);
    Require(desc);
    effect->ValidateTechnique(technique, caps);
    if (pgpu::Failed(effect->SetTechnique(technique))) continue;
    NullSink sink;
    unsigned passes = 0;
    if (pgpu::Failed(effect->Begin(&passes, 0, &sink))) continue;
    for (unsigned p = 0; p < passes && p < 8; ++p) {
      if (pgpu::Failed(effect->BeginPass(p))) continue;
      effect->CommitChanges();
      effect->EndPass();
    }
    effect->End();
  }
  return 0;
}
