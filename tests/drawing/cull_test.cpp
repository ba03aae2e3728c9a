// The view cull of mesh surfaces: a mesh is drawn while any of it is on screen, whatever the
// sign of its scale and whichever of the meshes sharing its geometry changed it.
#include <functional>

#include "scene.h"

namespace drawing_test {
namespace {

class Culling : public Scene {
 protected:
  // Pixels off the background.
  int Covered() {
    Render();
    const std::vector<std::uint32_t> f = ReadBackBuffer();
    const std::uint32_t background = (40u << 16) | (80u << 8) | 120u;
    int n = 0;
    for (std::uint32_t p : f) n += (p & 0xFFFFFF) != background;
    return n;
  }
  // A cube stretched along x to 12 units, lit full bright and drawn from both sides, its centre
  // right of the view at z = 10: its left end reaches far into the screen, but its centre lies
  // further outside the view volume's right side than the radius of the unstretched cube.
  static void Place(PHandle mesh) {
    pPositionEntity(mesh, 7.6f, 0, 10, 0);
    pEntityFX(mesh, 1 | 16);
  }
};

TEST_F(Culling, MirroredScaleCullsByItsMagnitude) {
  PHandle cube = pCreateCube(0);
  Place(cube);
  pScaleEntity(cube, 6, 1, 1, 0);
  const int plain = Covered();
  ASSERT_GT(plain, 200);
  // A cube mirrored on any axis covers what the cube covers.
  const float mirrored[][3] = {{-6, 1, 1}, {6, -1, 1}, {-6, -1, -1}};
  for (const auto& scale : mirrored) {
    pScaleEntity(cube, scale[0], scale[1], scale[2], 0);
    EXPECT_EQ(Covered(), plain) << scale[0] << " " << scale[1] << " " << scale[2];
  }
}

// An instance shares its source's vertices: when they grow, through the source or through the
// instance, every sharer is culled by the grown bounds.
TEST_F(Culling, InstancesAreCulledByTheGeometryTheyShare) {
  PHandle reference = pCreateCube(0);
  pScaleMesh(reference, 6, 1, 1);
  Place(reference);
  const int plain = Covered();
  ASSERT_GT(plain, 200);
  pHideEntity(reference);

  auto stretch_by_vertices = [](PHandle mesh) {
    PHandle s = pGetSurface(mesh, 0);
    for (int i = 0; i < pCountVertices(s); ++i) pVertexCoords(s, i, pVertexX(s, i) * 6, pVertexY(s, i), pVertexZ(s, i));
  };
  auto stretch_by_array = [](PHandle mesh) {
    const int n = pGetMeshVBSize(mesh);
    std::vector<float> positions(pGetMeshVB(mesh), pGetMeshVB(mesh) + 3 * n);
    for (int i = 0; i < n; ++i) positions[3 * static_cast<std::size_t>(i)] *= 6;
    pUpdateMeshVBPositions(mesh, positions.data());
  };
  const struct {
    const char* what;
    std::function<void(PHandle)> stretch;
  } ways[] = {
      {"scaled mesh", [](PHandle mesh) { pScaleMesh(mesh, 6, 1, 1); }},
      {"vertex coordinates", stretch_by_vertices},
      {"flat position array", stretch_by_array},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    for (bool through_source : {true, false}) {
      SCOPED_TRACE(through_source ? "through the source" : "through the instance");
      PHandle source = pCreateCube(0);
      PHandle instance = pCopyEntity(source, 0);
      PHandle second = pCopyEntity(instance, 0);
      way.stretch(through_source ? source : instance);
      for (PHandle e : {source, instance, second}) pHideEntity(e);
      for (PHandle e : {source, instance, second}) {
        Place(e);
        pShowEntity(e);
        EXPECT_EQ(Covered(), plain);
        pHideEntity(e);
      }
    }
  }
}

}  // namespace
}  // namespace drawing_test
