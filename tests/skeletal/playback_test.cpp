// Play positions, key sets, tracks, fades and cuts of skeletal and node animation, checked on
// records built in the test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/loaders/b3dloader.h"
#include "engine/mesh.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/selfanimator.h"
#include "engine/skeletal/skeleton.h"

namespace skeletal_test {
namespace {

using pelm::AnimationSet;
using pelm::AnimController;
using pelm::AnimTrack;
using pelm::BoneKey;
using pelm::Quaternion;
using pelm::Vector3;

TEST(PlayPosition, ByModeAndLength) {
  struct Case {
    int mode;
    float length, time;
    float want_time, want_local;
    int want_direction;
    bool want_playing;
  } cases[] = {
      {pelm::kAnimLoop, 2, 2.5f, 2.5f, 0.5f, 1, true},
      {pelm::kAnimLoop, 2, -0.5f, -0.5f, -0.5f, 1, true},  // before the first key: samples it
      {pelm::kAnimPingPong, 2, 0.5f, 0.5f, 0.5f, 1, true},
      {pelm::kAnimPingPong, 2, 2.5f, 2.5f, 1.5f, 0, true},  // odd number of lengths: backward
      {pelm::kAnimPingPong, 2, 4.5f, 4.5f, 0.5f, 1, true},
      {pelm::kAnimOnce, 2, 1.0f, 1.0f, 1.0f, 1, true},
      {pelm::kAnimOnce, 2, 2.5f, 2.0f, 2.0f, 1, false},  // ends on its last frame, not frame 0
      // Sets of no length sample their start, never not-a-number.
      {pelm::kAnimLoop, 0, 1.0f, 1.0f, 0.0f, 1, true},
      {pelm::kAnimPingPong, 0, 1.0f, 1.0f, 0.0f, 1, true},
      {pelm::kAnimOnce, 0, 0.1f, 0.0f, 0.0f, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " length " << c.length << " time " << c.time);
    float time = c.time, local = -99;
    int direction = 1;
    EXPECT_EQ(pelm::StepPlay(c.mode, c.length, &time, &direction, &local), c.want_playing);
    EXPECT_FLOAT_EQ(time, c.want_time);
    EXPECT_FLOAT_EQ(local, c.want_local);
    EXPECT_EQ(direction, c.want_direction);
  }
}

TEST(AnimationSet, KeysMergeByFrameAndSortByTime) {
  AnimationSet set;
  set.AddKey(1, 1.0f, 10, Vector3(1, 2, 3), Quaternion(), BoneKey::kPosition);
  set.AddKey(1, 0.5f, 5, Vector3(9, 9, 9), Quaternion(), BoneKey::kPosition);
  set.AddKey(1, 0.5f, 6, Vector3(8, 8, 8), Quaternion(), BoneKey::kPosition);  // equal time: after frame 5
  set.AddKey(1, 7.0f, 10, Vector3(), Quaternion(0, 0, 1, 0), BoneKey::kRotation);  // same frame: merged
  const std::vector<BoneKey>& keys = set.keys.at(1);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].frame, 5);
  EXPECT_EQ(keys[1].frame, 6);
  EXPECT_EQ(keys[2].frame, 10);
  EXPECT_EQ(keys[2].flags, 3);
  EXPECT_FLOAT_EQ(keys[2].time, 1.0f);  // the first key's time stays
  EXPECT_FLOAT_EQ(keys[2].position.x, 1);
  EXPECT_FLOAT_EQ(keys[2].rotation.z, 1);
  // A later position of that frame overwrites.
  set.AddKey(1, 1.0f, 10, Vector3(4, 4, 4), Quaternion(), BoneKey::kPosition);
  EXPECT_FLOAT_EQ(set.keys.at(1)[2].position.x, 4);
  // A time equal to a key's samples that key; the one after it is the next.
  EXPECT_EQ(set.FindKeyAfter(1, 0.5f)->frame, 10);
}

