// Spheres against spheres and against turned boxes through the exports, with the pushes,
// points and normals worked out by hand; the rules, the type lists and the records.
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "collisions_fixture.h"

namespace collisions_test {
namespace {

constexpr float kHalfRoot2 = 0.70710678f;

TEST_F(Collide, SpheresTouchingDoNotCollideOverlappingArePushedApart) {
  pCollisions(1, 2, 1, 2);
  PHandle d = Ball(0, 0, 0, 1, 2);
  PHandle s = Ball(2, 0, 0, 1, 1);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
  ExpectAt(s, 2, 0, 0);

  // 1.9 apart along (3, 0, 4) / 5: out along the centre line to 2 apart.
  pPositionEntity(s, 1.9f * 0.6f, 0, 1.9f * 0.8f, 0);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ExpectAt(s, 1.2f, 0, 1.6f);
  EXPECT_NEAR(pEntityDistance(s, d), 2, 1e-5f);
  ExpectNormal(s, 0, 0.6f, 0, 0.8f);
  ExpectPoint(s, 0, 0.6f, 0, 0.8f);
  EXPECT_EQ(pCollisionEntity(s, 0), d);
  EXPECT_EQ(pCollisionSurface(s, 0), 0u);
  EXPECT_EQ(pCollisionTriangle(s, 0), 0);
  EXPECT_GE(pCollisionTime(s, 0), 0);
  EXPECT_LE(pCollisionTime(s, 0), 1000);
  // Only the source keeps a record.
  EXPECT_EQ(pCountCollisions(d), 0);
  ExpectAt(d, 0, 0, 0);
}

TEST_F(Collide, PushBackFollowsTheLastMoveAndTheContactPointLiesOnTheDestination) {
  pCollisions(1, 2, 1, 1);
  Ball(0, 0, 0, 1, 2);
  // Moved diagonally to 1.5 in front of the destination: pushed back along (-1, 0, -1) / root 2
  // by the overlap 0.5; the contact lies on the destination towards the source, (0, 0, -1).
  PHandle s = Ball(-0.5f, 0, -2, 1, 1);
  pMoveEntity(s, 0.5f, 0, 0.5f, 0);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ExpectAt(s, -0.5f * kHalfRoot2, 0, -1.5f - 0.5f * kHalfRoot2);
  ExpectNormal(s, 0, 0, 0, -1);
  ExpectPoint(s, 0, 0, 0, -1);

  // Without a last move (translated, not moved) the push follows the normal.
  PHandle t = Ball(0, 0, 0, 1, 1);
  pPositionEntity(t, 0, 0, 5, 0);
  pTranslateEntity(t, 0, 0, -3.1f, 0);
  pUpdateWorld(1);
  ExpectAt(t, 0, 0, 2);
}

TEST_F(Collide, VerticalPushBackReplacesTheSphereNormal) {
  pCollisions(1, 2, 1, 3);
  Ball(0, 0, 0, 1, 2);
  PHandle s = Ball(0.6f, 2, 0, 1, 1);
  pMoveEntity(s, 0, -0.5f, 0, 0);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  const float d = std::sqrt(0.6f * 0.6f + 1.5f * 1.5f);
  ExpectAt(s, 0.6f, 1.5f + 2 - d, 0);
  ExpectNormal(s, 0, 0, 1, 0);
  ExpectPoint(s, 0, 0.6f / d, 1.5f / d, 0);
}

TEST_F(Collide, AParentedSourceIsPushedInWorldAxes) {
  // The parent turned a quarter (its +Z looks along -X) and scaled by 2.
  PHandle parent = pCreatePivot(0);
  pPositionEntity(parent, 10, 0, 0, 0);
  pRotateEntity(parent, 0, 90, 0, 0);
  pScaleEntity(parent, 2, 2, 2, 0);
  pCollisions(1, 2, 1, 2);
  Ball(10, 0, 1.9f, 1, 2);
  PHandle s = Ball(0, 0, 0, 1, 1, parent);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ExpectAt(s, 10, 0, -0.1f);
  // In the parent's axes: world -Z is the parent's -X, at half the size.
  EXPECT_NEAR(pEntityX(s, 0), -0.05f, 1e-5f);
  EXPECT_NEAR(pEntityZ(s, 0), 0, 1e-5f);

  // Pushed back against a move made in the parent's axes: local +Z is world -X, twice as long.
  pCollisions(3, 4, 1, 1);
  PHandle p2 = pCreatePivot(0);
  pRotateEntity(p2, 0, 90, 0, 0);
  pScaleEntity(p2, 2, 2, 2, 0);
  Ball(-2.9f, 0, 0, 1, 4);
  PHandle m = Ball(0, 0, 0, 1, 3, p2);
  pMoveEntity(m, 0, 0, 0.5f, 0);
  ExpectAt(m, -1, 0, 0);
  pUpdateWorld(1);
  ExpectAt(m, -0.9f, 0, 0);
}

TEST_F(Collide, SphereAgainstBoxTurnedAQuarterAndAnEighth) {
  pCollisions(1, 2, 3, 2);
  // 4 x 1 x 1 yawed 90 degrees: its long side runs along Z. The box's origin is ignored.
  PHandle box = pCreatePivot(0);
  pEntityBox(box, 7, 7, 7, 4, 1, 1);
  pRotateEntity(box, 0, 90, 0, 0);
  pEntityType(box, 2, 0);
  PHandle end = Ball(0, 0, 2.2f, 0.5f, 1);
  PHandle side = Ball(1.1f, 0, 0, 0.5f, 1);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(end), 1);
  ExpectAt(end, 0, 0, 2.5f);
  ExpectNormal(end, 0, 0, 0, 1);
  ExpectPoint(end, 0, 0, 0, 2);
  EXPECT_EQ(pCollisionEntity(end, 0), box);
  // Half a unit wide across.
  EXPECT_EQ(pCountCollisions(side), 0);

