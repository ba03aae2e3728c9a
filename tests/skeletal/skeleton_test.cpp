// Skeletons built from model files and posed by their keys, against the arm's pose computed
// independently in double precision; software skinning of vertices, unknown bones included.
// No device is needed: the skeleton and the skinning arithmetic stand alone.
#include "engine/skeletal/skeleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "arm.h"
#include "engine/loaders/b3dloader.h"
#include "engine/mesh.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/skin_workers.h"
#include "engine/surface.h"
#include "platform/gpukit/math.h"

namespace skeletal_test {
namespace {

using pelm::AnimationSet;
using pelm::AnimController;
using pelm::B3DNode;
using pelm::Matrix4;
using pelm::Skeleton;

// The arm read back from its file, built into a mesh as the model builder does: a controller
// with the node's sequences, the skeleton from the bone child, the controller on it.
struct BuiltArm {
  explicit BuiltArm(const b3dw::Scene& scene) {
    std::vector<std::uint8_t> bytes = b3dw::Write(scene);
    pelm::B3DLoader loader;
    std::vector<pelm::B3DTexture> textures;
    std::vector<pelm::B3DBrush> brushes;
    EXPECT_TRUE(loader.LoadMemory(bytes.data(), bytes.size(), root, textures, brushes));
    mesh.controller = new AnimController();
    for (const pelm::B3DSequence& s : root.sequences) mesh.controller->sets.push_back(AnimationSet::FromSequence(s));
    for (const B3DNode& child : root.children)
      if (child.bone_index == 1 || child.bone_index == B3DNode::kRootBone) Skeleton::CreateBone(&mesh, child, nullptr);
    mesh.controller->skeleton = mesh.skeleton;
  }
  ~BuiltArm() {
    delete mesh.controller;
    delete mesh.skeleton;
    mesh.controller = nullptr;
    mesh.skeleton = nullptr;
  }
  std::vector<pelm::Vertex> BindPose() const {
    const auto& v = root.tri_sets.at(0).vertices;
    std::vector<pelm::Vertex> out(v.size());
    std::memcpy(static_cast<void*>(out.data()), v.data(), v.size() * sizeof(pelm::Vertex));
    return out;
  }
  B3DNode root;
  pelm::Mesh mesh;
};

// The entity placement used below: turned 30 degrees about y, then moved.
const Quat kEntityTurn = AxisAngle({0, 1, 0}, 30);
const Vec kEntityMove{3, -1, 5};
Matrix4 EntityWorld() {
  pelm::Quaternion q(float(kEntityTurn.x), float(kEntityTurn.y), float(kEntityTurn.z), float(kEntityTurn.w));
  Matrix4 r = q.ToMatrix(), t, m;
  pgpukit::MatrixTranslation(&t, float(kEntityMove.x), float(kEntityMove.y), float(kEntityMove.z));
  pgpukit::MatrixMultiply(&m, &r, &t);
  return m;
}
Vec Place(Vec v) { return Rotate(kEntityTurn, v) + kEntityMove; }

void ExpectNear(const pelm::Vertex& got, Vec want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 2e-4) << what;
  EXPECT_NEAR(got.y, want.y, 2e-4) << what;
  EXPECT_NEAR(got.z, want.z, 2e-4) << what;
}

TEST(Skeleton, BuiltFromTheFileInNodeOrder) {
  BuiltArm arm(Arm::Standard().Scene());
  ASSERT_NE(arm.mesh.skeleton, nullptr);
  const pelm::Bone& shoulder = *arm.mesh.skeleton->root;
  EXPECT_EQ(shoulder.name, "Shoulder");
  EXPECT_EQ(shoulder.palette_index, 1);
  ASSERT_EQ(shoulder.children.size(), 1u);
  EXPECT_EQ(shoulder.children[0]->name, "Elbow");
  EXPECT_EQ(shoulder.children[0]->palette_index, 2);
  EXPECT_EQ(shoulder.children[0]->children[0]->palette_index, 3);
  EXPECT_EQ(shoulder.CountBones(false), 1);
  EXPECT_EQ(shoulder.CountBones(true), 2);
  // Only descendants are searched, without regard to case.
  EXPECT_EQ(arm.mesh.skeleton->root->FindByName("wRiSt"), shoulder.children[0]->children[0].get());
  EXPECT_EQ(arm.mesh.skeleton->root->FindByName("Shoulder"), nullptr);
  // A bone at rest with no turn and no offset binds with the identity.
  const Matrix4 identity = pelm::IdentityMatrix();
  EXPECT_EQ(std::memcmp(&shoulder.bind, &identity, sizeof identity), 0);
  EXPECT_EQ(std::memcmp(&shoulder.skin, &identity, sizeof identity), 0);
  // Keys: the shoulder's three frames carry both parts, the elbow's only rotations.
  const AnimationSet& set = *arm.mesh.controller->sets.at(0);
  ASSERT_EQ(set.keys.at(1).size(), 3u);
  EXPECT_EQ(set.keys.at(1)[1].flags, 3);
  ASSERT_EQ(set.keys.at(2).size(), 2u);
  EXPECT_EQ(set.keys.at(2)[0].flags, pelm::BoneKey::kRotation);
  EXPECT_EQ(set.keys.count(3), 0u);
  EXPECT_FLOAT_EQ(set.keys.at(1)[2].time, 2.0f);
}

TEST(Skeleton, PosedVerticesFollowTheKeysComputedByHand) {
  const Arm reference = Arm::Standard();
  BuiltArm arm(reference.Scene());
  AnimController& controller = *arm.mesh.controller;
  ASSERT_NE(controller.Animate(0, pelm::kAnimLoop, 1.0f, 0, ""), nullptr);
  const std::vector<pelm::Vertex> bind = arm.BindPose();
  std::vector<pelm::Vertex> posed(bind.size());
  // Steps of track time; the set is 2 s long (20 frames at 10 per second), so 2.3 s wraps.
  double t = 0;
  for (double step : {0.0, 0.35, 0.5, 0.4, 0.6, 0.45}) {
    t += step;
    SCOPED_TRACE(testing::Message() << "time " << t);
    controller.Update(float(step));
    arm.mesh.skeleton->Pose(EntityWorld());
    pelm::SkinVertices(bind.data(), posed.data(), int(bind.size()), arm.mesh.skeleton->Palette());
    const std::vector<Vec> want = reference.Posed(std::fmod(t, 2.0) * reference.fps);
    for (std::size_t v = 0; v < want.size(); ++v) ExpectNear(posed[v], Place(want[v]), "vertex");
    if (HasFailure()) return;
  }
}

TEST(Skeleton, RotationOnlyKeysKeepTheBonesInPlace) {
  // Every bone keyed with rotations only: the arm bends but keeps its length.
  Arm reference = Arm::Standard();
  reference.bones[0].keys = {{0, std::nullopt, AxisAngle({0, 0, 1}, 0)}, {20, std::nullopt, AxisAngle({0, 0, 1}, 90)}};
  BuiltArm arm(reference.Scene());
  arm.mesh.controller->Animate(0, pelm::kAnimLoop, 1.0f, 0, "");
  arm.mesh.controller->Update(1.0f);
  arm.mesh.skeleton->Pose(pelm::IdentityMatrix());
  const pelm::Bone& elbow = *arm.mesh.skeleton->root->children[0];
  const pelm::Bone& wrist = *elbow.children[0];
  EXPECT_NEAR(elbow.world_position.Length(), 2.0f, 1e-5);
  EXPECT_NEAR(wrist.world_position.Sub(elbow.world_position).Length(), 2.0f, 1e-5);
  // Halfway through the shoulder's quarter turn about z the elbow lies along 45 degrees.
  EXPECT_NEAR(elbow.world_position.x, -std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(elbow.world_position.y, std::sqrt(2.0f), 1e-5);
}

TEST(Skeleton, VerticesOfNoKnownBoneFollowTheEntity) {
  BuiltArm arm(Arm::Standard().Scene());
  arm.mesh.skeleton->Pose(EntityWorld());
  // Index 0 (no bone), an index past the palette and the largest byte.
  std::vector<pelm::Vertex> in(3), out(3);
  for (int i = 0; i < 3; ++i) {
    in[std::size_t(i)].x = 1.0f + float(i);
    in[std::size_t(i)].y = 2.0f;
    in[std::size_t(i)].indices = std::uint32_t(i == 0 ? 0 : i == 1 ? 9 : 255);
  }
  pelm::SkinVertices(in.data(), out.data(), 3, arm.mesh.skeleton->Palette());
  for (int i = 0; i < 3; ++i) ExpectNear(out[std::size_t(i)], Place(Vec{1.0 + i, 2, 0}), "unskinned vertex");
  // Normals turn with the entity but do not move.
  EXPECT_NEAR(out[0].nx, Rotate(kEntityTurn, {0, 0, 1}).x, 1e-6);
  EXPECT_NEAR(out[0].nz, Rotate(kEntityTurn, {0, 0, 1}).z, 1e-6);
}

TEST(Skeleton, SkinnedVerticesAreTheCoordinateTransformsBitForBit) {
  // Matrices of every shape the palette can hold (projective columns included, so that the
  // divide by w counts) and vertices of every bone byte, against the transform one at a time.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  std::vector<Matrix4> points(4), normals(4);
  for (std::size_t m = 0; m < points.size(); ++m)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        points[m].m[r][c] = value(random);
        normals[m].m[r][c] = value(random);
      }
  points[1].m[0][3] = points[1].m[1][3] = points[1].m[2][3] = 0, points[1].m[3][3] = 1;  // affine
  std::uint8_t slot_of[256] = {};
  slot_of[1] = 1, slot_of[2] = 2, slot_of[200] = 3;
  const pelm::SkinPalette palette{slot_of, points.data(), normals.data()};
  std::vector<pelm::Vertex> in(301), out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    pelm::Vertex& v = in[i];
    v.x = value(random), v.y = value(random), v.z = value(random);
    v.nx = value(random), v.ny = value(random), v.nz = value(random);
    v.weights[0] = value(random), v.u1 = value(random), v.colour = std::uint32_t(random());
    v.indices = std::uint32_t(random() & 0xFFFFFF00u) | std::uint32_t(i % 3 == 0 ? 200 : i % 7);
  }
  pelm::SkinVertices(in.data(), out.data(), int(in.size()), palette);
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(i);
    pelm::Vertex want = in[i];
    const int slot = slot_of[in[i].indices & 0xFF];
    const pgpu::D3DVECTOR p{in[i].x, in[i].y, in[i].z}, n{in[i].nx, in[i].ny, in[i].nz};
    pgpu::D3DVECTOR r;
    pgpukit::Vec3TransformCoord(&r, &p, &points[std::size_t(slot)]);
    want.x = r.x, want.y = r.y, want.z = r.z;
    pgpukit::Vec3TransformCoord(&r, &n, &normals[std::size_t(slot)]);
    want.nx = r.x, want.ny = r.y, want.nz = r.z;
    ASSERT_EQ(std::memcmp(&out[i], &want, sizeof want), 0);
  }
}

