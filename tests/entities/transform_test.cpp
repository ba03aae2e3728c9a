// Entity transforms checked against rotations and matrices composed here, independently of the
// engine's math.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/globals.h"
#include "engine/node.h"
#include "pelm3d.h"

namespace {

using pelm::Entity;

struct V {
  double x, y, z;
};

constexpr double kPi = 3.14159265358979323846;

// Rodrigues' rotation of v about a unit axis by `degrees`, right-hand rule.
V Rotate(V v, V axis, double degrees) {
  double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  double dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
  V cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
  return {v.x * c + cross.x * s + axis.x * dot * (1 - c), v.y * c + cross.y * s + axis.y * dot * (1 - c),
          v.z * c + cross.z * s + axis.z * dot * (1 - c)};
}

// The engine's conventions written from their definitions: a positive yaw turns +Z towards -X
// (about +Y, which by the right-hand rule turns +Z towards +X, so the angle is negated); a
// positive pitch turns +Z towards -Y (about +X turns +Z towards -Y: as is); a positive roll
// turns +X towards +Y (about +Z: as is). Roll applies first, then pitch, then yaw.
V Yaw(V v, double d) { return Rotate(v, {0, 1, 0}, -d); }
V Pitch(V v, double d) { return Rotate(v, {1, 0, 0}, d); }
V Roll(V v, double d) { return Rotate(v, {0, 0, 1}, d); }
V Euler(V v, double p, double y, double r) { return Yaw(Pitch(Roll(v, r), p), y); }

class Entities : public testing::Test {
 protected:
  PHandle Make(PHandle parent = 0) {
    owned_.push_back(std::make_unique<Entity>());
    Entity* e = owned_.back().get();
    e->kind = pelm::kMeshKind;
    if (parent != 0) e->SetParent(reinterpret_cast<Entity*>(parent));
    return reinterpret_cast<PHandle>(e);
  }
  static Entity* E(PHandle h) { return reinterpret_cast<Entity*>(h); }
  // Where the entity's own frame sends a direction, in world space.
  static V Direction(PHandle e, V v) {
    pTFormVector(float(v.x), float(v.y), float(v.z), e, 0);
    return {pTFormedX(), pTFormedY(), pTFormedZ()};
  }