  // Yawed 45 degrees at (10, 0, 0): its own Z axis points along (-1, 0, 1) / root 2. A sphere
  // 0.8 out along it is pushed to 1.0 out; one inside near the end leaves through the end.
  PHandle turned = pCreatePivot(0);
  pEntityBox(turned, 0, 0, 0, 4, 1, 1);
  pPositionEntity(turned, 10, 0, 0, 0);
  pRotateEntity(turned, 0, 45, 0, 0);
  pEntityType(turned, 2, 0);
  PHandle over = Ball(10 - 0.8f * kHalfRoot2, 0, 0.8f * kHalfRoot2, 0.5f, 1);
  PHandle inside = Ball(10 + 1.8f * kHalfRoot2, 0, 1.8f * kHalfRoot2, 0.5f, 1);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(over), 1);
  ExpectAt(over, 10 - kHalfRoot2, 0, kHalfRoot2);
  ExpectNormal(over, 0, -kHalfRoot2, 0, kHalfRoot2);
  ExpectPoint(over, 0, 10 - 0.5f * kHalfRoot2, 0, 0.5f * kHalfRoot2);
  ASSERT_EQ(pCountCollisions(inside), 1);
  ExpectAt(inside, 10 + 2.5f * kHalfRoot2, 0, 2.5f * kHalfRoot2);
  ExpectNormal(inside, 0, kHalfRoot2, 0, kHalfRoot2);
  ExpectPoint(inside, 0, 10 + 2 * kHalfRoot2, 0, 2 * kHalfRoot2);
}

TEST_F(Collide, RecordsPerSourceInTheOrderFound) {
  pCollisions(1, 2, 1, 2);
  pCollisions(1, 3, 1, 2);
  PHandle a = Ball(-3, 0, 0, 1, 2);
  PHandle b = Ball(3, 0, 0, 1, 2);
  PHandle c = Ball(0, 3, 0, 1, 3);
  PHandle s = Ball(0, 0, 0, 2.5f, 1);
  pUpdateWorld(1);
  // The first rule's destinations in list order, then the second rule's. Each push is seen by
  // the tests after it: pushed from a by 0.5 to x = 0.5, b then pushes back to x = -0.5, and c
  // pushes along (0.5, -3) / |(0.5, -3)|.
  ASSERT_EQ(pCountCollisions(s), 3);
  EXPECT_EQ(pCollisionEntity(s, 0), a);
  EXPECT_EQ(pCollisionEntity(s, 1), b);
  EXPECT_EQ(pCollisionEntity(s, 2), c);
  ExpectNormal(s, 0, 1, 0, 0);
  ExpectNormal(s, 1, -1, 0, 0);
  const float len = std::sqrt(0.25f + 9);
  ExpectNormal(s, 2, -0.5f / len, -3 / len, 0);
  ExpectAt(s, -0.5f + (3.5f - len) * -0.5f / len, (3.5f - len) * -3 / len, 0);
  // Nothing past the end or before the start; destinations have none.
  EXPECT_EQ(pCollisionEntity(s, 3), 0u);
  EXPECT_EQ(pCollisionX(s, -1), 0);
  EXPECT_EQ(pCollisionTime(s, 7), 0);
  EXPECT_EQ(pCountCollisions(a), 0);
  // The next update starts afresh.
  pPositionEntity(s, 0, 50, 0, 0);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
}

