// The surface draw's culling, counting and the device states it leaves behind.
#include "engine/brush.h"
#include "engine/camera.h"
#include "scene.h"

namespace drawing_test {
namespace {

class SurfaceDraw : public Scene {
 protected:
  pgpu::DWORD State(pgpu::D3DRENDERSTATETYPE state) {
    pgpu::DWORD v = 0;
    pelm::Device->GetRenderState(state, &v);
    return v;
  }
  // One draw of the cube's surface at `z` in front of the camera, as the mesh draw makes it.
  int DrawAt(pelm::Surface* s, float z, bool no_cull = false) {
    pelm::Matrix4 world;
    pgpukit::MatrixTranslation(&world, 0, 0, z);
    int before = pelm::RenderInstance.FrameTriangleCount[1];
    s->Render(world, pelm::Vector3(1, 1, 1), false, no_cull, false);
    return pelm::RenderInstance.FrameTriangleCount[1] - before;
  }
};

TEST_F(SurfaceDraw, CullsAgainstThePassCameraAndCountsOncePerCall) {
  pelm::Surface* s = FirstSurface(pCreateCube(0));
  pRenderWorld(0);  // sets the camera up and leaves it current
  EXPECT_EQ(DrawAt(s, 10), 12);
  EXPECT_EQ(DrawAt(s, -10), 0);  // behind the camera
  s->material.Diffuse.a = 0.5f;  // two passes, still counted once
  EXPECT_EQ(DrawAt(s, 10), 12);
  pelm::RenderInstance.current_camera = nullptr;
  EXPECT_EQ(DrawAt(s, 10), 0);
  EXPECT_EQ(DrawAt(s, 10, true), 12);
}

TEST_F(SurfaceDraw, RestoresWhatItsFlagsChanged) {
  pelm::Surface* s = FirstSurface(pCreateCube(0));
  pRenderWorld(0);
  struct {
    int fx;
    float alpha;
    pgpu::DWORD fog_before;
  } cases[] = {{pelm::BrushFX::NoFog, 1, 0}, {pelm::BrushFX::NoFog, 1, 1},
               {pelm::BrushFX::TwoSided, 0.5f, 0}, {pelm::BrushFX::FullBright | pelm::BrushFX::FlatShaded, 1, 0}};
  for (const auto& c : cases) {
    s->fx = c.fx;
    s->material.Diffuse.a = c.alpha;
    pelm::Device->SetRenderState(pgpu::D3DRS_FOGENABLE, c.fog_before);
    DrawAt(s, 10);
    EXPECT_EQ(State(pgpu::D3DRS_FOGENABLE), c.fog_before);
    EXPECT_EQ(State(pgpu::D3DRS_CULLMODE), pgpu::D3DCULL_CCW);
    EXPECT_EQ(State(pgpu::D3DRS_LIGHTING), 1u);
    EXPECT_EQ(State(pgpu::D3DRS_SHADEMODE), pgpu::D3DSHADE_GOURAUD);
    EXPECT_EQ(State(pgpu::D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(State(pgpu::D3DRS_ZWRITEENABLE), 1u);
  }
}

TEST_F(SurfaceDraw, MeshInViewByItsSurfacesAndInnerChildren) {
  PHandle ahead = pCreateCube(0);
  pPositionEntity(ahead, 0, 0, 10, 0);
  PHandle behind = pCreateCube(0);
  pPositionEntity(behind, 0, 0, -10, 0);
  PHandle pivot = pCreatePivot(0);
  pPositionEntity(pivot, 0, 0, 10, 0);
  // A pivot behind the camera whose inner child mesh lies ahead of it.
  PHandle root = pCreateCube(0);
  pPositionEntity(root, 0, 0, -10, 0);
  PHandle inner = pCreateCube(root);
  reinterpret_cast<pelm::Mesh*>(inner)->standalone = 0;
  pPositionEntity(inner, 0, 0, 20, 0);
  pRenderWorld(0);
  EXPECT_EQ(pEntityInView(ahead, camera), 1);
  EXPECT_EQ(pEntityInView(behind, camera), 0);
  EXPECT_EQ(pEntityInView(pivot, camera), 0);
  EXPECT_EQ(pEntityInView(root, camera), 1);
}

}  // namespace
}  // namespace drawing_test
