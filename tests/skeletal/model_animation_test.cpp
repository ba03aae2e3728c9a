// Animated models through the exports: the arm's skinned vertices against its pose computed by
// hand, the frame against a plain mesh holding those vertices, play-once, rest poses, node
// animation of a hierarchy, and the animated-mesh list.
#include <cmath>

#include "animated_scene.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/skeleton.h"
#include "platform/window/clock.h"

namespace skeletal_test {
namespace {

void ExpectVertices(const std::vector<pelm::Vertex>& got, const std::vector<Vec>& want, double tolerance = 2e-4) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "vertex " << i);
    EXPECT_NEAR(got[i].x, want[i].x, tolerance);
    EXPECT_NEAR(got[i].y, want[i].y, tolerance);
    EXPECT_NEAR(got[i].z, want[i].z, tolerance);
  }
}

using ModelAnimation = AnimatedScene;

TEST_F(ModelAnimation, SoftwareSkinnedVerticesFollowTheKeys) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  pelm::Surface* surface = AsMesh(h)->surfaces.at(0);
  // Speed 0: the time is the one set, however long the steps take.
  pAnimate(h, 1, 0.0f, 0, 0, "");
  for (double t : {0.0, 0.25, 1.0, 1.7}) {
    SCOPED_TRACE(testing::Message() << "time " << t);
    pSetAnimTime(h, float(t), "");
    pUpdateWorld(1);
    EXPECT_NEAR(pAnimTime(h, ""), t, 1e-6);
    const std::vector<std::uint32_t> skinned = Frame();
    const std::vector<Vec> want = Expected(arm, h, t * arm.fps);
    ExpectVertices(Vertices(surface), want);
    // The frame: what a plain mesh of those vertices covers, and nothing else.
    pHideEntity(h);
    PHandle reference = Reference(want, surface);
    const std::vector<std::uint32_t> expected = Frame();
    pFreeEntity(reference);
    pShowEntity(h);
    EXPECT_GT(Lit(expected), 300);
    EXPECT_LE(Differing(skinned, expected), 3);
    if (HasFailure()) return;
  }
  EXPECT_EQ(pAnimating(h, ""), 1);
  EXPECT_FLOAT_EQ(pAnimLength(h, ""), 2.0f);
  EXPECT_EQ(pAnimSeq(h, ""), 0);
}

TEST_F(ModelAnimation, PlayOnceEndsOnItsLastFrame) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  pAnimate(h, 3, 1.0f, 0, 0, "");
  pUpdateWorld(1);
  pwindow::AdvanceClockForTesting(5000);
  pUpdateWorld(1);
  EXPECT_EQ(pAnimating(h, ""), 0);
  Frame();
  const std::vector<Vec> last = Expected(arm, h, arm.last_frame);
  ExpectVertices(Vertices(AsMesh(h)->surfaces.at(0)), last);
  // The track is gone at the next step; the bones keep that pose.
  pwindow::AdvanceClockForTesting(100);
  pUpdateWorld(1);
  EXPECT_TRUE(AsMesh(h)->controller->tracks.empty());
  Frame();
  ExpectVertices(Vertices(AsMesh(h)->surfaces.at(0)), last);
  // Mode 7 plays once too; mode -1 stops.
  pAnimate(h, 7, 1.0f, 0, 0, "");
  EXPECT_EQ(AsMesh(h)->controller->tracks.at(0)->mode, 3);
  pAnimate(h, -1, 1.0f, 0, 0, "Elbow");
  EXPECT_EQ(pAnimating(h, ""), 0);
}

TEST_F(ModelAnimation, StepsStayExactAfterHoursAndAcrossTheClocksWrap) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  // Half a second before the 32-bit millisecond clock wraps, after 49 days of uptime.
  pwindow::SetClockForTesting(0xFFFFFFFFu - 500u);
  pAnimate(h, 1, 1.0f, 0, 0, "");
  pUpdateWorld(1);
  for (int step = 1; step <= 4; ++step) {
    pwindow::AdvanceClockForTesting(250);
    pUpdateWorld(1);
    // Real time runs on between the calls: a few milliseconds at most.
    EXPECT_NEAR(pAnimTime(h, ""), 0.25 * step, 0.03) << "step " << step;
  }
}

TEST_F(ModelAnimation, RiggedModelWithoutSequencesStandsInItsRestPose) {
  const Arm arm = Arm::Standard();
  b3dw::Scene scene = arm.Scene();
  scene.roots[0].anim.reset();
  PHandle h = pLoadAnimMesh(Write(scene, "still.b3d").c_str(), 0);
  pPositionEntity(h, 0.5f, -3, 10, 0);
  ASSERT_NE(AsMesh(h)->skeleton, nullptr);
  EXPECT_EQ(AsMesh(h)->controller, nullptr);
  pUpdateWorld(1);
  Frame();
  const pelm::Matrix4& world = AsMesh(h)->GetWorldMatrix();
  std::vector<Vec> rest;
  for (const Vec& v : arm.vertices) rest.push_back(Placed(world, v));
  ExpectVertices(Vertices(AsMesh(h)->surfaces.at(0)), rest);
}