TEST(AnimationSet, EachChannelInterpolatesOverItsOwnKeys) {
  AnimationSet set;
  const Quaternion quarter(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
  set.AddKey(1, 0.0f, 0, Vector3(), Quaternion(), BoneKey::kRotation);
  set.AddKey(1, 1.0f, 10, Vector3(2, 0, 0), Quaternion(), BoneKey::kPosition);
  set.AddKey(1, 2.0f, 20, Vector3(), quarter, BoneKey::kRotation);
  set.AddKey(1, 3.0f, 30, Vector3(4, 0, 0), Quaternion(), BoneKey::kPosition);
  Vector3 p(7, 7, 7);
  Quaternion q;
  set.Interpolate(1, 1.0f, &p, &q);
  // Position between its own keys at 1 and 3 (at 1: the first); rotation halfway to the
  // quarter turn, not pulled back to the identity by the position key at 1.
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_NEAR(q.z, std::sin(M_PI / 8), 1e-6);
  set.Interpolate(1, 2.0f, &p, &q);
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_NEAR(q.z, quarter.z, 1e-6);
  // A bone the set does not key leaves the outputs alone.
  Vector3 untouched(5, 6, 7);
  set.Interpolate(2, 1.0f, &untouched, &q);
  EXPECT_FLOAT_EQ(untouched.y, 6);
}

// A controller over a one-bone skeleton whose set i moves the bone to x = 10 (i + 1) at every key.
struct OneBone {
  OneBone() {
    auto root = std::make_unique<pelm::Bone>();
    root->SetPose(1, 0, 1, 0, 0, 0, 0, 1);
    root->name = "Root";
    auto arm = std::make_unique<pelm::Bone>();
    arm->SetPose(2, 0, 2, 0, 0, 0, 0, 1);
    arm->name = "Arm";
    arm->parent = root.get();
    root->AddChild(std::move(arm));
    skeleton = std::make_unique<pelm::Skeleton>(std::move(root));
    controller.skeleton = skeleton.get();
    for (int i = 0; i < 2; ++i) {
      auto set = std::make_unique<AnimationSet>();
      set->fps = 10;
      set->frame_count = 10;
      set->duration = 1;
      for (int f : {0, 10}) set->AddKey(1, f / 10.0f, f, Vector3(10.0f * (i + 1), 0, 0), Quaternion(), BoneKey::kPosition);
      controller.sets.push_back(std::move(set));
    }
  }
  float X() const { return skeleton->root->local_position.x; }
  std::unique_ptr<pelm::Skeleton> skeleton;
  AnimController controller;
};

TEST(AnimController, StartWithoutTransitionReplacesAtOnce) {
  OneBone b;
  b.controller.Animate(0, pelm::kAnimLoop, 1, 0, "");
  b.controller.Update(0.1f);
  EXPECT_FLOAT_EQ(b.X(), 10);
  AnimTrack* second = b.controller.Animate(1, pelm::kAnimLoop, 1, 0, "");
  ASSERT_EQ(b.controller.tracks.size(), 1u);
  EXPECT_EQ(b.controller.tracks[0].get(), second);
  EXPECT_FLOAT_EQ(second->weight, 1);
  b.controller.Update(0.1f);
  EXPECT_FLOAT_EQ(b.X(), 20);
  // The bone without keys keeps its rest position.
  EXPECT_FLOAT_EQ(b.skeleton->root->children[0]->local_position.y, 2);
  EXPECT_EQ(b.controller.TrackSetIndex(""), 1);
}

TEST(AnimController, TransitionCrossFadesOverAQuarterSecond) {
  OneBone b;
  b.controller.Animate(0, pelm::kAnimLoop, 1, 0, "");
  b.controller.Update(0.05f);
  AnimTrack* next = b.controller.Animate(1, pelm::kAnimLoop, 1, 1, "");
  AnimTrack* old = b.controller.tracks[0].get();
  EXPECT_FLOAT_EQ(next->weight, 0);
  b.controller.Update(0.1f);
  EXPECT_NEAR(old->weight, 0.6f, 1e-5);
  EXPECT_NEAR(next->weight, 0.4f, 1e-5);
  EXPECT_NEAR(b.X(), 0.6f * 10 + 0.4f * 20, 1e-4);
  b.controller.Update(0.2f);
  EXPECT_EQ(old->active, 0);
  EXPECT_FLOAT_EQ(next->weight, 1);
  b.controller.RemoveStoppedTracks();
  ASSERT_EQ(b.controller.tracks.size(), 1u);
  b.controller.Update(0.01f);
  EXPECT_FLOAT_EQ(b.X(), 20);
}

TEST(AnimController, RampsStayBetweenTheirEnds) {
  OneBone b;
  AnimTrack* t = b.controller.Animate(0, pelm::kAnimLoop, -1, 0, "");
  // Running backward in time, a ramp would extrapolate past its start value.
  t->FadeTo(0, 0.25f, true);
  b.controller.Update(0.1f);
  EXPECT_FLOAT_EQ(t->weight, 1);
  // A ramp of no length arrives at once, without dividing by zero.
  t->events.clear();
  t->FadeTo(0.25f, 0, true);
  t->ProcessEvents();
  EXPECT_FLOAT_EQ(t->weight, 0.25f);
  EXPECT_FALSE(std::isnan(t->weight));
}

TEST(AnimController, BoneNamesCompareWithoutCaseAndUnknownNamesStartNothing) {
  OneBone b;
  b.controller.Animate(0, pelm::kAnimLoop, 1, 0, "arm");
  ASSERT_EQ(b.controller.tracks.size(), 1u);
  EXPECT_EQ(b.controller.tracks[0]->bones.size(), 1u);
  b.controller.Animate(1, pelm::kAnimLoop, 1, 0, "ARM");
  ASSERT_EQ(b.controller.tracks.size(), 1u);
  EXPECT_EQ(b.controller.TrackSetIndex("Arm"), 1);
  EXPECT_EQ(b.controller.Animate(0, pelm::kAnimLoop, 1, 0, "Tail"), nullptr);
  EXPECT_EQ(b.controller.tracks.size(), 1u);
  // The root's own name names the whole skeleton.
  EXPECT_EQ(b.controller.Animate(0, pelm::kAnimLoop, 1, 0, "root")->bones.size(), 2u);
  // Queries on a name without a track.
  EXPECT_FALSE(b.controller.IsAnimating("Tail"));
  EXPECT_FLOAT_EQ(b.controller.TrackLength("Tail"), 0);
  EXPECT_FLOAT_EQ(b.controller.TrackSpeed("Tail"), 0);
}

TEST(AnimController, PlayOnceHoldsItsLastFrame) {
  OneBone b;
  b.controller.sets[0]->keys.clear();
  b.controller.sets[0]->AddKey(1, 0, 0, Vector3(1, 0, 0), Quaternion(), BoneKey::kPosition);
  b.controller.sets[0]->AddKey(1, 1, 10, Vector3(5, 0, 0), Quaternion(), BoneKey::kPosition);
  b.controller.Animate(0, pelm::kAnimOnce, 1, 0, "");
  b.controller.Update(0.5f);
  EXPECT_FLOAT_EQ(b.X(), 3);
  b.controller.Update(0.7f);
  EXPECT_FALSE(b.controller.IsAnimating(""));
  EXPECT_FLOAT_EQ(b.X(), 5);
  b.controller.RemoveStoppedTracks();
  EXPECT_TRUE(b.controller.tracks.empty());
  EXPECT_FLOAT_EQ(b.X(), 5);
}

TEST(AnimController, CutsAreRebasedOnTheirFirstFrame) {
  AnimController c;
  auto set = std::make_unique<AnimationSet>();
  set->fps = 10;
  for (int f : {0, 10, 20}) set->AddKey(1, f / 10.0f, f, Vector3(float(f), 0, 0), Quaternion(), BoneKey::kPosition);
  for (int f : {5, 15}) set->AddKey(2, f / 10.0f, f, Vector3(float(f), 0, 0), Quaternion(), BoneKey::kPosition);
  set->AddKey(3, 3.0f, 30, Vector3(1, 1, 1), Quaternion(), BoneKey::kPosition);
  c.sets.push_back(std::move(set));
  ASSERT_EQ(c.ExtractAnimationSet(0, 10, 20), 1);
  const AnimationSet& cut = *c.sets[1];
  EXPECT_EQ(cut.frame_count, 10);
  EXPECT_FLOAT_EQ(cut.duration, 1);
  ASSERT_EQ(cut.keys.at(1).size(), 2u);
  EXPECT_FLOAT_EQ(cut.keys.at(1)[0].time, 0);
  // The second bone's keys stay half a second in, between keys at the cut's ends sampled
  // from the source: the bones stay in step.
  const std::vector<BoneKey>& second = cut.keys.at(2);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_FLOAT_EQ(second[0].time, 0);
  EXPECT_FLOAT_EQ(second[0].position.x, 10);
  EXPECT_FLOAT_EQ(second[1].time, 0.5f);
  EXPECT_EQ(second[1].frame, 15);
  EXPECT_FLOAT_EQ(second[2].time, 1);
  EXPECT_FLOAT_EQ(second[2].position.x, 15);
  // A bone keyed only outside the cut holds that key's pose throughout.
  ASSERT_EQ(cut.keys.at(3).size(), 2u);
  EXPECT_FLOAT_EQ(cut.keys.at(3)[0].position.x, 1);
}

using AnimControllerDeathTest = testing::Test;

TEST_F(AnimControllerDeathTest, BadSequenceIndexIsReported) {
  OneBone b;
  EXPECT_EXIT(b.controller.Animate(2, pelm::kAnimLoop, 1, 0, ""), testing::ExitedWithCode(1),
              "AnimController::Animate\\(\\)\nError message:\nAnimation sequence does not exists!");
  EXPECT_EXIT(b.controller.ExtractAnimationSet(-1, 0, 1), testing::ExitedWithCode(1),
              "AnimController::ExtractAnimationSet\\(\\)\nError message:\nAnimation sequence does not exists!");
}

TEST(AnimController, WithoutASkeletonStartsNothing) {
  AnimController c;
  c.sets.push_back(std::make_unique<AnimationSet>());
  EXPECT_EQ(c.Animate(5, pelm::kAnimLoop, 1, 0, ""), nullptr);
}

// ---- Node animation -------------------------------------------------------------------------

TEST(SelfAnimationSet, SameFrameKeysFillOnlyWhatIsMissing) {
  pelm::SelfAnimationSet set;
  set.AddKey(0, 0, 4, Vector3(1, 0, 0), Vector3(1, 1, 1), Quaternion(), pelm::NodeKey::kPosition);
  set.AddKey(0, 0, 4, Vector3(), Vector3(1, 1, 1), Quaternion(0, 1, 0, 0), pelm::NodeKey::kRotation);
  set.AddKey(0, 0, 4, Vector3(9, 0, 0), Vector3(1, 1, 1), Quaternion(), pelm::NodeKey::kPosition);
  ASSERT_EQ(set.keys.at(0).size(), 1u);
  const pelm::NodeKey& k = set.keys.at(0)[0];
  EXPECT_EQ(k.flags, 3);
  EXPECT_FLOAT_EQ(k.position.x, 1);
  EXPECT_FLOAT_EQ(k.rotation.y, 1);
}

pelm::B3DNode KeyedNode() {
  pelm::B3DNode node;
  node.name = "Door";
  node.position = Vector3(1, 2, 3);
  node.scale = Vector3(2, 2, 2);
  // Two sequences over one timeline: frames 0..10 slide along x, 10..30 along y.
  node.sequences = {{0, 0, 10, 10}, {0, 10, 30, 10}};
  for (int f : {0, 10, 30}) {
    pelm::AnimKey k;
    k.flags = pelm::AnimKey::kPosition;
    k.frame = f;
    k.position = f <= 10 ? Vector3(float(f), 0, 0) : Vector3(10, float(f - 10), 0);
    node.keys.push_back(k);
  }
  return node;
}

TEST(SelfAnimator, OneSetPerSequenceWithItsOwnFrames) {
  pelm::Mesh mesh;
  pelm::SelfAnimator::Create(&mesh, KeyedNode(), {});
  pelm::SelfAnimator& a = *mesh.self_animator;
  ASSERT_EQ(a.sets.size(), 2u);
  EXPECT_FLOAT_EQ(a.sets[0]->duration, 1);
  EXPECT_FLOAT_EQ(a.sets[1]->duration, 2);
  ASSERT_EQ(a.sets[1]->keys.at(0).size(), 2u);
  EXPECT_FLOAT_EQ(a.sets[1]->keys.at(0)[0].time, 0);
  // Keys without scale or rotation hold the node's own.
  EXPECT_FLOAT_EQ(a.sets[0]->keys.at(0)[0].scale.x, 2);
  a.Animate(1, pelm::kAnimLoop, 1);
  a.Update(1.0f);
  EXPECT_FLOAT_EQ(mesh.position.x, 10);
  EXPECT_FLOAT_EQ(mesh.position.y, 10);
  EXPECT_FLOAT_EQ(mesh.anim_scale.x, 2);
  // Play-once ends on the last frame of the sequence.
  a.Animate(0, pelm::kAnimOnce, 1);
  a.Update(5.0f);
  EXPECT_EQ(a.active, 0);
  EXPECT_FLOAT_EQ(mesh.position.x, 10);
  EXPECT_FLOAT_EQ(mesh.position.y, 0);
  delete mesh.self_animator;
  mesh.self_animator = nullptr;
}

TEST(SelfAnimator, ScaleUnderAScaledParentAppliesOnce) {
  pelm::Mesh parent, child;
  parent.anim_scale = Vector3(3, 3, 3);
  child.SetParent(&parent);
  pelm::B3DNode node = KeyedNode();
  pelm::SelfAnimator::Create(&child, node, {});
  child.anim_scale = Vector3(6, 6, 6);  // as the model builder leaves it: 2 x the parent's 3
  pelm::SelfAnimator& a = *child.self_animator;
  // Keys loaded later without a scale fill it with the node's own 2, not the total 6.
  pelm::SelfAnimationSet extra;
  extra.fps = 10;
  a.AddNodeKeys(node, &extra);
  EXPECT_FLOAT_EQ(extra.keys.at(0)[0].scale.x, 2);
  a.Animate(0, pelm::kAnimLoop, 1);
  a.Update(0.5f);
  EXPECT_FLOAT_EQ(child.anim_scale.x, 6);
  // A set without keys leaves the entity as it is, rather than shrinking it to nothing.
  a.sets.push_back(std::make_unique<pelm::SelfAnimationSet>());
  a.Animate(2, pelm::kAnimLoop, 1);
  a.Update(0.5f);
  EXPECT_FLOAT_EQ(child.anim_scale.x, 6);
  EXPECT_FLOAT_EQ(child.position.x, 5);
  delete child.self_animator;
  child.self_animator = nullptr;
  child.SetParent(nullptr);
}

}  // namespace
}  // namespace skeletal_test
