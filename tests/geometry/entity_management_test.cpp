// Entities as objects: visibility through the tree, names and the child search, freeing with
// children, and clearing the world.
#include "engine/brush.h"
#include "engine/camera.h"
#include "engine/light.h"
#include "engine/render.h"
#include "geometry_fixture.h"

namespace geometry_test {
namespace {

class Entities : public Graphics {};

pelm::Entity* E(PHandle h) { return reinterpret_cast<pelm::Entity*>(h); }

TEST_F(Entities, ShowAndHideReachEveryDescendant) {
  PHandle root = pCreatePivot(0);
  PHandle child = pCreatePivot(root);
  PHandle grandchild = pCreateCube(child);
  pHideEntity(root);
  for (PHandle e : {root, child, grandchild}) EXPECT_EQ(E(e)->visible, 0);
  pShowEntity(child);
  EXPECT_EQ(E(root)->visible, 0);
  EXPECT_EQ(E(grandchild)->visible, 1);
}

TEST_F(Entities, NamesChildrenAndClasses) {
  PHandle root = pCreatePivot(0);
  PHandle first = pCreatePivot(root);
  PHandle deep_arm = pCreatePivot(first);
  PHandle arm = pCreatePivot(root);
  pNameEntity(deep_arm, "arm");
  pNameEntity(arm, "Arm");
  // One level is searched before the subtrees below it, ignoring case.
  EXPECT_EQ(pFindChild(root, "ARM"), arm);
  EXPECT_EQ(pFindChild(first, "arm"), deep_arm);
  EXPECT_EQ(pFindChild(root, "leg"), 0u);
  EXPECT_STREQ(pEntityName(arm), "Arm");
  EXPECT_EQ(pGetChild(root, 0), first);
  EXPECT_EQ(pGetChild(root, pCountChildren(root)), 0u);
  EXPECT_EQ(pGetChild(root, -1), 0u);
  EXPECT_EQ(pGetParent(arm), root);
  EXPECT_STREQ(pEntityClass(root), "Mesh");
  EXPECT_STREQ(pEntityClass(pCreateCamera(0)), "Camera");
  EXPECT_STREQ(pEntityClass(pCreateLight(1)), "Light");
  EXPECT_STREQ(pEntityClass(0), "None");
  pPositionEntity(root, 3, 4, 0, 0);
  EXPECT_FLOAT_EQ(pEntityDistance(root, pCreatePivot(0)), 5.0f);
  (void)E(root)->GetWorldMatrix();
  EXPECT_FLOAT_EQ(pGetMatElement(root, 9, 0), 3.0f);
  // Only meshes, terrains and 3D sprites take a draw order.
  pEntityOrder(pCreateCamera(0), 5);
  EXPECT_TRUE(pelm::RenderInstance.PreDrawList.empty());
  // Every kind has a parent to answer.
  PHandle camera = pCreateCamera(root);
  EXPECT_EQ(pGetParent(camera), root);
  PHandle light = pCreateLight(1);
  pEntityParent(light, camera, 0);
  EXPECT_EQ(pGetParent(light), camera);
  EXPECT_EXIT(pCopyEntity(pCreateLight(1), 0), testing::ExitedWithCode(1),
              "You can copy only meshes, terrains and sprites!");
}

TEST_F(Entities, FreeingTakesChildrenAndEveryReference) {
  std::size_t before = pelm::EntityList.Size();
  PHandle mesh = pCreateCube(0);
  PHandle a = pCreateCube(mesh);
  pCreateCube(mesh);
  pCreateCube(a);
  EXPECT_EQ(pelm::EntityList.Size(), before + 4);
  pEntityOrder(mesh, 2);
  pelm::AnimatedMeshList.Add(MeshOf(mesh));
  // A child freed first leaves its parent, so freeing the parent later reads nothing freed.
  pFreeEntity(a);
  EXPECT_EQ(pCountChildren(mesh), 1);
  EXPECT_EQ(pelm::EntityList.Size(), before + 2);
  pFreeEntity(mesh);
  EXPECT_EQ(pelm::EntityList.Size(), before);
  EXPECT_TRUE(pelm::RenderInstance.PreDrawList.empty());
  EXPECT_FALSE(pelm::AnimatedMeshList.Contains(MeshOf(mesh)));

  PHandle camera = pCreateCamera(0);
  pRenderWorld(0);
  EXPECT_EQ(pelm::RenderInstance.current_camera, E(camera));
  pFreeEntity(camera);
  EXPECT_EQ(pelm::RenderInstance.current_camera, nullptr);
  pFlip();
}

TEST_F(Entities, ClearWorldByFlags) {
  PHandle mesh = pCreateCube(0);
  pCreateCamera(0);
  PHandle light = pCreateLight(2);
  pEntityParent(light, mesh, 0);
  pCreateBrush(1, 2, 3);
  pClearWorld(0, 1, 0);
  EXPECT_TRUE(pelm::BrushList.Empty());
  EXPECT_FALSE(pelm::EntityList.Empty());
  EXPECT_FALSE(pelm::CameraList.Empty());
  pEntityOrder(mesh, -1);
  pClearWorld(5, 0, 0);
  EXPECT_TRUE(pelm::EntityList.Empty());
  EXPECT_TRUE(pelm::CameraList.Empty());
  EXPECT_TRUE(pelm::RenderInstance.PostDrawList.empty());
  // The light stays, no longer under the mesh that went.
  ASSERT_EQ(pelm::LightList.Size(), 1u);
  EXPECT_EQ(E(light)->parent, nullptr);
  pRenderWorld(0);
  pFlip();
}

// Every kind of entity sits in the tree: its parent is answered, and 0 at the top.
TEST_F(Entities, EveryKindAnswersItsParent) {
  PHandle root = pCreatePivot(0);
  struct Kind {
    const char* what;
    PHandle entity;
  } kinds[] = {
      {"camera", pCreateCamera(root)},
      {"light", pCreateLight(2)},
      {"pivot", pCreatePivot(root)},
      {"mesh", pCreateCube(root)},
      {"terrain", pCreateTerrain(4, root)},
      {"sprite", pCreateSprite(root)},
      {"particles", pCreateParticleSystem(0, 0, 1, 1, root)},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    pEntityParent(k.entity, root, 0);
    EXPECT_EQ(pGetParent(k.entity), root);
    pEntityParent(k.entity, 0, 0);
    EXPECT_EQ(pGetParent(k.entity), PHandle{0});
  }
  EXPECT_EXIT(pGetParent(0), testing::ExitedWithCode(1),
              "Function:   pGetParent\\(\\)\nError message:\nEntity does not exists!");
}

// Painting a mesh paints its instance copies, and so for 3D sprites: colour (255, 128, 0) is
// the diffuse colour (1, 128 / 255, 0).
TEST_F(Entities, PaintMeshReachesTheInstancesOfEveryKind) {
  PHandle brush = pCreateBrush(255, 128, 0);
  for (PHandle source : {pCreateCube(0), pCreateSprite(0), pCreateTerrain(4, 0)}) {
    SCOPED_TRACE(pEntityClass(source));
    PHandle instance = pCopyEntity(source, 0), second = pCopyEntity(instance, 0);
    pPaintMesh(source, brush);
    for (PHandle e : {source, instance, second}) {
      const pelm::Surface* s = reinterpret_cast<pelm::Entity*>(e)->Surfaces()->at(0);
      EXPECT_FLOAT_EQ(s->material.Diffuse.r, 1.0f);
      EXPECT_FLOAT_EQ(s->material.Diffuse.g, 128.0f / 255.0f);
      EXPECT_FLOAT_EQ(s->material.Diffuse.b, 0.0f);
    }
  }
}

}  // namespace
}  // namespace geometry_test
