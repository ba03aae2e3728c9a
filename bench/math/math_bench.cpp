// The per-draw and per-vertex math: culling a surface's sphere, building a world matrix,
// transforming positions, reading angles back.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/math.h"
#include "platform/gpukit/math.h"

namespace {

pelm::Frustum MovedFrustum() {
  pgpu::D3DVECTOR eye{3, 4, -10}, at{-2, 1, 5}, up{0, 1, 0};
  pelm::Matrix4 view, projection;
  pgpukit::MatrixLookAtLH(&view, &eye, &at, &up);
  pgpukit::MatrixPerspectiveFovLH(&projection, 0.7853982f, 4.0f / 3, 1, 1000);
  pelm::Frustum f;
  f.Update(view, projection);
  return f;
}

void BM_ContainsSphere(benchmark::State& state) {
  pelm::Frustum f = MovedFrustum();
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.ContainsSphere(x, 1, 5, 2));
    x = x > 50 ? -50 : x + 0.5f;
  }
}
BENCHMARK(BM_ContainsSphere);

void BM_WorldMatrix(benchmark::State& state) {
  pelm::Quaternion q;
  q.FromEuler(10, 20, 30);
  for (auto _ : state) {
    pelm::Matrix4 s, t, world = q.ToMatrix();
    pgpukit::MatrixScaling(&s, 2, 2, 2);
    pgpukit::MatrixTranslation(&t, 1, 2, 3);
    pgpukit::MatrixMultiply(&world, &s, &world);
    pgpukit::MatrixMultiply(&world, &world, &t);
    benchmark::DoNotOptimize(world);
  }
}
BENCHMARK(BM_WorldMatrix);

void BM_Inverse(benchmark::State& state) {
  pelm::Matrix4 m, inverse;
  pgpukit::MatrixRotationYawPitchRoll(&m, 0.3f, 0.2f, 0.1f);
  m.m[3][0] = 5;
  for (auto _ : state) benchmark::DoNotOptimize(pgpukit::MatrixInverse(&inverse, nullptr, &m));
}
BENCHMARK(BM_Inverse);

void BM_TransformCoordPerVertex(benchmark::State& state) {
  std::vector<pelm::Vector3> positions(std::size_t(state.range(0)), pelm::Vector3(1, 2, 3));
  pelm::Matrix4 m;
  pgpukit::MatrixRotationYawPitchRoll(&m, 0.3f, 0.2f, 0.1f);
  for (auto _ : state) {
    for (pelm::Vector3& p : positions) pgpukit::Vec3TransformCoord(&p, &p, &m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformCoordPerVertex)->Arg(4096);

void BM_EulerRoundTrip(benchmark::State& state) {
  float yaw = 0;
  for (auto _ : state) {
    pelm::Quaternion q;
    q.FromEuler(30, yaw, 10);
    benchmark::DoNotOptimize(q.Pitch() + q.Yaw() + q.Roll());
    yaw = yaw > 170 ? -170 : yaw + 1;
  }
}
BENCHMARK(BM_EulerRoundTrip);

}  // namespace
