// Spheres against the triangles of surfaces: a sloped floor under each response with the
// answers worked out by hand, the record's surface and triangle, triangles without area, and
// the update against a walk over every triangle in order on a bumpy floor of many triangles.
#include <cmath>
#include <random>
#include <vector>

#include "collisions_fixture.h"
#include "engine/collision_geometry.h"
#include "engine/mesh.h"
#include "engine/surface.h"
#include "platform/gpukit/math.h"

namespace collisions_test {
namespace {

// The slope y = 0.75 z: upward normal (0, 0.8, -0.6). A sphere at (x, y, 0) is 0.8 y above it.
constexpr float kNy = 0.8f, kNz = -0.6f;

TEST_F(Collide, PushOutOfASlopeAlongItsNormal) {
  pCollisions(1, 2, 2, 2);
  PHandle slope = Slope(2);
  // Over triangle 1, 0.4 above the plane: pushed 0.6 along the normal.
  PHandle s = Ball(3, 0.5f, 0, 1, 1);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ExpectAt(s, 3, 0.5f + 0.6f * kNy, 0.6f * kNz);
  ExpectNormal(s, 0, 0, kNy, kNz);
  // The nearest point of the triangle: straight down the normal by 0.4.
  ExpectPoint(s, 0, 3, 0.5f - 0.4f * kNy, -0.4f * kNz);
  EXPECT_EQ(pCollisionEntity(s, 0), slope);
  EXPECT_EQ(pCollisionSurface(s, 0), pGetSurface(slope, 0));
  EXPECT_EQ(pCollisionTriangle(s, 0), 1);
  EXPECT_GE(pCollisionTime(s, 0), 0);

  // Over triangle 0 (x < z) at (-3, y, 0).
  PHandle t = Ball(-3, 0.5f, 0, 1, 1);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(t), 1);
  EXPECT_EQ(pCollisionTriangle(t, 0), 0);
  // Below the slope (behind its triangles) a sphere passes through.
  PHandle under = Ball(0, -0.5f, 0, 0.3f, 1);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(under), 0);
  ExpectAt(under, 0, -0.5f, 0);
}

TEST_F(Collide, PushBackAlongTheMoveIntoASlope) {
  pCollisions(1, 2, 2, 1);
  Slope(2);
  // Moved by (0, -1, 1) to 0.4 above the plane: pushed back along (0, 1, -1) / root 2 by 0.6.
  PHandle s = Ball(3, 1.5f, -1, 1, 1);
  pMoveEntity(s, 0, -1, 1, 0);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  const float step = 0.6f * 0.70710678f;
  ExpectAt(s, 3, 0.5f + step, -step);
  ExpectNormal(s, 0, 0, kNy, kNz);
}

TEST_F(Collide, FallingStraightOntoASlopeStandsStill) {
  pCollisions(1, 2, 2, 3);
  Slope(2);
  // Dropped straight onto the slope: pushed straight up by the 0.6 it is short of the radius.
  PHandle s = Ball(3, 2, 0, 1, 1);
  pMoveEntity(s, 0, -1.5f, 0, 0);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ExpectAt(s, 3, 1.1f, 0);
  ExpectNormal(s, 0, 0, kNy, kNz);

  // Under a steady fall of 0.1 a step it settles where the upward push makes up the fall:
  // y = 0.2 y + 0.98, so y = 1.225, and it never slides.
  for (int frame = 0; frame < 60; ++frame) {
    pMoveEntity(s, 0, -0.1f, 0, 0);
    pUpdateWorld(1);
  }
  ExpectAt(s, 3, 1.225f, 0);
  const float y = pEntityY(s, 1);
  pMoveEntity(s, 0, -0.1f, 0, 0);
  pUpdateWorld(1);
  EXPECT_NEAR(pEntityY(s, 1), y, 1e-5f);
  EXPECT_EQ(pEntityX(s, 1), 3);
  EXPECT_EQ(pEntityZ(s, 1), 0);

  // Pushed out along the normal instead, the same fall slides it down the slope (towards -Z).
  pCollisions(1, 2, 2, 2);
  for (int frame = 0; frame < 10; ++frame) {
    pMoveEntity(s, 0, -0.1f, 0, 0);
    pUpdateWorld(1);
  }
  EXPECT_LT(pEntityZ(s, 1), -0.1f);
}