 private:
  std::vector<std::unique_ptr<Entity>> owned_;
};

void ExpectNear(V actual, V expected, double tolerance = 1e-4) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(Entities, NewEntityDefaults) {
  Entity* e = E(Make());
  ExpectNear({e->position.x, e->position.y, e->position.z}, {0, 0, 0});
  ExpectNear({e->scale.x, e->scale.y, e->scale.z}, {1, 1, 1});
  EXPECT_FLOAT_EQ(pEntityPitch(Make(), 0), 0);
  EXPECT_FLOAT_EQ(pEntityYaw(Make(), 0), 0);
  EXPECT_FLOAT_EQ(pEntityRoll(Make(), 0), 0);
  EXPECT_EQ(e->visible, 1);
  EXPECT_EQ(e->standalone, 1);
  EXPECT_FLOAT_EQ(e->collision_radius, 0.1f);
  EXPECT_FLOAT_EQ(e->collision_box.size.x, 0.2f);
  EXPECT_EQ(e->dirty, 0);
}

TEST_F(Entities, SignConventionsAndOrderMatchIndependentRotations) {
  struct Case {
    float pitch, yaw, roll;
  };
  for (Case c : {Case{0, 90, 0}, Case{90, 0, 0}, Case{0, 0, 90}, Case{20, 30, 40},
                 Case{-35, 170, 10}, Case{60, -45, -120}}) {
    PHandle e = Make();
    pRotateEntity(e, c.pitch, c.yaw, c.roll, 0);
    for (V v : {V{1, 0, 0}, V{0, 1, 0}, V{0, 0, 1}})
      ExpectNear(Direction(e, v), Euler(v, c.pitch, c.yaw, c.roll));
  }
  // The plain statements of the conventions.
  PHandle e = Make();
  pRotateEntity(e, 0, 90, 0, 0);
  ExpectNear(Direction(e, {0, 0, 1}), {-1, 0, 0});
  pRotateEntity(e, 90, 0, 0, 0);
  ExpectNear(Direction(e, {0, 0, 1}), {0, -1, 0});
  pRotateEntity(e, 0, 0, 90, 0);
  ExpectNear(Direction(e, {1, 0, 0}), {0, 1, 0});
}

TEST_F(Entities, ThreeLevelHierarchyFollowsItsParents) {
  PHandle root = Make(), middle = Make(root), leaf = Make(middle);
  pPositionEntity(middle, 0, 0, 2, 0);
  pPositionEntity(leaf, 1, 0, 0, 0);
  pPositionEntity(root, 10, 0, 0, 0);
  pRotateEntity(root, 0, 90, 0, 0);
  pScaleEntity(root, 3, 3, 3, 0);
  // A parent's scale moves its children (positions pass through its world matrix) and its
  // rotation turns them; worked out by hand from those rules.
  V middle_world = {10 + 3 * Yaw({0, 0, 2}, 90).x, 0, 3 * Yaw({0, 0, 2}, 90).z};
  V leaf_world = {middle_world.x + Yaw({1, 0, 0}, 90).x, 0, middle_world.z + Yaw({1, 0, 0}, 90).z};
  ExpectNear({pEntityX(middle, 1), pEntityY(middle, 1), pEntityZ(middle, 1)}, middle_world);
  ExpectNear({pEntityX(leaf, 1), pEntityY(leaf, 1), pEntityZ(leaf, 1)}, leaf_world);
  pMoveEntity(root, 0, 0, 1, 0);  // along the root's facing, -X
  ExpectNear({pEntityX(leaf, 1), pEntityY(leaf, 1), pEntityZ(leaf, 1)},
             {leaf_world.x - 1, leaf_world.y, leaf_world.z});
}

TEST_F(Entities, GlobalPositionsAndRotationsOfTheExamples) {
  PHandle parent = Make(), child = Make(parent);
  pPositionEntity(parent, 1, 2, 3, 0);
  pPositionEntity(child, 5, 0, 0, 1);
  ExpectNear({E(child)->position.x, E(child)->position.y, E(child)->position.z}, {4, -2, -3});
  EXPECT_NEAR(pEntityX(child, 1), 5, 1e-5);

  PHandle scaled = Make(), inner = Make(scaled);
  pScaleEntity(scaled, 2, 2, 2, 0);
  pPositionEntity(scaled, 1, 0, 0, 0);
  pPositionEntity(inner, 1, 0, 0, 0);
  EXPECT_NEAR(pEntityX(inner, 1), 3, 1e-5);

  PHandle e = Make();
  pRotateEntity(e, 0, 90, 0, 0);
  pMoveEntity(e, 0, 0, 1, 0);
  ExpectNear({pEntityX(e, 0), pEntityY(e, 0), pEntityZ(e, 0)}, {-1, 0, 0});
  ExpectNear({E(e)->LastMove.x, E(e)->LastMove.y, E(e)->LastMove.z}, {-1, 0, 0});
  pTranslateEntity(e, 0, 0, 1, 0);
  ExpectNear({pEntityX(e, 0), pEntityY(e, 0), pEntityZ(e, 0)}, {-1, 0, 1});
  ExpectNear({E(e)->LastMove.x, E(e)->LastMove.y, E(e)->LastMove.z}, {-1, 0, 0});

  PHandle t = Make();
  for (int i = 0; i < 3; ++i) pTurnEntity(t, 0, 10, 0, 0);
  EXPECT_NEAR(pEntityYaw(t, 0), 30, 1e-3);
}

TEST_F(Entities, SpritesAndParticlesKeepWhatTheyCannotTake) {
  PHandle sprite = Make(), particles = Make();
  E(sprite)->kind = pelm::kSpriteKind;
  E(particles)->kind = pelm::kPSystemKind;
  pRotateEntity(sprite, 10, 20, 30, 0);
  pTurnEntity(sprite, 10, 20, 30, 0);
  pAlingToVector(sprite, 1, 0, 0, 2, 1);
  EXPECT_FLOAT_EQ(pEntityYaw(sprite, 0), 0);
  pScaleEntity(sprite, 2, 2, 2, 0);
  pScaleEntity(particles, 2, 2, 2, 0);
  EXPECT_FLOAT_EQ(E(sprite)->scale.x, 1);
  EXPECT_FLOAT_EQ(E(particles)->scale.x, 1);
}

TEST_F(Entities, ScaleReachesInnerNodesOnly) {
  PHandle root = Make(), inner = Make(root), own = Make(root);
  E(inner)->standalone = 0;
  pScaleEntity(root, 2, 3, 4, 0);
  EXPECT_FLOAT_EQ(E(inner)->scale.z, 4);
  EXPECT_FLOAT_EQ(E(own)->scale.z, 1);
}

TEST_F(Entities, ReparentingPlainAndGlobal) {
  PHandle p = Make(), e = Make();
  pPositionEntity(p, 3, 4, 5, 0);
  pPositionEntity(e, 5, 5, 5, 0);
  pEntityParent(e, p, 0);
  ExpectNear({pEntityX(e, 1), pEntityY(e, 1), pEntityZ(e, 1)}, {3, 4, 5});

  pPositionEntity(e, 1, 1, 1, 0);
  pEntityParent(e, 0, 1);
  EXPECT_EQ(E(e)->parent, nullptr);
  ExpectNear({pEntityX(e, 1), pEntityY(e, 1), pEntityZ(e, 1)}, {4, 5, 6});
  EXPECT_TRUE(E(p)->children.empty());
}

TEST_F(Entities, ParentingMarksTheSubtreeDirty) {
  // A child made and parented after its parent moved is placed under the parent at once.
  PHandle p = Make();
  pPositionEntity(p, 7, 0, 0, 0);
  (void)E(p)->GetWorldMatrix();
  PHandle child = Make();
  E(child)->SetParent(E(p));
  EXPECT_FLOAT_EQ(E(child)->GetWorldMatrix().m[3][0], 7);
}

TEST_F(Entities, ParentingIntoOwnSubtreeChangesNothing) {
  PHandle a = Make(), b = Make(a), c = Make(b);
  pEntityParent(a, c, 0);
  pEntityParent(a, a, 1);
  EXPECT_EQ(E(a)->parent, nullptr);
  EXPECT_EQ(E(c)->parent, E(b));
  ASSERT_EQ(E(a)->children.size(), 1u);
  EXPECT_FLOAT_EQ(pEntityX(c, 1), 0);  // the tree still resolves: no cycle
}

TEST_F(Entities, DeltaTurnsFaceTheTargetAlsoWhenTurned) {
  struct Case {
    float pitch, yaw;
    V target;
  };
  for (Case c : {Case{0, 0, {1, 0, 1}}, Case{0, 90, {-1, 0, 1}}, Case{0, -120, {3, 0, -2}},
                 Case{0, 45, {0, 0, -5}}}) {
    PHandle a = Make(), b = Make();
    pRotateEntity(a, c.pitch, c.yaw, 0, 0);
    pPositionEntity(b, float(c.target.x), float(c.target.y), float(c.target.z), 0);
    float yaw = pDeltaYaw(a, b);
    pTurnEntity(a, 0, yaw, 0, 0);
    double length = std::sqrt(c.target.x * c.target.x + c.target.z * c.target.z);
    ExpectNear(Direction(a, {0, 0, 1}), {c.target.x / length, 0, c.target.z / length}, 1e-3);
  }
  // In the vertical plane of an unturned entity the pitch does the same.
  PHandle a = Make(), b = Make();
  pPositionEntity(b, 0, 1, 1, 0);
  EXPECT_NEAR(pDeltaPitch(a, b), -45, 1e-3);
}

TEST_F(Entities, PointEntityFacesTheTarget) {
  PHandle a = Make(), b = Make();
  pPositionEntity(a, 1, 1, 1, 0);
  pPositionEntity(b, 1, 1 + 3, 1 + 3, 0);
  pPointEntity(a, b, 0);
  ExpectNear(Direction(a, {0, 0, 1}), {0, std::sqrt(0.5), std::sqrt(0.5)}, 1e-3);
}

TEST_F(Entities, AlignToVectorRateAndAxisClamps) {
  PHandle e = Make();
  pRotateEntity(e, 0, 30, 0, 0);
  pAlingToVector(e, 1, 0, 0, 2, 0);
  EXPECT_NEAR(pEntityYaw(e, 0), 30, 1e-3);
  pAlingToVector(e, 1, 0, 0, 2, 5);  // rate 5 acts as 1: the entity now faces +X
  ExpectNear(Direction(e, {0, 0, 1}), {1, 0, 0}, 1e-3);
  PHandle r = Make();
  pAlingToVector(r, 0, 1, 1, 9, 1);  // axis 9 acts as 3: only a roll, which leaves +Z alone
  ExpectNear(Direction(r, {0, 0, 1}), {0, 0, 1}, 1e-3);
}

TEST_F(Entities, TransformsBetweenSpaces) {
  PHandle e = Make();
  pPositionEntity(e, 2, 3, 4, 0);
  pTFormPoint(0, 0, 0, e, 0);
  ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, {2, 3, 4});
  pRotateEntity(e, 0, 90, 0, 0);
  pTFormVector(0, 0, 1, 0, e);
  ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, {1, 0, 0});

  // Round trips between two turned and scaled entities.
  PHandle a = Make(), b = Make();
  pPositionEntity(a, 1, -2, 3, 0);
  pRotateEntity(a, 10, 20, 30, 0);
  pScaleEntity(a, 2, 0.5f, 3, 0);
  pPositionEntity(b, -4, 5, 0.5f, 0);
  pRotateEntity(b, -40, 100, 5, 0);
  pScaleEntity(b, 1.5f, 1.5f, 0.25f, 0);
  for (V p : {V{0, 0, 0}, V{1, 2, 3}, V{-7, 0.5, 2}}) {
    pTFormPoint(float(p.x), float(p.y), float(p.z), a, b);
    pTFormPoint(pTFormedX(), pTFormedY(), pTFormedZ(), b, a);
    ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, p, 1e-3);
    pTFormVector(float(p.x), float(p.y), float(p.z), a, b);
    pTFormVector(pTFormedX(), pTFormedY(), pTFormedZ(), b, a);
    ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, p, 1e-3);
  }
}

