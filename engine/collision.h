// The one collision manager: entities by collision type, the rules between types, and the
// records of what the last pass found.
//
// Each world update tests every rule in the order the rules were made: every visible entity of
// the source type against every visible entity of the destination type, by the rule's method.
// Only the source moves (out of the destination, by the rule's response) and only sources get
// records; positions are read afresh for every test, so a push is seen by every later test.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/collision_sweep.h"
#include "engine/collision_triangles.h"
#include "engine/math.h"

namespace pelm {

class Entity;
class Surface;

enum CollisionMethod : int {
  kSphereSphere = 1,
  kSpherePolygons = 2,  // the triangles of the destination's own surfaces
  kSphereBox = 3,       // the destination's collision box, turned with it
};

enum CollisionResponse : int {
  kPushBack = 1,          // against the source's last movement
  kPushOut = 2,           // along the contact normal
  kPushBackVertical = 3,  // as 1 when the last movement was straight up or down, else as 2
};

struct CollisionPair {
  int source = 0;
  int destination = 0;
  int method = kSphereSphere;
  int response = kPushBack;
};

// One collision of the last pass. Point and normal are in world space; time is the
// milliseconds the test took.
struct CollisionRecord {
  Entity* entity = nullptr;    // the source, which was moved
  Entity* other = nullptr;     // the destination
  Surface* surface = nullptr;  // polygons only
  int triangle = 0;            // polygons only: in that surface
  Vector3 point;
  Vector3 normal;
  std::int32_t time = 0;
};

class CollisionManager {
 public:
  CollisionManager();
  ~CollisionManager();
  CollisionManager(const CollisionManager&) = delete;
  CollisionManager& operator=(const CollisionManager&) = delete;

  // A rule for an existing pair of types takes the new method and response in its place.
  void SetCollisionPair(int source_type, int destination_type, int method, int response);
  // Moves the entity to the end of the list of `type`; 0 takes it out of every list.
  void SetEntityType(Entity* entity, int type);
  void Update();
  int CountCollisions(const Entity* entity) const;
  // The index-th record of the entity (0-based, in the order found); all zeros when none.
  CollisionRecord GetCollision(const Entity* entity, int index) const;
  // The entity is about to be deleted: it leaves its type list, every record that names it and
  // the triangles kept for it.
  void ForgetEntity(Entity* entity);
  // Back to the state the library loads with: no rules, no records, and every entity of a
  // list back to type 0.
  void Clear();

  // One test each; on a collision the record is filled and the source moved.
  bool CollideSphereSphere(Entity* source, Entity* destination, CollisionRecord* record, int response);
  bool CollideSpherePolygons(Entity* source, Entity* destination, CollisionRecord* record, int response);
  bool CollideSphereBox(Entity* source, Entity* destination, CollisionRecord* record, int response);

  const std::vector<CollisionRecord>& records() const { return records_; }
  const std::vector<CollisionPair>& rules() const { return rules_; }
  // The entities of a type, in the order they were given it (empty for a type nobody has).
  const std::vector<Entity*>& Entities(int type) { return types_[type]; }

 private:
  // One test of a rule; a collision is recorded.
  bool Test(const CollisionPair& rule, Entity* source, Entity* destination);
  void RunSwept(const CollisionPair& rule, const std::vector<Entity*>& sources,
                const std::vector<Entity*>& destinations);

  std::map<int, std::vector<Entity*>> types_;
  std::vector<CollisionRecord> records_;
  std::vector<CollisionPair> rules_;
  PolygonCache polygons_;
  SweepList sweep_;
  // Triangles of a polygon test and destinations of a swept rule within reach, reused.
  std::vector<int> near_;
  std::vector<int> within_;
};

// The manager while it exists (null before the library has built it and after it is gone).
extern CollisionManager* Collisions;

// The push direction for a contact normal `n`, by the response: against the source's last
// movement (in world axes) for response 1, or for 3 when that movement was purely vertical;
// otherwise n. `vertical` tells which case response 3 took.
Vector3 PushDirection(Entity* source, const Vector3& n, int response, bool* vertical);
// Moves the entity by a world-space vector: its local position (in its parent's axes) and its
// last movement take the same step.
void PushEntity(Entity* entity, const Vector3& world_push);

}  // namespace pelm
