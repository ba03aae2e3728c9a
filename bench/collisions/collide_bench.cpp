// Milliseconds per world update of moving spheres colliding with a mesh floor (method 2), for
// several numbers of spheres and triangles, against the same scene tested by walking every
// triangle for every sphere; and spheres against spheres (method 1), which stay all-pairs.
//
//   collide_bench [--frames F]      (default 50 updates a scene)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/headless.h"
#include "engine/collision.h"
#include "engine/collision_geometry.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/surface.h"
#include "pelm3d.h"
#include "platform/gpukit/math.h"

namespace {

using Clock = std::chrono::steady_clock;

// A gently rolling floor of `triangles` triangles (two per grid cell), 200 units across, cut
// into surfaces of at most 128 x 128 cells so that each fits 16-bit indices.
PHandle Floor(int triangles) {
  const int cells = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
  const float size = 200.0f, step = size / static_cast<float>(cells);
  PHandle mesh = pCreateMesh(0);
  const int block = 128;
  for (int bz = 0; bz < cells; bz += block)
    for (int bx = 0; bx < cells; bx += block) {
      const int nx = std::min(block, cells - bx), nz = std::min(block, cells - bz);
      PHandle s = pCreateSurface(mesh, 0);
      for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) {
          float fx = static_cast<float>(bx + x) * step - size / 2, fz = static_cast<float>(bz + z) * step - size / 2;
          pAddVertex(s, fx, 2.0f * std::sin(fx * 0.1f) * std::cos(fz * 0.13f), fz, 0, 0, 0);
        }
      for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
          int i = z * (nx + 1) + x;
          pAddTriangle(s, i, i + nx + 1, i + nx + 2);
          pAddTriangle(s, i, i + nx + 2, i + 1);
        }
    }
  return mesh;
}

std::vector<PHandle> Spheres(int count, int type, float span = 90) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> across(-span, span), up(0, 3);
  std::vector<PHandle> out;
  for (int i = 0; i < count; ++i) {
    PHandle e = pCreatePivot(0);
    pPositionEntity(e, across(rng), up(rng), across(rng), 0);
    pEntityRadius(e, 0.5f);
    pEntityType(e, type, 0);
    out.push_back(e);
  }
  return out;
}

// Every sphere drifts and falls a little each update.
void Move(const std::vector<PHandle>& spheres, int frame) {
  for (std::size_t i = 0; i < spheres.size(); ++i) {
    float a = static_cast<float>(i) * 0.7f + static_cast<float>(frame) * 0.05f;
    pMoveEntity(spheres[i], 0.05f * std::cos(a), -0.05f, 0.05f * std::sin(a), 0);
  }
}

struct Figure {
  double milliseconds;
  double allocations;
  double records;
};

Figure MeasureUpdates(const std::vector<PHandle>& spheres, int frames) {
  Move(spheres, 0);
  pUpdateWorld(1);  // first sight of the scene
  double total = 0, records = 0;
  long allocations = 0;
  for (int f = 1; f <= frames; ++f) {
    Move(spheres, f);
    long before = pelm_bench::allocations.load();
    auto start = Clock::now();
    pUpdateWorld(1);
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    allocations += pelm_bench::allocations.load() - before;
    records += static_cast<double>(pelm::CollisionManagerInstance.records().size());
  }
  return {total / frames, static_cast<double>(allocations) / frames, records / frames};
}

