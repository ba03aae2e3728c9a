// Sequences through the exports: cut and loaded sequences play, transitions mix the two poses
// as weights say (mixed here by hand), multi-sequence models keep their meshes in step, and
// node-animated roots take sequences from other files.
#include <cmath>

#include "animated_scene.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/selfanimator.h"
#include "platform/window/clock.h"

namespace skeletal_test {
namespace {

void ExpectVertices(const std::vector<pelm::Vertex>& got, const std::vector<Vec>& want, double tolerance = 3e-4) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "vertex " << i);
    EXPECT_NEAR(got[i].x, want[i].x, tolerance);
    EXPECT_NEAR(got[i].y, want[i].y, tolerance);
    EXPECT_NEAR(got[i].z, want[i].z, tolerance);
  }
}

// The standard arm keyed on to frame 40, played as two sequences, 0..20 and 20..40.
Arm TwoSequenceArm() {
  Arm a = Arm::Standard();
  a.last_frame = 40;
  a.bones[0].keys.push_back({30, Vec{0, 1, 0}, AxisAngle({0, 0, 1}, -20)});
  a.bones[0].keys.push_back({40, Vec{0, 0, 0}, AxisAngle({0, 0, 1}, 10)});
  a.bones[1].keys.push_back({40, std::nullopt, AxisAngle({1, 0, 0}, -40)});
  return a;
}
b3dw::Scene TwoSequenceScene(const Arm& a) {
  b3dw::Scene s = a.Scene(2);
  s.roots[0].anim->sequences = {{0, 20, 10}, {20, 40, 10}};
  return s;
}

using Sequences = AnimatedScene;

TEST_F(Sequences, CutAndLoadedSequencesPlay) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  pelm::Surface* surface = AsMesh(h)->surfaces.at(0);
  // Frames 10..20 as a sequence of its own: its time 0.3 is frame 13.
  ASSERT_EQ(pExtractAnimSeq(h, 10, 20, 0), 1);
  pAnimate(h, 1, 0.0f, 1, 0, "");
  pSetAnimTime(h, 0.3f, "");
  pUpdateWorld(1);
  EXPECT_FLOAT_EQ(pAnimLength(h, ""), 1.0f);
  EXPECT_EQ(pAnimSeq(h, ""), 1);
  Frame();
  ExpectVertices(Vertices(surface), Expected(arm, h, 13));

  // The same skeleton keyed otherwise, from another file.
  Arm other = Arm::Standard();
  other.bones[0].keys = {{0, Vec{0, 0, 0}, AxisAngle({1, 0, 0}, 0)}, {20, Vec{0, -1, 0}, AxisAngle({1, 0, 0}, 80)}};
  other.bones[2].keys = {{0, std::nullopt, AxisAngle({0, 0, 1}, 0)}, {20, std::nullopt, AxisAngle({0, 0, 1}, 60)}};
  ASSERT_EQ(pLoadAnimSeq(h, Write(other.Scene(), "wave.b3d").c_str()), 2);
  pAnimate(h, 1, 0.0f, 2, 0, "");
  pSetAnimTime(h, 0.5f, "");
  pUpdateWorld(1);
  Frame();
  ExpectVertices(Vertices(surface), Expected(other, h, 5));
}