TEST_F(Collide, TrianglesWithoutAreaAreSkipped) {
  pCollisions(1, 2, 2, 2);
  PHandle mesh = pCreateMesh(0);
  PHandle surface = pCreateSurface(mesh, 0);
  pAddVertex(surface, 0, 0, 0, 0, 0, 0);
  pAddVertex(surface, 1, 0, 0, 0, 0, 0);
  pAddVertex(surface, 2, 0, 0, 0, 0, 0);
  pAddTriangle(surface, 0, 1, 2);
  pEntityType(mesh, 2, 0);
  PHandle s = Ball(0.2f, 0.1f, 0, 0.5f, 1);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
  ExpectAt(s, 0.2f, 0.1f, 0);
}

TEST_F(Collide, OnlyTheTypedEntitysOwnSurfacesCollide) {
  pCollisions(1, 2, 2, 2);
  // A parent with a slope as its child: the child's triangles are not the parent's.
  PHandle parent = pCreateMesh(0);
  PHandle child = Slope(0);
  pEntityParent(child, parent, 1);
  pEntityType(parent, 2, 0);
  // An empty surface on the parent is passed over.
  pCreateSurface(parent, 0);
  PHandle s = Ball(3, 0.5f, 0, 1, 1);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
  pEntityType(child, 2, 0);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 1);
  // Moved and turned with its entity: the slope lifted by 10 and turned half round leaves the
  // sphere behind it.
  pPositionEntity(child, 0, 10, 0, 1);
  pPositionEntity(s, 3, 10.5f, 0, 0);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  ExpectAt(s, 3, 10.5f + 0.6f * kNy, 0.6f * kNz);
  pRotateEntity(child, 0, 0, 180, 0);
  pPositionEntity(s, 3, 10.5f, 0, 0);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
}

TEST_F(Collide, EditedTrianglesAreSeenAtTheNextUpdate) {
  pCollisions(1, 2, 2, 2);
  PHandle slope = Slope(2);
  PHandle s = Ball(3, 0.5f, 0, 1, 1);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  // The slope dropped by 10 through its vertices: nothing under the sphere any more.
  PHandle surface = pGetSurface(slope, 0);
  for (int v = 0; v < 4; ++v)
    pVertexCoords(surface, v, pVertexX(surface, v), pVertexY(surface, v) - 10, pVertexZ(surface, v));
  pPositionEntity(s, 3, 0.5f, 0, 0);
  pUpdateWorld(1);
  EXPECT_EQ(pCountCollisions(s), 0);
  // A triangle added under it is found.
  int a = pAddVertex(surface, 0, 0, -2, 0, 0, 0);
  int b = pAddVertex(surface, 0, 0, 1, 0, 0, 0);
  int c = pAddVertex(surface, 6, 0, 1, 0, 0, 0);
  pAddTriangle(surface, a, b, c);
  pUpdateWorld(1);
  ASSERT_EQ(pCountCollisions(s), 1);
  EXPECT_EQ(pCollisionTriangle(s, 0), 2);
  ExpectAt(s, 3, 1, 0);
}

// A bumpy floor of many triangles in two surfaces, and many spheres about it, tested by the
// update and by a walk over every triangle of every surface in order.
class BumpyFloor : public Collide {
 protected:
  static constexpr int kCells = 30;

