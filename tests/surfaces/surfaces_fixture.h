// Graphics started as a host starts them, and surfaces made through the editing exports.
#pragma once

#include <gtest/gtest.h>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace surfaces_test {

inline pelm::Surface* SurfaceOf(PHandle surface) { return reinterpret_cast<pelm::Surface*>(surface); }

struct Corner {
  float x, y, z, u, v;
};

// A new surface on `mesh` holding the given vertices, added one by one.
template <std::size_t N>
PHandle SurfaceWith(PHandle mesh, const Corner (&corners)[N], PHandle brush = 0) {
  PHandle s = pCreateSurface(mesh, brush);
  for (const Corner& c : corners) pAddVertex(s, c.x, c.y, c.z, c.u, c.v, 0);
  return s;
}

using Graphics = pelm_test::HeadlessScene;

}  // namespace surfaces_test