TEST_F(Entities, DegenerateTransformsStayDefined) {
  PHandle flat = Make();
  pPositionEntity(flat, 1, 2, 3, 0);
  pScaleEntity(flat, 0, 0, 0, 0);
  pTFormPoint(4, 5, 6, 0, flat);  // no inverse: the destination step is left out
  ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, {4, 5, 6});
  pTFormNormal(0, 0, 0, 0, 0);
  EXPECT_FALSE(std::isnan(pTFormedX()));
  ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, {0, 0, 0});
  pTFormNormal(0, 3, 4, 0, 0);
  ExpectNear({pTFormedX(), pTFormedY(), pTFormedZ()}, {0, 0.6, 0.8});
}

// A chain as deep as a host may build it: reading the leaf, moving, turning, hiding, searching
// and freeing the root each walk all of it.
TEST(EntityChains, FortyThousandPivotsDeepWork) {
  constexpr int kDepth = 40000;
  const PHandle root = pCreatePivot(0);
  PHandle leaf = root;
  for (int i = 1; i < kDepth; ++i) {
    leaf = pCreatePivot(leaf);
    pPositionEntity(leaf, 1, 0, 0, 0);
  }
  pNameEntity(leaf, "leaf");
  EXPECT_FLOAT_EQ(pEntityX(leaf, 1), kDepth - 1);
  pMoveEntity(root, 0, 2, 0, 0);
  EXPECT_FLOAT_EQ(pEntityY(leaf, 1), 2);
  // A yaw of 90 degrees turns +X towards +Z; the whole chain turns with the root.
  pTurnEntity(root, 0, 90, 0, 0);
  EXPECT_NEAR(pEntityX(leaf, 1), 0, 0.5);
  EXPECT_NEAR(pEntityZ(leaf, 1), kDepth - 1, 0.5);
  EXPECT_NEAR(pEntityYaw(leaf, 1), 90, 1e-3);
  pHideEntity(root);
  pShowEntity(root);
  EXPECT_EQ(pFindChild(root, "leaf"), leaf);
  pFreeEntity(root);
  EXPECT_STREQ(pEntityClass(leaf), "None");
}

