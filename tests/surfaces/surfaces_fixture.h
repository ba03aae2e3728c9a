// Graphics started as a host starts them, and surfaces made through the editing exports.
#pragma once

#include <gtest/gtest.h>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "pelm3d.h"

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

class Graphics : public testing::Test {
 protected:
  void SetUp() override { pGraphics3D(64, 48, 32, 0, 0); }
  // The world goes with the test, so what a test made is not left behind as a leak.
  void TearDown() override {
    pClearWorld(1, 1, 0);
    while (!pelm::LightList.Empty()) pFreeEntity(pelm::HandleOf(pelm::LightList[0]));
  }
};

}  // namespace surfaces_test