  void Build() {
    floor = pCreateMesh(0);
    for (int part = 0; part < 2; ++part) {
      PHandle s = pCreateSurface(floor, 0);
      for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) {
          float fx = static_cast<float>(x) * 0.5f - 7.5f, fz = static_cast<float>(z) * 0.5f - 7.5f;
          float y = 0.6f * std::sin(fx * 1.3f) * std::cos(fz * 0.9f) + (part == 1 ? 0.7f : 0.0f);
          pAddVertex(s, fx, y, fz, 0, 0, 0);
        }
      for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
          int i = z * (kCells + 1) + x;
          pAddTriangle(s, i, i + kCells + 1, i + kCells + 2);
          pAddTriangle(s, i, i + kCells + 2, i + 1);
        }
    }
    pPositionEntity(floor, 0.3f, -0.2f, 0.1f, 0);
    pRotateEntity(floor, 5, 20, -4, 0);
    pEntityType(floor, 2, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-8, 8), up(-1, 2), radius(0.1f, 1.2f), step(-0.3f, 0.3f);
    for (int i = 0; i < 300; ++i) {
      PHandle b = Ball(across(rng), up(rng), across(rng), radius(rng), 1);
      pMoveEntity(b, step(rng), i % 3 == 0 ? -0.2f : step(rng), i % 3 == 0 ? 0 : step(rng), 0);
      balls.push_back(E(b));
    }
  }

  struct Saved {
    pelm::Vector3 position, last_move;
  };
  std::vector<Saved> Save() const {
    std::vector<Saved> out;
    for (pelm::Entity* b : balls) out.push_back({b->position, b->LastMove});
    return out;
  }
  void Restore(const std::vector<Saved>& saved) {
    for (std::size_t i = 0; i < balls.size(); ++i) {
      balls[i]->position = saved[i].position;
      balls[i]->LastMove = saved[i].last_move;
      balls[i]->MarkDirty();
    }
  }

  struct Hit {
    pelm::Surface* surface = nullptr;
    int triangle = 0;
    pelm::Vector3 point;
  };
  // Every triangle of every surface in order, as the rule says.
  bool Walk(pelm::Entity* s, int response, Hit* last) {
    pelm::Mesh* mesh = static_cast<pelm::Mesh*>(E(floor));
    const pelm::Matrix4 world = mesh->GetWorldMatrix();
    pelm::Vector3 ps = s->WorldPosition(true);
    bool any = false;
    for (pelm::Surface* surface : mesh->surfaces) {
      const pelm::Vertex* v = surface->LockVB();
      const pelm::Triangle* t = surface->LockIB();
      auto place = [&](int i) {
        pelm::Vector3 m, out;
        m.Set(v[i].x, v[i].y, v[i].z);
        pgpukit::Vec3TransformCoord(&out, &m, &world);
        return out;
      };
      for (int i = 0; i < surface->triangle_count; ++i) {
        pelm::Vector3 k0 = place(t[i].i0), k1 = place(t[i].i1), k2 = place(t[i].i2);
        pelm::Vector3 e1 = k1.Sub(k0), e2 = k2.Sub(k0);
        pelm::SphereTriangleHit hit;
        if (!pelm::TestSphereTriangle(ps, s->collision_radius, k0, e1, e2, &hit)) continue;
        any = true;
        pelm::Vector3 n;
        pgpukit::Vec3Cross(&n, &e1, &e2);
        n.Scale(1 / n.Length());
        bool vertical = false;
        pelm::Vector3 m = pelm::PushDirection(s, n, response, &vertical);
        float depth = hit.depth < 0 ? 0 : hit.depth;
        pelm::PushEntity(s, pelm::Vector3(m.x * depth, m.y * depth, m.z * depth));
        ps = s->WorldPosition(true);
        last->surface = surface;
        last->triangle = i;
        float w0 = 1 - hit.s - hit.t;
        last->point = pelm::Vector3(w0 * k0.x + hit.s * k1.x + hit.t * k2.x, w0 * k0.y + hit.s * k1.y + hit.t * k2.y,
                                    w0 * k0.z + hit.s * k1.z + hit.t * k2.z);
      }
      surface->UnlockVB();
      surface->UnlockIB();
    }
    return any;
  }

  PHandle floor = 0;
  std::vector<pelm::Entity*> balls;
};

TEST_F(BumpyFloor, TheUpdateFindsWhatAWalkOverEveryTriangleFinds) {
  Build();
  const std::vector<Saved> start = Save();
  for (int response : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "response " << response);
    pCollisions(1, 2, 2, response);
    Restore(start);
    pUpdateWorld(1);
    std::vector<pelm::Vector3> engine_positions;
    for (pelm::Entity* b : balls) engine_positions.push_back(b->position);
    const std::vector<pelm::CollisionRecord> records = pelm::CollisionManagerInstance.records();

    Restore(start);
    std::size_t record = 0;
    int hits = 0;
    for (std::size_t i = 0; i < balls.size(); ++i) {
      Hit last;
      if (Walk(balls[i], response, &last)) {
        ++hits;
        ASSERT_LT(record, records.size());
        EXPECT_EQ(records[record].entity, balls[i]);
        EXPECT_EQ(records[record].surface, last.surface);
        EXPECT_EQ(records[record].triangle, last.triangle);
        EXPECT_EQ(records[record].point.y, last.point.y);
        ++record;
      }
      EXPECT_EQ(balls[i]->position.x, engine_positions[i].x) << i;
      EXPECT_EQ(balls[i]->position.y, engine_positions[i].y) << i;
      EXPECT_EQ(balls[i]->position.z, engine_positions[i].z) << i;
    }
    EXPECT_EQ(record, records.size());
    // The scene is worth the comparison: many of the spheres reach the floor.
    EXPECT_GT(hits, 60);
  }
}

}  // namespace
}  // namespace collisions_test
