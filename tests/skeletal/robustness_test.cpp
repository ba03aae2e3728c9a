// What hosts and files can get wrong: the export checks and their texts, bad sequence numbers,
// sequences of no length, files without sequences, vertices naming no bone, bone names naming
// nothing; and skinned meshes picked and copied.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "animated_scene.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/skeleton.h"
#include "platform/window/clock.h"

namespace skeletal_test {
namespace {

using Robustness = AnimatedScene;
using RobustnessDeathTest = AnimatedScene;

// A node moved by its keys; frames 0 for no sequence at all.
b3dw::Scene DoorScene(int frames) {
  b3dw::Scene s;
  b3dw::Node d;
  d.name = "Door";
  if (frames > 0) d.anim = b3dw::Anim{.flags = 0, .frames = frames, .fps = 10, .sequences = {}};
  d.keys.push_back(b3dw::Keys{.flags = b3dw::Keys::kPosition,
                              .keys = {{.frame = 0, .position = {0, 0, 0}}, {.frame = 20, .position = {1, 0, 0}}}});
  s.roots.push_back(d);
  return s;
}

TEST_F(RobustnessDeathTest, ExportChecksAndBadSequencesAreReported) {
  PHandle arm = LoadArm(Arm::Standard());
  PHandle door = pLoadAnimMesh(Write(DoorScene(21), "door.b3d").c_str(), 0);
  // Keys and no sequence: node animation alone, without a controller.
  PHandle keyed = pLoadAnimMesh(Write(DoorScene(0), "keyed.b3d").c_str(), 0);
  PHandle plain = pCreateMesh(0);
  // Keys for the arm's skeleton, but no sequence to play them in.
  b3dw::Scene no_sequence = Arm::Standard().Scene();
  no_sequence.roots[0].anim.reset();
  const std::string no_sequence_file = Write(no_sequence, "still.b3d");
  struct Case {
    std::function<void()> call;
    const char* function;
    const char* message;
  } cases[] = {
      {[&] { pAnimate(0, 1, 1, 0, 0, ""); }, "pAnimate", "Entity does not exists!"},
      {[&] { pAnimate(camera, 1, 1, 0, 0, ""); }, "pAnimate", "Entity is not mesh!"},
      {[&] { pAnimTime(plain, ""); }, "pAnimTime", "Entity is not animated mesh!"},
      {[&] { pSetAnimSpeed(keyed, 2, ""); }, "pSetAnimSpeed", "Entity is not animated mesh!"},
      {[&] { pAnimSpeed(keyed, ""); }, "pAnimSpeed", "Entity is not animated mesh!"},
      {[&] { pAnimate(arm, 1, 1, 1, 0, ""); }, "AnimController::Animate", "Animation sequence does not exists!"},
      {[&] { pAnimate(door, 1, 1, -1, 0, ""); }, "SelfAnimator::Animate", "Animation sequence does not exists!"},
      {[&] { pExtractAnimSeq(arm, 0, 5, 3); }, "AnimController::ExtractAnimationSet",
       "Animation sequence does not exists!"},
      {[&] { pLoadAnimSeq(arm, no_sequence_file.c_str()); }, "AnimController::LoadAnimationSet",
       "Animation does not found in file!"},
      {[&] { pLoadAnimSeq(door, (folder + "/missing.b3d").c_str()); }, "DX9_LoadMesh",
       "Can't load mesh! File does not exists!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), ReportText(c.function, c.message));
  }
}

TEST_F(Robustness, SequencesOfNoLengthShowTheirStart) {
  // One frame: the sequence runs from frame 0 to frame 0.
  PHandle door = pLoadAnimMesh(Write(DoorScene(1), "door.b3d").c_str(), 0);
  Arm arm = Arm::Standard();
  arm.last_frame = 0;
  PHandle h = LoadArm(arm);
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    pAnimate(door, mode, 1, 0, 0, "");
    pAnimate(h, mode, 1, 0, 0, "");
    pSetAnimTime(h, 0.5f, "");
    pUpdateWorld(1);
    pwindow::AdvanceClockForTesting(250);
    pUpdateWorld(1);
    Frame();
    EXPECT_FLOAT_EQ(pAnimLength(h, ""), 0);
    EXPECT_FLOAT_EQ(pAnimTime(h, ""), 0);
    EXPECT_FLOAT_EQ(pEntityX(door, 0), 0);
    for (const pelm::Vertex& v : Vertices(AsMesh(h)->surfaces.at(0)))
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
  EXPECT_EQ(pExtractAnimSeq(h, 0, 0, 0), 1);
}

// Frame ranges from anywhere in the int range: lengths and key times are taken in 64 bits
// (the sanitizer build reports a signed overflow), a length beyond the range is held at its end.
TEST_F(Robustness, FrameRangesAnywhereInTheIntRangeExtractAndPlay) {
  PHandle arm = LoadArm(Arm::Standard());
  PHandle door = pLoadAnimMesh(Write(DoorScene(21), "door.b3d").c_str(), 0);
  struct Range {
    int first, last;
  } ranges[] = {{5, 15}, {INT_MIN, 10}, {-10, INT_MAX}, {INT_MIN, INT_MAX}};
  for (PHandle h : {arm, door}) {
    double ten_frames = 0;  // the length of 5..15, at the set's own rate
    for (const Range& r : ranges) {
      SCOPED_TRACE(testing::Message() << r.first << ".." << r.last);
      const int sequence = pExtractAnimSeq(h, r.first, r.last, 0);
      pAnimate(h, 1, 1, sequence, 0, "");
      pUpdateWorld(1);
      pwindow::AdvanceClockForTesting(100);
      pUpdateWorld(1);
      if (ten_frames == 0) ten_frames = pAnimLength(h, "");
      const double frames = std::min(static_cast<double>(r.last) - r.first, double{INT_MAX});
      EXPECT_NEAR(pAnimLength(h, "") / ten_frames, frames / 10, frames * 1e-6);
      EXPECT_TRUE(std::isfinite(pAnimTime(h, "")));
    }
  }
}

TEST_F(Robustness, VerticesNamingNoBoneFollowTheEntity) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  pelm::Surface* surface = AsMesh(h)->surfaces.at(0);
  // Bone 200 is not in the skeleton, nor in any slot of the palette.
  int count = 0;
  pelm::Vertex* bind = const_cast<pelm::Vertex*>(surface->LockBindPose(&count));
  bind[0].indices = 200;
  surface->UnlockBindPose();
  pAnimate(h, 1, 0.0f, 0, 0, "");
  pSetAnimTime(h, 1.0f, "");
  pUpdateWorld(1);
  Frame();
  const Vec at = Placed(AsMesh(h)->GetWorldMatrix(), arm.vertices[0]);
  const pelm::Vertex v = Vertices(surface)[0];
  EXPECT_NEAR(v.x, at.x, 1e-4);
  EXPECT_NEAR(v.y, at.y, 1e-4);
  EXPECT_NEAR(v.z, at.z, 1e-4);
  // A bone name that names no bone starts nothing and stops nothing.
  pAnimate(h, 1, 1.0f, 0, 0, "Tail");
  EXPECT_EQ(pAnimating(h, "Tail"), 0);
  EXPECT_EQ(pAnimating(h, ""), 1);
}

TEST_F(Robustness, PicksHitThePosedSkin) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  pEntityPickMode(h, 2, 0);
  pAnimate(h, 1, 0.0f, 0, 0, "");
  pSetAnimTime(h, 1.6f, "");
  pUpdateWorld(1);
  const std::vector<Vec> posed = Expected(arm, h, 16);
  const std::vector<pelm::Triangle> triangles = Triangles(AsMesh(h)->surfaces.at(0));
  // The triangle whose centre is nearest the camera at the origin: the ray to it hits it first.
  Vec target;
  double best = 1e9;
  for (const pelm::Triangle& t : triangles) {
    const Vec c = (posed[t.i0] + posed[t.i1] + posed[t.i2]) * (1.0 / 3);
    const double d = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    if (d < best) best = d, target = c;
  }
  // Before the frame (the vertex buffer in its bind pose) and after it (the buffer posed by
  // software skinning): the skin is taken from the bind pose each time.
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "after drawing" : "before drawing");
    if (drawn) Frame();
    ASSERT_EQ(pLinePick(0, 0, 0, float(target.x), float(target.y), float(target.z), 0), h);
    EXPECT_NEAR(pPickedX(), target.x, 1e-3);
    EXPECT_NEAR(pPickedY(), target.y, 1e-3);
    EXPECT_NEAR(pPickedZ(), target.z, 1e-3);
  }
}