TEST_F(Collide, RulesAndTypes) {
  // A second rule for the same pair replaces the method and response.
  pCollisions(1, 2, 3, 3);
  pCollisions(1, 2, 1, 2);
  ASSERT_EQ(pelm::CollisionManagerInstance.rules().size(), 1u);
  EXPECT_EQ(pelm::CollisionManagerInstance.rules()[0].method, 1);
  EXPECT_EQ(pelm::CollisionManagerInstance.rules()[0].response, 2);
  // Clamped, never reported.
  pCollisions(-5, 2000, 9, 0);
  EXPECT_EQ(pelm::CollisionManagerInstance.rules()[1].source, 0);
  EXPECT_EQ(pelm::CollisionManagerInstance.rules()[1].destination, 999);
  EXPECT_EQ(pelm::CollisionManagerInstance.rules()[1].method, 3);
  EXPECT_EQ(pelm::CollisionManagerInstance.rules()[1].response, 1);

  PHandle x = Ball(0, 0, 0, 1, 1);
  PHandle y = Ball(0, 0, 0, -2, 1);
  EXPECT_EQ(E(y)->collision_radius, 2);
  EXPECT_EQ(pGetEntityType(x), 1);
  // Given its own type again it moves to the end of the list; type 0 takes it out.
  pEntityType(x, 1, 0);
  const std::vector<pelm::Entity*>& ones = pelm::CollisionManagerInstance.Entities(1);
  ASSERT_EQ(ones.size(), 2u);
  EXPECT_EQ(ones[0], E(y));
  EXPECT_EQ(ones[1], E(x));
  pEntityType(x, 5000, 0);
  EXPECT_EQ(pGetEntityType(x), 999);
  pEntityType(x, -1, 0);
  EXPECT_EQ(pGetEntityType(x), 0);
  EXPECT_EQ(pelm::CollisionManagerInstance.Entities(1).size(), 1u);
  EXPECT_TRUE(pelm::CollisionManagerInstance.Entities(999).empty());

  // The box keeps what it was given, with the snap.
  pEntityBox(x, 1, 0.000001f, 3, 4, 5, 6);
  EXPECT_EQ(E(x)->collision_box.origin.y, 0);
  EXPECT_EQ(E(x)->collision_box.size.z, 6);
}

TEST_F(Collide, HiddenEntitiesAndTypeZeroNeverCollide) {
  pCollisions(1, 2, 1, 2);
  pCollisions(0, 0, 1, 2);
  PHandle d = Ball(0, 0, 0, 1, 2);
  PHandle s = Ball(1, 0, 0, 1, 1);
  PHandle untyped = Ball(0.5f, 0, 0, 1, 0);
  pHideEntity(d);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
  pShowEntity(d);
  pHideEntity(s);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
  pShowEntity(s);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 1);
  EXPECT_EQ(pCountCollisions(untyped), 0);
  ExpectAt(untyped, 0.5f, 0, 0);
}

TEST_F(Collide, ASameTypeRuleTestsEveryPairBothWays) {
  pCollisions(1, 1, 1, 2);
  PHandle a = Ball(0, 0, 0, 1, 1);
  PHandle b = Ball(1.5f, 0, 0, 1, 1);
  pUpdateWorld(1);
  // a first: pushed from b to x = -0.5; then b is 2 from a and stays.
  ASSERT_EQ(pCountCollisions(a), 1);
  EXPECT_EQ(pCountCollisions(b), 0);
  ExpectAt(a, -0.5f, 0, 0);
  ExpectAt(b, 1.5f, 0, 0);
}