TEST_F(Sequences, LoadingKeepsTheSequenceNumbersOfEveryMeshAligned) {
  // A plain inner mesh shares the arm's sequence, so it has a controller but no skeleton; a
  // node-animated one has keys of its own that the other file does not hold.
  const Arm arm = Arm::Standard();
  b3dw::Scene scene = arm.Scene();
  b3dw::Node ring, tag;
  ring.name = "Ring";
  tag.name = "Tag";
  tag.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition, .keys = {{.frame = 0}, {.frame = 20, .position = {1, 0, 0}}}});
  scene.roots[0].children.push_back(ring);
  scene.roots[0].children.push_back(tag);
  PHandle h = pLoadAnimMesh(Write(scene, "ringed.b3d").c_str(), 0);
  pelm::Mesh* ring_mesh = AsMesh(pFindChild(h, "Ring"));
  pelm::Mesh* tag_mesh = AsMesh(pFindChild(h, "Tag"));
  ASSERT_NE(ring_mesh->controller, nullptr);
  ASSERT_EQ(ring_mesh->skeleton, nullptr);
  ASSERT_NE(tag_mesh->self_animator, nullptr);
  ASSERT_EQ(pLoadAnimSeq(h, Write(arm.Scene(), "again.b3d").c_str()), 1);
  EXPECT_EQ(ring_mesh->controller->sets.size(), 2u);
  EXPECT_EQ(tag_mesh->self_animator->sets.size(), 2u);
  // Sequence 1 plays on the whole model; the tag's empty set leaves it where it is.
  pAnimate(h, 1, 0.0f, 1, 0, "");
  pSetAnimTime(h, 0.5f, "");
  pUpdateWorld(1);
  EXPECT_EQ(pAnimSeq(h, ""), 1);
  EXPECT_FLOAT_EQ(pEntityX(pFindChild(h, "Tag"), 0), 0);
}

TEST_F(Sequences, TransitionMixesTheTwoPosesByTheirWeights) {
  const Arm arm = TwoSequenceArm();
  PHandle h = pLoadAnimMesh(Write(TwoSequenceScene(arm), "two.b3d").c_str(), 0);
  pPositionEntity(h, 0, -3, 10, 0);
  pelm::AnimController& controller = *AsMesh(h)->controller;
  ASSERT_EQ(controller.sets.size(), 2u);
  pAnimate(h, 1, 1.0f, 0, 0, "");
  pUpdateWorld(1);
  pwindow::AdvanceClockForTesting(300);
  pUpdateWorld(1);
  pAnimate(h, 1, 1.0f, 1, 1, "");
  ASSERT_EQ(controller.tracks.size(), 2u);
  pwindow::AdvanceClockForTesting(100);
  pUpdateWorld(1);
  const pelm::AnimTrack& from = *controller.tracks[0];
  const pelm::AnimTrack& to = *controller.tracks[1];
  // A quarter-second ramp on both, in track time.
  EXPECT_NEAR(to.weight, to.time / 0.25, 1e-4);
  EXPECT_NEAR(from.weight + to.weight, 1.0, 1e-5);
  ASSERT_GT(to.weight, 0.2f);
  ASSERT_LT(to.weight, 0.8f);
  // By hand: positions add by weight; rotations turn by each pose's share in track order.
  const std::vector<Pose> a = arm.LocalPoses(from.local_time * 10.0), b = arm.LocalPoses(20 + to.local_time * 10.0);
  std::vector<Pose> mixed(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    mixed[i].position = a[i].position * from.weight + b[i].position * to.weight;
    mixed[i].rotation = Mul(Slerp(Quat{}, a[i].rotation, from.weight), Slerp(Quat{}, b[i].rotation, to.weight));
  }
  Frame();
  const pelm::Matrix4& world = AsMesh(h)->GetWorldMatrix();
  std::vector<Vec> want;
  for (const Vec& v : arm.PosedFrom(mixed)) want.push_back(Placed(world, v));
  ExpectVertices(Vertices(AsMesh(h)->surfaces.at(0)), want);
  // After the ramp the old track stops, and is gone at the next step.
  pwindow::AdvanceClockForTesting(300);
  pUpdateWorld(1);
  EXPECT_EQ(controller.tracks[0]->active, 0);
  pwindow::AdvanceClockForTesting(10);
  pUpdateWorld(1);
  ASSERT_EQ(controller.tracks.size(), 1u);
  EXPECT_FLOAT_EQ(controller.tracks[0]->weight, 1);
  EXPECT_EQ(pAnimSeq(h, ""), 1);
  // Without a transition the new track replaces the old one at once.
  pAnimate(h, 1, 1.0f, 0, 0, "");
  EXPECT_EQ(controller.tracks.size(), 1u);
}