// A global setting is in world space, whatever the parent's place, turn and scale: the world
// place and angles read back as set, and a direction the entity faces is the world rotation of
// those angles (composed here, not by the engine).
TEST_F(Entities, GlobalSettingsUnderTurnedAndScaledParentsAreWorldSpace) {
  struct Parent {
    const char* what;
    V position, angles, scale;
  } parents[] = {
      {"turned", {1, 0, 0}, {0, 90, 0}, {1, 1, 1}},
      {"scaled", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}},
      {"pitched", {0, 0, 0}, {30, 0, 0}, {1, 1, 1}},
      {"all three", {-2, 3, 1}, {20, -35, 50}, {2, 0.5, 3}},
  };
  for (const Parent& c : parents) {
    SCOPED_TRACE(c.what);
    PHandle parent = Make(), child = Make(parent);
    pPositionEntity(parent, float(c.position.x), float(c.position.y), float(c.position.z), 0);
    pRotateEntity(parent, float(c.angles.x), float(c.angles.y), float(c.angles.z), 0);
    pScaleEntity(parent, float(c.scale.x), float(c.scale.y), float(c.scale.z), 0);

    pPositionEntity(child, 5, 0, 0, 1);
    ExpectNear({pEntityX(child, 1), pEntityY(child, 1), pEntityZ(child, 1)}, {5, 0, 0});
    pRotateEntity(child, 0, 40, 0, 1);
    ExpectNear({pEntityPitch(child, 1), pEntityYaw(child, 1), pEntityRoll(child, 1)}, {0, 40, 0}, 1e-3);
    ExpectNear(Direction(child, {0, 0, 1}), Euler({0, 0, 1}, 0, 40, 0));
    ExpectNear(Direction(child, {1, 0, 0}), Euler({1, 0, 0}, 0, 40, 0));

    // A global re-parent keeps the world place and turn: moved out to the world and back in.
    PHandle loose = Make();
    pPositionEntity(loose, 3, 4, 5, 0);
    pRotateEntity(loose, 10, 20, 30, 0);
    pEntityParent(loose, parent, 1);
    ExpectNear({pEntityX(loose, 1), pEntityY(loose, 1), pEntityZ(loose, 1)}, {3, 4, 5});
    ExpectNear(Direction(loose, {0, 0, 1}), Euler({0, 0, 1}, 10, 20, 30));
    ExpectNear(Direction(loose, {0, 1, 0}), Euler({0, 1, 0}, 10, 20, 30));
    pEntityParent(loose, 0, 1);
    ExpectNear({pEntityX(loose, 0), pEntityY(loose, 0), pEntityZ(loose, 0)}, {3, 4, 5});
    ExpectNear({pEntityPitch(loose, 0), pEntityYaw(loose, 0), pEntityRoll(loose, 0)}, {10, 20, 30}, 1e-3);
  }
}