TEST_F(Collide, AFreedEntityLeavesItsListAndTheRecords) {
  pCollisions(1, 2, 1, 2);
  PHandle d = Ball(0, 0, 0, 1, 2);
  PHandle s = Ball(1, 0, 0, 1, 1);
  PHandle s2 = Ball(-1, 0, 0, 1, 1);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ASSERT_EQ(pCountCollisions(s2), 1);
  pFreeEntity(d);
  EXPECT_EQ(pCountCollisions(s), 0);
  EXPECT_EQ(pCollisionEntity(s, 0), 0u);
  EXPECT_TRUE(pelm::CollisionManagerInstance.Entities(2).empty());
  pFreeEntity(s);
  ASSERT_EQ(pelm::CollisionManagerInstance.Entities(1).size(), 1u);
  // The next update reaches only live entities (the sanitizers watch).
  PHandle d2 = Ball(-1.5f, 0, 0, 1, 2);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s2), 1);
  EXPECT_EQ(pCollisionEntity(s2, 0), d2);
  // A child freed with its parent, and a world clear, leave nothing behind either.
  PHandle parent = pCreatePivot(0);
  Ball(0, 0, 0.5f, 1, 1, parent);
  pUpdateWorld(1);
  pFreeEntity(parent);
  EXPECT_EQ(pelm::CollisionManagerInstance.Entities(1).size(), 1u);
  pClearWorld(1, 0, 0);
  EXPECT_TRUE(pelm::CollisionManagerInstance.records().empty());
  EXPECT_TRUE(pelm::CollisionManagerInstance.Entities(1).empty());
  EXPECT_TRUE(pelm::CollisionManagerInstance.Entities(2).empty());
  pUpdateWorld(1);
}

// Many overlapping spheres and turned boxes: the update against the walk over every pair that
// the rules describe, record by record and push by push.
class Crowd : public Collide {
 protected:
  void Build() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-20, 20), up(-2, 2), radius(0.3f, 1.5f), step(-0.4f, 0.4f),
        angle(-180, 180), side(0.2f, 4);
    for (int i = 0; i < 300; ++i) {
      PHandle b = Ball(across(rng), up(rng), across(rng), radius(rng), 1);
      if (i % 2 == 0) pMoveEntity(b, step(rng), i % 4 == 0 ? -0.3f : step(rng), i % 4 == 0 ? 0 : step(rng), 0);
      if (i % 37 == 0) pHideEntity(b);
      sources.push_back(E(b));
    }
    for (int i = 0; i < 40; ++i) {
      PHandle box = pCreatePivot(0);
      pPositionEntity(box, across(rng), up(rng), across(rng), 0);
      pRotateEntity(box, angle(rng), angle(rng), angle(rng), 0);
      pEntityBox(box, 0, 0, 0, side(rng), side(rng), side(rng));
      pEntityType(box, 2, 0);
      boxes.push_back(E(box));
    }
  }

  struct Saved {
    pelm::Vector3 position, last_move;
  };

  // Runs the update, then the same from the same start by the walk over every pair, and
  // compares.
  void Compare(int response) {
    std::vector<pelm::Entity*> all = sources;
    all.insert(all.end(), boxes.begin(), boxes.end());
    std::vector<Saved> start;
    for (pelm::Entity* e : all) start.push_back({e->position, e->LastMove});
    auto restore = [&] {
      for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->position = start[i].position;
        all[i]->LastMove = start[i].last_move;
        all[i]->MarkDirty();
      }
    };
    pCollisions(1, 1, 1, response);
    pCollisions(1, 2, 3, response);
    pUpdateWorld(1);
    const std::vector<pelm::CollisionRecord> records = pelm::CollisionManagerInstance.records();
    std::vector<pelm::Vector3> ends;
    for (pelm::Entity* e : all) ends.push_back(e->WorldPosition(true));

    restore();
    pelm::CollisionManager& m = pelm::CollisionManagerInstance;
    std::vector<pelm::CollisionRecord> walked;
    for (const pelm::CollisionPair& rule : m.rules()) {
      const std::vector<pelm::Entity*> from = m.Entities(rule.source), to = m.Entities(rule.destination);
      for (pelm::Entity* s : from) {
        if (s->visible == 0) continue;
        for (pelm::Entity* d : to) {
          if (d->visible == 0 || d == s) continue;
          pelm::CollisionRecord r;
          bool hit = rule.method == 1 ? m.CollideSphereSphere(s, d, &r, rule.response)
                                      : m.CollideSphereBox(s, d, &r, rule.response);
          if (hit) walked.push_back(r);
        }
      }
    }
    ASSERT_EQ(records.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
      ASSERT_EQ(records[i].entity, walked[i].entity) << i;
      ASSERT_EQ(records[i].other, walked[i].other) << i;
      EXPECT_EQ(records[i].normal.x, walked[i].normal.x) << i;
      EXPECT_EQ(records[i].point.z, walked[i].point.z) << i;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      const pelm::Vector3 p = all[i]->WorldPosition(true);
      EXPECT_EQ(p.x, ends[i].x) << i;
      EXPECT_EQ(p.y, ends[i].y) << i;
      EXPECT_EQ(p.z, ends[i].z) << i;
    }
    // Worth comparing: many spheres meet.
    EXPECT_GT(walked.size(), 100u);
    restore();
  }

  std::vector<pelm::Entity*> sources, boxes;
};