TEST(SkinTasks, EveryTaskRunsOnceSpreadOverTheThreads) {
  constexpr std::size_t kTasks = 400;
  struct Seen {
    std::atomic<int> runs[kTasks];
    std::mutex mutex;
    std::set<std::thread::id> threads;
  } seen{};
  for (int round = 0; round < 3; ++round) {
    for (auto& r : seen.runs) r = 0;
    pelm::RunSkinTasks(
        kTasks,
        [](void* context, std::size_t i) {
          auto& s = *static_cast<Seen*>(context);
          ++s.runs[i];
          // Long enough that every thread takes some.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          std::lock_guard<std::mutex> lock(s.mutex);
          s.threads.insert(std::this_thread::get_id());
        },
        &seen);
    for (std::size_t i = 0; i < kTasks; ++i) ASSERT_EQ(seen.runs[i].load(), 1) << "task " << i;
  }
  EXPECT_LE(int(seen.threads.size()), pelm::SkinThreadCount());
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(seen.threads.size(), 1u);
  }
}

TEST(Skeleton, CloneKeepsThePoseAndLivesOnItsOwn) {
  BuiltArm arm(Arm::Standard().Scene());
  arm.mesh.controller->Animate(0, pelm::kAnimLoop, 1.0f, 0, "");
  arm.mesh.controller->Update(0.7f);
  std::unique_ptr<Skeleton> copy(arm.mesh.skeleton->Clone());
  ASSERT_EQ(copy->bone_count(), 3);
  copy->Pose(pelm::IdentityMatrix());
  arm.mesh.skeleton->Pose(pelm::IdentityMatrix());
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(copy->BoneAt(i), arm.mesh.skeleton->BoneAt(i));
    EXPECT_EQ(std::memcmp(&copy->BoneAt(i)->palette, &arm.mesh.skeleton->BoneAt(i)->palette, sizeof(Matrix4)), 0);
  }
  EXPECT_EQ(copy->BoneAt(2)->parent, copy->BoneAt(1));
  // Moving the original's bones leaves the copy as it was.
  arm.mesh.skeleton->root->local_position = pelm::Vector3(5, 5, 5);
  arm.mesh.skeleton->Pose(pelm::IdentityMatrix());
  EXPECT_NE(copy->BoneAt(1)->palette.m[3][0], 5.0f);
}

TEST(Skeleton, GroupingBoneHoldsTopLevelBonesButTakesNoSlot) {
  // Two bones beside each other under the mesh: the reader groups them under one root.
  Arm reference = Arm::Standard();
  b3dw::Scene scene = reference.Scene();
  b3dw::Node second;
  second.name = "Tail";
  second.bone = std::vector<std::pair<int, float>>{{0, 1.0f}};
  scene.roots[0].children.push_back(second);
  BuiltArm arm(scene);
  ASSERT_NE(arm.mesh.skeleton, nullptr);
  EXPECT_EQ(arm.mesh.skeleton->root->palette_index, pelm::Bone::kGroupingIndex);
  EXPECT_EQ(arm.mesh.skeleton->bone_count(), 5);
  ASSERT_NE(arm.mesh.skeleton->BoneAt(4), nullptr);
  EXPECT_EQ(arm.mesh.skeleton->BoneAt(4)->name, "Tail");
  // A track on the group's name drives every bone below it.
  pelm::AnimTrack* track = arm.mesh.controller->Animate(0, pelm::kAnimLoop, 1, 0, "loaderRootBone");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->bones.size(), 5u);
}

}  // namespace
}  // namespace skeletal_test