// No direction, no turn: a zero vector, or two entities at one place, leave the rotation as it
// was (and finite), and the deltas answer 0.
TEST_F(Entities, TurnsTowardsNoDirectionKeepTheRotation) {
  PHandle a = Make(), b = Make();
  pPositionEntity(a, 1, 2, 3, 0);
  pPositionEntity(b, 1, 2, 3, 0);
  pRotateEntity(a, 10, 20, 30, 0);
  auto expect_kept = [&](const char* what) {
    SCOPED_TRACE(what);
    ExpectNear({pEntityPitch(a, 0), pEntityYaw(a, 0), pEntityRoll(a, 0)}, {10, 20, 30}, 1e-3);
    ExpectNear(Direction(a, {0, 0, 1}), Euler({0, 0, 1}, 10, 20, 30));
  };
  for (int axis = 1; axis <= 3; ++axis)
    for (float rate : {0.0f, 0.5f, 1.0f}) pAlingToVector(a, 0, 0, 0, axis, rate);
  expect_kept("align to a zero vector");
  pPointEntity(a, b, 0);
  expect_kept("point at an entity in the same place");
  EXPECT_EQ(pDeltaPitch(a, b), 0.0f);
  EXPECT_EQ(pDeltaYaw(a, b), 0.0f);
  expect_kept("deltas");
  // A direction again turns as before.
  pPositionEntity(b, 1, 2, 13, 0);
  pPointEntity(a, b, 0);
  ExpectNear(Direction(a, {0, 0, 1}), {0, 0, 1});
}

TEST(EntityChecks, NullHandlesAreReported) {
  EXPECT_EXIT(pPositionEntity(0, 1, 2, 3, 0), testing::ExitedWithCode(1),
              "Function:   pPositionEntity\\(\\)\nError message:\nEntity does not exists!");
  EXPECT_EXIT(pEntityParent(0, 0, 0), testing::ExitedWithCode(1),
              "Function:   pEntityParent\\(\\)\nError message:\nChild entity does not exists!");
  Entity a;
  EXPECT_EXIT(pDeltaYaw(reinterpret_cast<PHandle>(&a), 0), testing::ExitedWithCode(1),
              "Second entity does not exists!");
  EXPECT_EXIT(pAlingToVector(0, 1, 0, 0, 9, 5), testing::ExitedWithCode(1),
              "Function:   pAlingToVector\\(\\)\nError message:\nEntity does not exists!");
}

}  // namespace