TEST_F(Crowd, TheUpdateFindsWhatAWalkOverEveryPairFinds) {
  Build();
  for (int response : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "response " << response);
    Compare(response);
  }
  // A sphere carried by another sphere of its type moves with every push of its parent.
  pEntityParent(pelm::HandleOf(sources[5]), pelm::HandleOf(sources[6]), 1);
  Compare(2);
}

TEST_F(Collide, MeshesIntersect) {
  // Cubes have corners at -1 and 1.
  PHandle a = pCreateCube(0);
  PHandle b = pCreateCube(0);
  pPositionEntity(b, 1.5f, 0, 0, 0);
  EXPECT_EQ(pMeshesIntersect(a, b), 1);
  pPositionEntity(b, 3, 0, 0, 0);
  EXPECT_EQ(pMeshesIntersect(a, b), 0);
  // Faces touching in one plane count.
  pPositionEntity(b, 2, 0, 0, 0);
  EXPECT_EQ(pMeshesIntersect(a, b), 1);
  // Turned an eighth at 2.2 its edge reaches back to 2.2 - root 2 < 1: the world matrices count.
  pPositionEntity(b, 2.2f, 0, 0, 0);
  EXPECT_EQ(pMeshesIntersect(a, b), 0);
  pRotateEntity(b, 0, 45, 0, 0);
  EXPECT_EQ(pMeshesIntersect(a, b), 1);
  // One cube wholly inside a larger one shares no surface point.
  PHandle big = pCreateCube(0);
  pScaleEntity(big, 5, 5, 5, 0);
  EXPECT_EQ(pMeshesIntersect(a, big), 0);

  // The flat arrays handed out before are released whatever the answer.
  ASSERT_NE(pGetMeshVB(a), nullptr);
  ASSERT_NE(pGetMeshIB(b), nullptr);
  EXPECT_EQ(pMeshesIntersect(a, b), 1);
  EXPECT_EQ(E(a)->vertex_copy, nullptr);
  EXPECT_EQ(E(b)->index_copy, nullptr);
  ASSERT_NE(pGetMeshVB(a), nullptr);
  EXPECT_EQ(pMeshesIntersect(a, big), 0);
  EXPECT_EQ(E(a)->vertex_copy, nullptr);
}

TEST_F(Collide, BadHandlesAreReported) {
  struct Case {
    void (*call)();
    const char* pattern;
  } cases[] = {
      {[] { pEntityType(0, 1, 0); }, "pEntityType\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pGetEntityType(0); }, "pGetEntityType\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pEntityRadius(0, 1); }, "pEntityRadius\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pEntityBox(0, 0, 0, 0, 1, 1, 1); }, "pEntityBox\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pCountCollisions(0); }, "pCountCollisions\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pCollisionNY(0, 0); }, "pCollisionNY\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pCollisionSurface(0, 0); }, "pCollisionSurface\\(\\)\nError message:\nEntity does not exists!"},
      {[] { pMeshesIntersect(pCreateCube(0), 0); }, "pMeshesIntersect\\(\\)\nError message:\nMesh does not exists!"},
      {[] { pMeshesIntersect(pCreateCube(0), pCreateLight(1)); },
       "pMeshesIntersect\\(\\)\nError message:\nEntity is not mesh!"},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.pattern) << c.pattern;
}

}  // namespace
}  // namespace collisions_test