// Base (two sequences: frames 0..10 and 10..30) > Lid, moving up by its own keys.
b3dw::Scene BoxScene() {
  b3dw::Scene scene;
  scene.version = 2;
  b3dw::Node base;
  base.name = "Base";
  base.anim = b3dw::Anim{.flags = 0, .frames = 0, .fps = 0, .sequences = {{0, 10, 10}, {10, 30, 10}}};
  b3dw::Node lid;
  lid.name = "Lid";
  lid.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition,
                                .keys = {{.frame = 0, .position = {0, 0, 0}},
                                         {.frame = 10, .position = {0, 1, 0}},
                                         {.frame = 30, .position = {0, 5, 0}}}});
  b3dw::Node knob;
  knob.name = "Knob";
  knob.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition,
                                 .keys = {{.frame = 0, .position = {0, 0, 0}}, {.frame = 30, .position = {3, 0, 0}}}});
  lid.children.push_back(knob);
  base.children.push_back(lid);
  scene.roots.push_back(base);
  return scene;
}

TEST_F(Sequences, EveryMeshOfAModelHasTheModelsSequences) {
  PHandle base = pLoadAnimMesh(Write(BoxScene(), "box.b3d").c_str(), 0);
  PHandle lid = pFindChild(base, "Lid"), knob = pFindChild(base, "Knob");
  // Sequence 1 exists for the lid and for the knob below it, and means frames 10..30 there.
  pAnimate(base, 1, 0.0f, 1, 0, "");
  pSetAnimTime(base, 1.0f, "");
  pUpdateWorld(1);
  EXPECT_NEAR(pEntityY(lid, 0), 3.0f, 1e-5);
  EXPECT_NEAR(pEntityX(knob, 0), 2.0f, 1e-5);
  EXPECT_FLOAT_EQ(pAnimLength(lid, ""), 2.0f);
  pAnimate(base, 1, 0.0f, 0, 0, "");
  pSetAnimTime(base, 0.5f, "");
  pUpdateWorld(1);
  EXPECT_NEAR(pEntityY(lid, 0), 0.5f, 1e-5);
  EXPECT_NEAR(pEntityX(knob, 0), 0.5f, 1e-5);
  // Cutting reaches every mesh; the root answers its own index. The cut shows frames 10..20
  // of every node, also of the knob, which has no key inside them.
  EXPECT_EQ(pExtractAnimSeq(base, 10, 20, 1), 2);
  pAnimate(base, 1, 0.0f, 2, 0, "");
  pSetAnimTime(base, 0.5f, "");
  pUpdateWorld(1);
  EXPECT_NEAR(pEntityY(lid, 0), 2.0f, 1e-5);
  EXPECT_NEAR(pEntityX(knob, 0), 1.5f, 1e-5);
}

TEST_F(Sequences, NodeAnimatedRootLoadsSequencesFromOtherFiles) {
  auto door = [](std::array<float, 3> to) {
    b3dw::Scene s;
    b3dw::Node d;
    d.name = "Door";
    d.anim = b3dw::Anim{.flags = 0, .frames = 21, .fps = 10, .sequences = {}};
    d.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition,
                                .keys = {{.frame = 0, .position = {0, 0, 0}}, {.frame = 20, .position = to}}});
    s.roots.push_back(d);
    return s;
  };
  PHandle h = pLoadAnimMesh(Write(door({1, 0, 0}), "door.b3d").c_str(), 0);
  ASSERT_EQ(pLoadAnimSeq(h, Write(door({0, 4, 0}), "lift.b3d").c_str()), 1);
  pAnimate(h, 1, 0.0f, 1, 0, "");
  pSetAnimTime(h, 1.0f, "");
  pUpdateWorld(1);
  EXPECT_NEAR(pEntityX(h, 0), 0.0f, 1e-5);
  EXPECT_NEAR(pEntityY(h, 0), 2.0f, 1e-5);
}

}  // namespace
}  // namespace skeletal_test
