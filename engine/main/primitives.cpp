// The sphere, cylinder and cone, each a new mesh of one surface.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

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
  segments = segments < 2 ? 2 : segments;
  return NewPrimitive(parent, [&](Mesh* m) { m->CreateSphere(segments); });
}

PELM_API PHandle pCreateCylinder(int segments, int solid, PHandle parent) {
  segments = segments < 2 ? 2 : segments;
  return NewPrimitive(parent, [&](Mesh* m) { m->CreateCylinder(segments, solid != 0); });
}

PELM_API PHandle pCreateCone(int segments, int solid, PHandle parent) {
  segments = segments < 2 ? 2 : segments;
  return NewPrimitive(parent, [&](Mesh* m) { m->CreateCone(segments, solid != 0); });
}

}  // extern "C"