TEST_F(ModelAnimation, FreeingTakesEveryEntryOutOfTheAnimatedList) {
  // Keys on the mesh node itself and a skeleton below it: listed once for each.
  Arm arm = Arm::Standard();
  b3dw::Scene scene = arm.Scene();
  scene.roots[0].keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition, .keys = {{.frame = 0}, {.frame = 20}}});
  PHandle h = pLoadAnimMesh(Write(scene, "twice.b3d").c_str(), 0);
  pelm::Mesh* mesh = AsMesh(h);
  int entries = 0;
  for (pelm::Mesh* m : pelm::AnimatedMeshList) entries += m == mesh;
  EXPECT_EQ(entries, 2);
  pFreeEntity(h);
  EXPECT_FALSE(pelm::AnimatedMeshList.Contains(mesh));
  pUpdateWorld(1);
}

TEST_F(ModelAnimation, EachCameraDrawsWhatItSees) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  pAnimate(h, 1, 0.0f, 0, 0, "");
  pSetAnimTime(h, 0.5f, "");
  // The first camera sees the arm in the left half; the second, after it, looks away.
  pCameraViewport(camera, 0, 0, kWidth / 2, kHeight);
  PHandle away = pCreateCamera(0);
  pCameraClsColor(away, 0, 0, 0);
  pCameraViewport(away, kWidth / 2, 0, kWidth / 2, kHeight);
  pRotateEntity(away, 0, 180, 0, 0);
  pUpdateWorld(1);
  const std::vector<std::uint32_t> frame = Frame();
  int left = 0, right = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ((x < kWidth / 2) ? left : right) += (frame[std::size_t(y * kWidth + x)] & 0xFFFFFF) != 0;
  EXPECT_GT(left, 100);
  EXPECT_EQ(right, 0);
}

TEST_F(ModelAnimation, NodeAnimatedHierarchyFollowsItsKeys) {
  // Base (with the sequence) > Lid (moves up and turns) > Knob (slides out and grows).
  b3dw::Scene scene;
  auto node = [](const char* name, std::array<float, 3> position) {
    b3dw::Node n;
    n.name = name;
    n.position = position;
    return n;
  };
  b3dw::Node base = node("Base", {0, 0, 10});
  base.anim = b3dw::Anim{.flags = 0, .frames = 21, .fps = 10, .sequences = {}};
  b3dw::Node lid = node("Lid", {0, 1, 0});
  lid.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition,
                                .keys = {{.frame = 0, .position = {0, 1, 0}}, {.frame = 20, .position = {0, 3, 0}}}});
  // A quarter turn about y over the sequence (the file holds the conjugate, see arm.h).
  const std::array<float, 4> quarter = Arm::FileRotation(AxisAngle({0, 1, 0}, 90));
  lid.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kRotation,
                                .keys = {{.frame = 0}, {.frame = 20, .rotation = quarter}}});
  b3dw::Node knob = node("Knob", {1, 0, 0});
  knob.scale = {2, 2, 2};
  knob.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition,
                                 .keys = {{.frame = 0, .position = {1, 0, 0}}, {.frame = 20, .position = {3, 0, 0}}}});
  lid.children.push_back(knob);
  base.children.push_back(lid);
  scene.roots.push_back(base);
  PHandle root = pLoadAnimMesh(Write(scene, "box.b3d").c_str(), 0);
  PHandle lid_h = pFindChild(root, "Lid");
  PHandle knob_h = pFindChild(root, "Knob");
  ASSERT_NE(lid_h, 0u);
  ASSERT_NE(knob_h, 0u);
  pAnimate(root, 1, 0.0f, 0, 0, "");
  pSetAnimTime(root, 1.0f, "");  // frame 10, halfway
  pUpdateWorld(1);
  EXPECT_NEAR(pEntityY(lid_h, 0), 2.0f, 1e-5);
  EXPECT_NEAR(pEntityX(knob_h, 0), 2.0f, 1e-5);
  // The knob's own scale keys are absent: it keeps its file scale 2, once.
  EXPECT_NEAR(AsMesh(knob_h)->anim_scale.x, 2.0f, 1e-5);
  // In the world: the lid turned 45 degrees about y carries the knob's offset (2, 0, 0).
  const Vec offset = Rotate(AxisAngle({0, 1, 0}, 45), {2, 0, 0});
  EXPECT_NEAR(pEntityX(knob_h, 1), offset.x, 1e-4);
  EXPECT_NEAR(pEntityY(knob_h, 1), 2.0f, 1e-4);
  EXPECT_NEAR(pEntityZ(knob_h, 1), 10 + offset.z, 1e-4);
  // Node animation answers "not animating" even while it plays.
  EXPECT_EQ(pAnimating(lid_h, ""), 0);
  EXPECT_NEAR(pAnimTime(lid_h, ""), 1.0f, 1e-6);
}

}  // namespace
}  // namespace skeletal_test