// The same pass walking every triangle of every surface for every sphere, as a rule without a
// broad phase would (the pushes are not applied: only the tests are timed).
double MeasureWalk(const std::vector<PHandle>& spheres, PHandle floor, int frames) {
  pelm::Mesh* mesh = reinterpret_cast<pelm::Mesh*>(floor);
  double total = 0;
  long hits = 0;
  for (int f = 0; f < frames; ++f) {
    auto start = Clock::now();
    const pelm::Matrix4 world = mesh->GetWorldMatrix();
    for (PHandle h : spheres) {
      pelm::Entity* s = reinterpret_cast<pelm::Entity*>(h);
      const pelm::Vector3 p = s->WorldPosition(true);
      for (pelm::Surface* surface : mesh->surfaces) {
        const pelm::Vertex* v = surface->LockVB();
        const pelm::Triangle* t = surface->LockIB();
        for (int i = 0; i < surface->triangle_count; ++i) {
          pelm::Vector3 k[3];
          const std::uint16_t idx[3] = {t[i].i0, t[i].i1, t[i].i2};
          for (int c = 0; c < 3; ++c) {
            pelm::Vector3 m;
            m.Set(v[idx[c]].x, v[idx[c]].y, v[idx[c]].z);
            pgpukit::Vec3TransformCoord(&k[c], &m, &world);
          }
          pelm::SphereTriangleHit hit;
          hits += pelm::TestSphereTriangle(p, s->collision_radius, k[0], k[1].Sub(k[0]), k[2].Sub(k[0]), &hit);
        }
        surface->UnlockVB();
        surface->UnlockIB();
      }
    }
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  if (hits < 0) std::puts("");
  return total / frames;
}

void Reset() {
  pClearWorld(1, 1, 0);
  pelm::CollisionManagerInstance.Clear();
}

void SpheresOnFloor(int count, int triangles, int frames, bool walk) {
  Reset();
  PHandle floor = Floor(triangles);
  pEntityType(floor, 2, 0);
  std::vector<PHandle> spheres = Spheres(count, 1);
  pCollisions(1, 2, 2, 2);
  Figure f = MeasureUpdates(spheres, frames);
  int total = 0;
  for (int i = 0; i < pCountSurfaces(floor); ++i) total += pCountTriangles(pGetSurface(floor, i));
  std::printf("%5d spheres on %6d triangles: %8.3f ms per update (%.0f records, %.1f allocations per update)", count,
              total, f.milliseconds, f.records, f.allocations);
  if (walk) {
    std::printf("; every triangle for every sphere: %.1f ms", MeasureWalk(spheres, floor, 3));
    // What an update spends on the floor's triangle sets when its buffers have changed (read and
    // sorted anew), and when only the floor has moved (placed again, bounds refitted).
    pelm::Mesh* mesh = reinterpret_cast<pelm::Mesh*>(floor);
    double fresh = 0, moved = 0;
    for (int i = 0; i < 10; ++i) {
      std::vector<pelm::TriangleSet> sets(mesh->surfaces.size());
      auto start = Clock::now();
      for (std::size_t k = 0; k < sets.size(); ++k) sets[k].Update(mesh, mesh->surfaces[k], mesh->GetWorldMatrix());
      fresh += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      pTranslateEntity(floor, 0, 0.001f, 0, 0);
      start = Clock::now();
      for (std::size_t k = 0; k < sets.size(); ++k) sets[k].Update(mesh, mesh->surfaces[k], mesh->GetWorldMatrix());
      moved += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("; the floor's triangle sets built %.3f ms, after a move %.3f ms", fresh / 10, moved / 10);
  }
  std::printf("\n");
}

// A terrain of size x size quads (4 units each) with rolling heights, centred on the origin.
void SpheresOnTerrain(int count, int size, int frames) {
  Reset();
  PHandle terrain = pCreateTerrain(size, 0);
  const float half = 2.0f * static_cast<float>(size);
  pPositionEntity(terrain, -half, -2, -half, 0);
  pScaleEntity(terrain, 1, 4, 1, 0);
  for (int z = 0; z < size; ++z)
    for (int x = 0; x < size; ++x)
      pModifyTerrain(terrain, x, z,
                     0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.1f) * std::cos(static_cast<float>(z) * 0.13f), 1);
  pEntityType(terrain, 2, 0);
  std::vector<PHandle> spheres = Spheres(count, 1, half * 0.9f);
  pCollisions(1, 2, 2, 2);
  Figure f = MeasureUpdates(spheres, frames);
  std::printf(
      "%5d spheres on a %dx%d terrain (%d triangles in %d patches): %8.3f ms per update (%.0f records, %.1f "
      "allocations per update)\n",
      count, size, size, 2 * size * size, pCountSurfaces(terrain), f.milliseconds, f.records, f.allocations);
}

void SpheresAmongSpheres(int count, int frames) {
  Reset();
  std::vector<PHandle> spheres = Spheres(count, 1);
  pCollisions(1, 1, 1, 2);
  Figure f = MeasureUpdates(spheres, frames);
  std::printf("%5d spheres among themselves: %8.3f ms per update (%.0f records, %.1f allocations per update)\n", count,
              f.milliseconds, f.records, f.allocations);
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  int frames = 50;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
  pGraphics3D(640, 480, 32, 0, 0);
  SpheresOnFloor(1000, 20000, frames, true);
  for (int triangles : {2000, 200000}) SpheresOnFloor(1000, triangles, frames, false);
  for (int count : {100, 4000}) SpheresOnFloor(count, 20000, frames, false);
  for (int count : {1000, 4000}) SpheresOnTerrain(count, 256, frames);
  for (int count : {1000, 4000}) SpheresAmongSpheres(count, frames);
  return 0;
}
