// A world for collision tests: graphics started, and rules, records and entities gone after
// each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/collision.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/node.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace collisions_test {

class Collide : public pelm_test::HeadlessScene {
 protected:
  void SetUp() override {
    HeadlessScene::SetUp();
    pelm::CollisionManagerInstance.Clear();
  }
  void TearDown() override {
    HeadlessScene::TearDown();
    pelm::CollisionManagerInstance.Clear();
  }

  // A pivot with a collision sphere.
  static PHandle Ball(float x, float y, float z, float radius, int type, PHandle parent = 0) {
    PHandle e = pCreatePivot(parent);
    pPositionEntity(e, x, y, z, 0);
    pEntityRadius(e, radius);
    pEntityType(e, type, 0);
    return e;
  }

  // The point (x, z) of the plane y = 0.75 z, rising towards +Z: its upward normal is
  // (0, 0.8, -0.6).
  static void SlopePoint(PHandle surface, float x, float z) { pAddVertex(surface, x, 0.75f * z, z, 0, 0, 0); }

  // A square of that slope, x and z from -5 to 5, cut along x = z into triangle 0 (x < z) and
  // triangle 1 (x > z), both facing up.
  static PHandle Slope(int type) {
    PHandle mesh = pCreateMesh(0);
    PHandle s = pCreateSurface(mesh, 0);
    SlopePoint(s, -5, -5);
    SlopePoint(s, -5, 5);
    SlopePoint(s, 5, 5);
    SlopePoint(s, 5, -5);
    pAddTriangle(s, 0, 1, 2);
    pAddTriangle(s, 0, 2, 3);
    pEntityType(mesh, type, 0);
    return mesh;
  }

  static pelm::Entity* E(PHandle h) { return reinterpret_cast<pelm::Entity*>(h); }
};

inline void ExpectAt(PHandle e, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(pEntityX(e, 1), x, tolerance);
  EXPECT_NEAR(pEntityY(e, 1), y, tolerance);
  EXPECT_NEAR(pEntityZ(e, 1), z, tolerance);
}

inline void ExpectPoint(PHandle e, int index, float x, float y, float z) {
  EXPECT_NEAR(pCollisionX(e, index), x, 1e-4f);
  EXPECT_NEAR(pCollisionY(e, index), y, 1e-4f);
  EXPECT_NEAR(pCollisionZ(e, index), z, 1e-4f);
}

inline void ExpectNormal(PHandle e, int index, float x, float y, float z) {
  EXPECT_NEAR(pCollisionNX(e, index), x, 1e-4f);
  EXPECT_NEAR(pCollisionNY(e, index), y, 1e-4f);
  EXPECT_NEAR(pCollisionNZ(e, index), z, 1e-4f);
}

}  // namespace collisions_test
