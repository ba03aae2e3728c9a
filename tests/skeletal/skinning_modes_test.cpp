// The three skinning modes give the picture of the arm's pose computed by hand: device
// blending over the world-matrix slots, software skinning, and shader skinning through a
// Direct3D 9 HLSL vertex shader (4x3 and 4x4 palettes) and an effect file.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "animated_scene.h"
#include "engine/skeletal/skeleton.h"

namespace skeletal_test {
namespace {

std::string Fixture(const char* name) { return (std::filesystem::path(PELM_SKELETAL_FIXTURES) / name).string(); }

enum class Program { kNone, kShader4x3, kShader4x4, kEffect };

struct ModeCase {
  const char* name;
  int host_method;  // as the host numbers it: 0 device, 1 shader, anything else software
  Program program;
  int stored;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SkinningModes : public AnimatedScene, public testing::WithParamInterface<ModeCase> {};

TEST_P(SkinningModes, GiveThePoseComputedByHand) {
  const ModeCase& c = GetParam();
  pSetSkinningMethod(c.host_method);
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  ASSERT_EQ(AsMesh(h)->skinning_method, c.stored);
  switch (c.program) {
    case Program::kNone: break;
    case Program::kShader4x3:
    case Program::kShader4x4:
      pSetEntityVertexShader(h, pLoadVertexShader(Fixture("skin.hlsl").c_str(),
                                                  c.program == Program::kShader4x3 ? "SkinVS" : "SkinFullVS", 1));
      pSetVertexShaderMatrixSemantic(h, "ViewProj", 2);
      pSetBonesArrayName(h, c.program == Program::kShader4x3 ? "Bones" : "FullBones");
      break;
    case Program::kEffect:
      pSetEntityEffect(h, pLoadFXFile(Fixture("skin.fx").c_str()));
      pSetEffectTechnique(h, "Skinned");
      pSetEffectMatrixSemantic(h, "ViewProj", 2);
      pSetBonesArrayName(h, "Palette");
      break;
  }
  pelm::Surface* surface = AsMesh(h)->surfaces.at(0);
  const std::vector<pelm::Vertex> bind = Vertices(surface);
  pAnimate(h, 1, 0.0f, 0, 0, "");
  for (double t : {0.4, 1.3}) {
    SCOPED_TRACE(testing::Message() << "time " << t);
    pSetAnimTime(h, float(t), "");
    pUpdateWorld(1);
    const std::vector<std::uint32_t> skinned = Frame();
    pHideEntity(h);
    PHandle reference = Reference(Expected(arm, h, t * arm.fps), surface);
    const std::vector<std::uint32_t> expected = Frame();
    pFreeEntity(reference);
    pShowEntity(h);
    EXPECT_GT(Lit(expected), 300);
    EXPECT_LE(Differing(skinned, expected), 6);
    // Only software skinning writes the vertex buffer; the device and shaders leave the bind pose.
    if (c.stored != 1) {
      const std::vector<pelm::Vertex> now = Vertices(surface);
      EXPECT_EQ(std::memcmp(now.data(), bind.data(), bind.size() * sizeof(pelm::Vertex)), 0);
    }
  }
  // The blending states do not outlive the mesh's draw.
  pgpu::DWORD blend = 1;
  pelm::Device->GetRenderState(pgpu::D3DRS_VERTEXBLEND, &blend);
  EXPECT_EQ(blend, 0u);
}

INSTANTIATE_TEST_SUITE_P(Skinning, SkinningModes,
                         testing::Values(ModeCase{"Device", 0, Program::kNone, 0},
                                         ModeCase{"Software", 7, Program::kNone, 1},
                                         ModeCase{"Shader4x3", 1, Program::kShader4x3, 2},
                                         ModeCase{"Shader4x4", 1, Program::kShader4x4, 2},
                                         ModeCase{"Effect", 1, Program::kEffect, 2}),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

using SkinningSettings = AnimatedScene;

TEST_F(SkinningSettings, MethodIsTakenWhenTheModelLoads) {
  const Arm arm = Arm::Standard();
  pSetSkinningMethod(1);
  PHandle shader_skinned = LoadArm(arm);
  pSetSkinningMethod(0);
  EXPECT_EQ(AsMesh(shader_skinned)->skinning_method, 2);
  EXPECT_EQ(pelm::RenderInstance.SkinningMethod, 0);
  // Copies keep their source's mode.
  EXPECT_EQ(AsMesh(pCopyEntity(shader_skinned, 0))->skinning_method, 2);
}

// A process starts graphics once (a second start reports that the window class is taken), so
// the reset is seen in a test of its own, with no fixture that starts them first.
TEST(SkinningStart, GraphicsStartSetsSoftwareSkinning) {
  pSetSkinningMethod(0);
  EXPECT_EQ(pelm::RenderInstance.SkinningMethod, 0);
  pGraphics3D(kWidth, kHeight, 32, 0, 0);
  EXPECT_EQ(pelm::RenderInstance.SkinningMethod, 1);
}

TEST_F(SkinningSettings, BonesArrayNameReachesOneLevelOfInnerMeshes) {
  b3dw::Scene scene;
  b3dw::Node root, child, grandchild;
  root.name = "Root";
  child.name = "Child";
  grandchild.name = "Grandchild";
  child.children.push_back(grandchild);
  root.children.push_back(child);
  scene.roots.push_back(root);
  PHandle h = pLoadAnimMesh(Write(scene, "tree.b3d").c_str(), 0);
  // A name longer than any fixed buffer would hold.
  const std::string name(300, 'B');
  pSetBonesArrayName(h, name.c_str());
  EXPECT_EQ(AsMesh(h)->BonesArrayName, name);
  EXPECT_EQ(AsMesh(pFindChild(h, "Child"))->BonesArrayName, name);
  EXPECT_TRUE(AsMesh(pFindChild(h, "Grandchild"))->BonesArrayName.empty());
}

using SkinningAhead = AnimatedScene;

// Enough skinned vertices in one pass that the skinning is spread over threads before the
// draws: every vertex buffer holds its own mesh's pose, as one thread skinning at each draw
// leaves it; a mesh out of view keeps its old vertices; two instances sharing one buffer
// leave the pose of the one drawn last.
TEST_F(SkinningAhead, ManyMeshesEachGetTheirOwnPose) {
  Arm arm = Arm::Standard();
  for (int k = 0; k < 1200; ++k) {
    const double a = 0.37 * k;
    arm.vertices.push_back(Vec{0.5 * std::cos(a), 6.0 * (k % 97) / 97.0, 0.5 * std::sin(a)});
    if (k % 5 != 0) arm.bones[std::size_t(k % 3)].vertices.push_back(int(arm.vertices.size()) - 1);
  }
  PHandle first = pLoadAnimMesh(Write(arm.Scene(), "dense.b3d").c_str(), 0);
  struct Copy {
    PHandle h;
    double time;
  };
  std::vector<Copy> copies;
  for (int i = 0; i < 20; ++i) {
    PHandle h = i == 0 ? first : pCopyMesh(first, 0);
    pPositionEntity(h, float(i % 5) * 4 - 8, float(i / 5) * 7 - 14, 40, 0);
    copies.push_back({h, 0.05 + 0.045 * i});
  }
  PHandle unseen = pCopyMesh(first, 0);
  pPositionEntity(unseen, 0, 0, -40, 0);
  PHandle instance = pCopyEntity(copies[3].h, 0);
  pPositionEntity(instance, 0, 14, 40, 0);
  for (const Copy& c : copies) pAnimate(c.h, 1, 0.0f, 0, 0, "");
  pAnimate(unseen, 1, 0.0f, 0, 0, "");
  pAnimate(instance, 1, 0.0f, 0, 0, "");
  Frame();  // every surface has drawn once
  const std::vector<pelm::Vertex> unseen_before = Vertices(AsMesh(unseen)->surfaces.at(0));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (const Copy& c : copies) pSetAnimTime(c.h, float(c.time + 0.5 * round), "");
    pSetAnimTime(unseen, 1.5f, "");
    pSetAnimTime(instance, 1.7f - 0.5f * float(round), "");
    pUpdateWorld(1);
    EXPECT_GT(Lit(Frame()), 100);
    for (std::size_t i = 0; i < copies.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "copy " << i);
      pelm::Mesh* mesh = AsMesh(copies[i].h);
      pelm::Surface* surface = mesh->surfaces.at(0);
      const std::vector<pelm::Vertex> now = Vertices(surface);
      const PHandle drawn_last = i == 3 ? instance : copies[i].h;
      const double time = i == 3 ? 1.7 - 0.5 * round : copies[i].time + 0.5 * round;
      const std::vector<Vec> want = Expected(arm, drawn_last, time * arm.fps);
      ASSERT_EQ(now.size(), want.size());
      for (std::size_t v = 0; v < want.size(); ++v) {
        ASSERT_NEAR(now[v].x, want[v].x, 1e-3) << "vertex " << v;
        ASSERT_NEAR(now[v].y, want[v].y, 1e-3) << "vertex " << v;
        ASSERT_NEAR(now[v].z, want[v].z, 1e-3) << "vertex " << v;
      }
      // Exactly what one thread makes of the bind pose.
      int count = 0;
      const pelm::Vertex* bind = surface->LockBindPose(&count);
      std::vector<pelm::Vertex> one(now.size());
      pelm::SkinVertices(bind, one.data(), count, AsMesh(drawn_last)->skeleton->Palette());
      surface->UnlockBindPose();
      EXPECT_EQ(std::memcmp(one.data(), now.data(), now.size() * sizeof(pelm::Vertex)), 0);
    }
    const std::vector<pelm::Vertex> unseen_now = Vertices(AsMesh(unseen)->surfaces.at(0));
    EXPECT_EQ(std::memcmp(unseen_now.data(), unseen_before.data(), unseen_now.size() * sizeof(pelm::Vertex)), 0);
  }
}

using SkinningSettingsDeathTest = AnimatedScene;

TEST_F(SkinningSettingsDeathTest, BonesArrayNameNeedsAMesh) {
  EXPECT_EXIT(pSetBonesArrayName(0, "Bones"), testing::ExitedWithCode(1),
              ReportText("pSetBonesArrayName", "Entity does not exists!"));
  EXPECT_EXIT(pSetBonesArrayName(camera, "Bones"), testing::ExitedWithCode(1),
              ReportText("pSetBonesArrayName", "This function avaliable only for meshes with skeleton!"));
}

}  // namespace
}  // namespace skeletal_test
