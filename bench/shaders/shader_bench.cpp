// The per-draw work of shaders and effects: constant setters into a register image, and an
// effect pass begun and ended (states, samplers, constants) against a sink that does nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gpukit/effect.h"

namespace {

using namespace pgpukit;

std::string Fixture(const char* name) { return std::string(PELM_SHADER_FIXTURES) + "/" + name; }

class NullSink : public EffectStateSink {
 public:
  void SetRenderState(pgpu::D3DRENDERSTATETYPE, DWORD) override {}
  DWORD GetRenderState(pgpu::D3DRENDERSTATETYPE) override { return 0; }
  void SetSamplerState(DWORD, pgpu::D3DSAMPLERSTATETYPE, DWORD) override {}
  DWORD GetSamplerState(DWORD, pgpu::D3DSAMPLERSTATETYPE) override { return 0; }
  void SetTextureStageState(DWORD, pgpu::D3DTEXTURESTAGESTATETYPE, DWORD) override {}
  DWORD GetTextureStageState(DWORD, pgpu::D3DTEXTURESTAGESTATETYPE) override { return 0; }
  void SetTexture(DWORD, EffectTexture) override {}
  EffectTexture GetTexture(DWORD) override { return {}; }
  void SetShaders(const CompiledShader*, const CompiledShader*) override {}
  EffectShaderBindings GetShaders() override { return {}; }
  void RestoreShaders(EffectShaderBindings) override {}
  void SetVertexShaderConstantF(int, const float (*)[4], int) override {}
  void SetPixelShaderConstantF(int, const float (*)[4], int) override {}
};

void BM_SetMatrixArrayElement(benchmark::State& state) {
  std::string messages;
  auto shader = CompileShaderFromFile(Fixture("transform.hlsl").c_str(), "Skinned", "vs_3_0", &messages);
  if (!shader) {
    state.SkipWithError(messages.c_str());
    return;
  }
  const ConstantTable& t = shader->constants();
  float registers[256][4] = {};
  pgpu::D3DMATRIX m{};
  for (auto _ : state) {
    const ConstantHandle h = t.GetConstantByName(nullptr, "Bones[2]");
    t.SetMatrix({registers, 256}, h, m);
    benchmark::DoNotOptimize(registers);
  }
}
BENCHMARK(BM_SetMatrixArrayElement);

void BM_EffectPass(benchmark::State& state) {
  std::string messages;
  auto effect = Effect::CreateFromFile(Fixture("SMPoint.fx").c_str(), &messages);
  if (!effect) {
    state.SkipWithError(messages.c_str());
    return;
  }
  effect->SetTechnique(effect->GetTechniqueByName("ShadowBump"));
  const EffectHandle wvp = effect->GetParameterByName(nullptr, "MatWorldViewProj");
  NullSink sink;
  pgpu::D3DMATRIX m{};
  for (auto _ : state) {
    effect->SetMatrix(wvp, m);
    unsigned passes = 0;
    effect->Begin(&passes, 0, &sink);
    for (unsigned p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      effect->EndPass();
    }
    effect->End();
  }
}
BENCHMARK(BM_EffectPass);

}  // namespace

BENCHMARK_MAIN();