TEST_F(Robustness, CopiesAnimateOnTheirOwn) {
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  PHandle copy = pCopyMesh(h, 0);
  pPositionEntity(copy, -3, -3, 12, 0);
  pEntityFX(copy, 1);
  ASSERT_NE(AsMesh(copy)->skeleton, nullptr);
  ASSERT_NE(AsMesh(copy)->skeleton, AsMesh(h)->skeleton);
  EXPECT_TRUE(pelm::AnimatedMeshList.Contains(AsMesh(copy)));
  pAnimate(h, 1, 0.0f, 0, 0, "");
  pAnimate(copy, 1, 0.0f, 0, 0, "");
  pSetAnimTime(h, 0.4f, "");
  pSetAnimTime(copy, 1.3f, "");
  pUpdateWorld(1);
  Frame();
  const std::vector<pelm::Vertex> a = Vertices(AsMesh(h)->surfaces.at(0));
  const std::vector<pelm::Vertex> b = Vertices(AsMesh(copy)->surfaces.at(0));
  const std::vector<Vec> want_a = Expected(arm, h, 4), want_b = Expected(arm, copy, 13);
  for (std::size_t i = 0; i < want_a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(a[i].x, want_a[i].x, 3e-4);
    EXPECT_NEAR(a[i].y, want_a[i].y, 3e-4);
    EXPECT_NEAR(b[i].x, want_b[i].x, 3e-4);
    EXPECT_NEAR(b[i].y, want_b[i].y, 3e-4);
  }
  // Freeing the source leaves the copy playing.
  pFreeEntity(h);
  pUpdateWorld(1);
  Frame();
  EXPECT_NEAR(pAnimTime(copy, ""), 1.3f, 1e-5);
}

}  // namespace
}  // namespace skeletal_test
