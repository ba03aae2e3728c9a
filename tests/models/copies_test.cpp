// Copies of a loaded model: instances, deep copies and copies of copies keep every part of the
// model and follow the transform exports as the original does.
#include <functional>

#include "models_fixture.h"

namespace models_test {
namespace {

class ModelCopies : public ModelFolder {};

// Root, its child A and A's child B, each one triangle: three nodes, three surfaces.
b3dw::Scene ThreeNodes() {
  auto node = [](const char* name, std::array<float, 3> position) {
    b3dw::Node n;
    n.name = name;
    n.position = position;
    b3dw::Mesh mesh;
    mesh.flags = b3dw::Mesh::kNormals;
    for (std::array<float, 3> p : {std::array<float, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
      b3dw::Vertex v;
      v.position = p;
      v.normal = {1, 0, 0};
      mesh.vertices.push_back(v);
    }
    b3dw::TriangleSet set;
    set.triangles = {{0, 1, 2}};
    mesh.tri_sets.push_back(set);
    n.mesh = mesh;
    return n;
  };
  b3dw::Node b = node("B", {0, 0, 1});
  b3dw::Node a = node("A", {1, 0, 0});
  a.children.push_back(b);
  b3dw::Node root = node("Root", {0, 0, 0});
  root.children.push_back(a);
  b3dw::Scene scene;
  scene.roots.push_back(root);
  return scene;
}

// The model's nodes below and including `e`, as the model's own walks see them: the entity and
// its inner children at every depth.
void Parts(pelm::Entity* e, std::vector<pelm::Entity*>* out) {
  out->push_back(e);
  for (pelm::Entity* child : e->children)
    if (child->standalone == 0) Parts(child, out);
}

TEST_F(ModelCopies, CopiesOfCopiesKeepEveryPartAndTakeTheScale) {
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated load" : "static load");
    const std::string file = Write(ThreeNodes(), "three.b3d");
    PHandle original = animated ? pLoadAnimMesh(file.c_str(), 0) : pLoadMesh(file.c_str(), 0);
    const struct {
      const char* what;
      std::function<PHandle()> make;
    } copies[] = {
        {"original", [&] { return original; }},
        {"instance", [&] { return pCopyEntity(original, 0); }},
        {"deep copy", [&] { return pCopyMesh(original, 0); }},
        {"instance of an instance", [&] { return pCopyEntity(pCopyEntity(original, 0), 0); }},
        {"deep copy of an instance", [&] { return pCopyMesh(pCopyEntity(original, 0), 0); }},
        {"instance of a deep copy", [&] { return pCopyEntity(pCopyMesh(original, 0), 0); }},
        {"deep copy of a deep copy", [&] { return pCopyMesh(pCopyMesh(original, 0), 0); }},
    };
    for (const auto& c : copies) {
      SCOPED_TRACE(c.what);
      PHandle copy = c.make();
      std::vector<pelm::Entity*> parts;
      Parts(reinterpret_cast<pelm::Entity*>(copy), &parts);
      ASSERT_EQ(parts.size(), 3u);
      std::size_t surfaces = 0;
      for (pelm::Entity* part : parts) surfaces += part->Surfaces()->size();
      EXPECT_EQ(surfaces, 3u);
      EXPECT_EQ(pGetMeshVBSize(copy), 9);
      ASSERT_NE(pFindChild(copy, "B"), PHandle{0});

      pScaleEntity(copy, 2, 3, 4, 0);
      for (pelm::Entity* part : parts) {
        EXPECT_FLOAT_EQ(part->scale.x, 2);
        EXPECT_FLOAT_EQ(part->scale.z, 4);
      }
      pScaleEntity(copy, 1, 1, 1, 0);
    }
    pClearWorld(1, 0, 0);
  }
}

}  // namespace
}  // namespace models_test
