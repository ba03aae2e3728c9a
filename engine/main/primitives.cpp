// The sphere, cylinder and cone, each a new mesh of one surface.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// Surfaces index their vertices with 16 bits: a sphere of s segments has 2s^2 + 3s - 1 vertices,
// which 180 keeps within 65536; cylinders (4s + 6) and cones (2s + 3) stay well inside at this.
constexpr int kMaxSphereSegments = 180;
constexpr int kMaxRoundSegments = 16000;

template <class Build>
PHandle NewPrimitive(PHandle parent, Build&& build) {
  Mesh* mesh = new Mesh();
  build(mesh);
  mesh->SetParent(Optional<Entity>(parent));
  EntityList.Add(mesh);
  return HandleOf(mesh);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateSphere(int segments, PHandle parent) {
  NeedGraphics();
  segments = Clamp(segments, 2, kMaxSphereSegments);
  return NewPrimitive(parent, [&](Mesh* m) { m->CreateSphere(segments); });
}

PELM_API PHandle pCreateCylinder(int segments, int solid, PHandle parent) {
  NeedGraphics();
  segments = Clamp(segments, 2, kMaxRoundSegments);
  return NewPrimitive(parent, [&](Mesh* m) { m->CreateCylinder(segments, solid != 0); });
}

PELM_API PHandle pCreateCone(int segments, int solid, PHandle parent) {
  NeedGraphics();
  segments = Clamp(segments, 2, kMaxRoundSegments);
  return NewPrimitive(parent, [&](Mesh* m) { m->CreateCone(segments, solid != 0); });
}

}  // extern "C"
