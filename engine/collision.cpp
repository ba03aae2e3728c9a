#include "engine/collision.h"

#include <algorithm>
#include <cmath>

#include "engine/collision_geometry.h"
#include "engine/collision_sweep.h"
#include "engine/mesh.h"
#include "engine/node.h"
#include "engine/surface.h"
#include "platform/gpukit/math.h"
#include "platform/window/clock.h"

namespace pelm {

CollisionManager* Collisions = nullptr;

namespace {

Vector3 SnapOf(float x, float y, float z) {
  Vector3 v;
  v.Set(x, y, z);
  return v;
}

// The entity's last movement in world axes: it was taken in its parent's.
Vector3 WorldLastMove(Entity* entity) {
  if (entity->parent == nullptr) return entity->LastMove;
  Vector3 out;
  pgpukit::Vec3TransformNormal(&out, &entity->LastMove, &entity->parent->GetWorldMatrix());
  return out;
}

// Times a test: the record holds the start until the test ends with a collision. The sphere
// and box tests take nanoseconds, so they start the clock once they know there is a
// collision: a clock read per pair would cost more than the test.
struct TestClock {
  CollisionRecord* record;
  explicit TestClock(CollisionRecord* r) : record(r) {
    record->time = static_cast<std::int32_t>(pwindow::TimeGetTime());
  }
  void Stop() {
    record->time = static_cast<std::int32_t>(pwindow::TimeGetTime() - static_cast<std::uint32_t>(record->time));
  }
};

}  // namespace

Vector3 PushDirection(Entity* source, const Vector3& n, int response, bool* vertical) {
  *vertical = false;
  if (response == kPushOut) return n;
  const Vector3 last = WorldLastMove(source);
  const Vector3 back = SnapOf(-last.x, -last.y, -last.z);
  const float length = back.Length();
  if (response == kPushBackVertical) {
    if (!(back.x == 0 && back.z == 0 && back.y != 0)) return n;
    *vertical = true;
  } else if (!(length > 0)) {
    return n;
  }
  return Vector3(back.x / length, back.y / length, back.z / length);
}

void PushEntity(Entity* entity, const Vector3& world_push) {
  Vector3 step = world_push;
  if (entity->parent != nullptr) {
    // The local position lives in the parent's space, scale and turn included.
    Matrix4 inverse;
    if (pgpukit::MatrixInverse(&inverse, nullptr, &entity->parent->GetWorldMatrix()) == nullptr) return;
    pgpukit::Vec3TransformNormal(&step, &world_push, &inverse);
  }
  entity->position = Vector3(entity->position.x + step.x, entity->position.y + step.y, entity->position.z + step.z);
  entity->LastMove = Vector3(entity->LastMove.x + step.x, entity->LastMove.y + step.y, entity->LastMove.z + step.z);
  entity->MarkDirty();
}

CollisionManager::CollisionManager() { Collisions = this; }

CollisionManager::~CollisionManager() {
  if (Collisions == this) Collisions = nullptr;
}

void CollisionManager::SetCollisionPair(int source_type, int destination_type, int method, int response) {
  for (CollisionPair& rule : rules_) {
    if (rule.source == source_type && rule.destination == destination_type) {
      rule.method = method;
      rule.response = response;
      return;
    }
  }
  rules_.push_back(CollisionPair{source_type, destination_type, method, response});
}

void CollisionManager::SetEntityType(Entity* entity, int type) {
  if (entity->collision_type > 0) {
    std::vector<Entity*>& list = types_[entity->collision_type];
    auto at = std::find(list.begin(), list.end(), entity);
    if (at != list.end()) list.erase(at);
  }
  entity->collision_type = type;
  if (type > 0) types_[type].push_back(entity);
}

void CollisionManager::ForgetEntity(Entity* entity) {
  if (entity->collision_type > 0) {
    auto found = types_.find(entity->collision_type);
    if (found != types_.end()) std::erase(found->second, entity);
  }
  std::erase_if(records_, [entity](const CollisionRecord& r) { return r.entity == entity || r.other == entity; });
  polygons_.Forget(entity);
}

void CollisionManager::Clear() {
  for (auto& [type, list] : types_)
    for (Entity* e : list) e->collision_type = 0;
  types_.clear();
  records_.clear();
  rules_.clear();
  polygons_.Clear();
}

bool CollisionManager::Test(const CollisionPair& rule, Entity* s, Entity* d) {
  CollisionRecord record;
  bool hit = false;
  switch (rule.method) {
    case kSphereSphere: hit = CollideSphereSphere(s, d, &record, rule.response); break;
    case kSpherePolygons: hit = CollideSpherePolygons(s, d, &record, rule.response); break;
    case kSphereBox: hit = CollideSphereBox(s, d, &record, rule.response); break;
    default: break;
  }
  if (hit) records_.push_back(record);
  return hit;
}

namespace {

// Below this many destinations a rule walks them all: sorting would cost more than it saves.
constexpr std::size_t kSweepFrom = 24;

// Whether some destination has a source of the rule above it, so that a push could move it
// while the rule runs (its position would then have to be read again for every test).
bool DestinationsFollowSources(const std::vector<Entity*>& destinations, int source_type) {
  for (Entity* d : destinations)
    for (Entity* up = d->parent; up != nullptr; up = up->parent)
      if (up->collision_type == source_type) return true;
  return false;
}

}  // namespace

void CollisionManager::RunSwept(const CollisionPair& rule, const std::vector<Entity*>& sources,
                                const std::vector<Entity*>& destinations) {
  sweep_.Build(destinations, rule.method == kSphereBox);
  const bool same_list = &sources == &destinations;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Entity* s = sources[i];
    if (s->visible == 0) continue;
    const float rs = s->collision_radius;
    sweep_.Near(s->WorldPosition(true).x, rs, -1, &within_);
    std::size_t k = 0;
    while (k < within_.size()) {
      const int j = within_[k++];
      Entity* d = destinations[static_cast<std::size_t>(j)];
      if (d == s) continue;
      if (!Test(rule, s, d)) continue;
      // Moved: the destinations after this one are those near where it is now.
      sweep_.Near(s->WorldPosition(true).x, rs, j, &within_);
      k = 0;
    }
    // Its own tests done, a source of its own type stays put as a destination for the others.
    if (same_list) sweep_.Moved(static_cast<int>(i), s->WorldPosition(true).x);
  }
}

void CollisionManager::Update() {
  records_.clear();
  polygons_.BeginPass();
  for (std::size_t r = 0; r < rules_.size(); ++r) {
    const CollisionPair rule = rules_[r];
    // Map nodes stay where they are as other types are looked up.
    const std::vector<Entity*>& sources = types_[rule.source];
    const std::vector<Entity*>& destinations = types_[rule.destination];
    // Spheres and boxes: only the destinations within reach along x, in list order, which are
    // all that the full walk could find, as long as no push moves a destination mid-rule.
    if (rule.method != kSpherePolygons && destinations.size() >= kSweepFrom &&
        !DestinationsFollowSources(destinations, rule.source)) {
      RunSwept(rule, sources, destinations);
      continue;
    }
    for (Entity* s : sources) {
      if (s->visible == 0) continue;
      for (Entity* d : destinations)
        if (d->visible != 0 && d != s) Test(rule, s, d);
    }
  }
}

int CollisionManager::CountCollisions(const Entity* entity) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                        [entity](const CollisionRecord& r) { return r.entity == entity; }));
}

CollisionRecord CollisionManager::GetCollision(const Entity* entity, int index) const {
  if (index < 0) return CollisionRecord();
  for (const CollisionRecord& r : records_) {
    if (r.entity != entity) continue;
    if (index-- == 0) return r;
  }
  return CollisionRecord();
}

bool CollisionManager::CollideSphereSphere(Entity* source, Entity* destination, CollisionRecord* record, int response) {
  const Vector3 ps = source->WorldPosition(true);
  const Vector3 pd = destination->WorldPosition(true);
  const float rs = source->collision_radius, rd = destination->collision_radius;
  const Vector3 v(ps.x - pd.x, ps.y - pd.y, ps.z - pd.z);
  const float d = v.Length();
  if (!(d < rs + rd)) return false;
  TestClock clock(record);
  Vector3 n = SnapOf(v.x, v.y, v.z);
  const float length = n.Length();
  // Two spheres on one centre: out upwards.
  n = length > 0 ? Vector3(n.x / length, n.y / length, n.z / length) : Vector3(0, 1, 0);
  bool vertical = false;
  const Vector3 m = PushDirection(source, n, response, &vertical);
  record->entity = source;
  record->other = destination;
  record->normal = vertical ? m : n;
  // Where the two spheres touch: on the destination's sphere towards the source.
  record->point = SnapOf(pd.x + n.x * rd, pd.y + n.y * rd, pd.z + n.z * rd);
  const float depth = rs + rd - d;
  PushEntity(source, Vector3(m.x * depth, m.y * depth, m.z * depth));
  clock.Stop();
  return true;
}

bool CollisionManager::CollideSphereBox(Entity* source, Entity* destination, CollisionRecord* record, int response) {
  const Vector3 ps = source->WorldPosition(true);
  const Vector3 pd = destination->WorldPosition(true);
  const Vector3 v = SnapOf(ps.x - pd.x, ps.y - pd.y, ps.z - pd.z);
  const Matrix4 rotation = destination->WorldRotation(true).ToMatrix();
  const Vector3& size = destination->collision_box.size;
  const Vector3 half(0.5f * std::fabs(size.x), 0.5f * std::fabs(size.y), 0.5f * std::fabs(size.z));
  SphereBoxHit hit;
  if (!TestSphereBox(v, source->collision_radius, rotation, half, &hit)) return false;
  TestClock clock(record);
  record->entity = source;
  record->other = destination;
  record->point = SnapOf(hit.point.x + pd.x, hit.point.y + pd.y, hit.point.z + pd.z);
  record->normal = hit.normal;
  bool vertical = false;
  const Vector3 m = PushDirection(source, hit.normal, response, &vertical);
  PushEntity(source, Vector3(m.x * hit.depth, m.y * hit.depth, m.z * hit.depth));
  clock.Stop();
  return true;
}

bool CollisionManager::CollideSpherePolygons(Entity* source, Entity* destination, CollisionRecord* record,
                                             int response) {
  TestClock clock(record);
  if (destination->kind != kMeshKind && destination->kind != kTerrainKind && destination->kind != kSpriteKind)
    return false;
  const std::vector<Surface*>* surfaces = destination->Surfaces();
  if (surfaces == nullptr || surfaces->empty()) return false;
  const Matrix4 world = destination->GetWorldMatrix();
  const std::vector<TriangleSet>& sets = polygons_.For(destination, *surfaces, world);
  const float rs = source->collision_radius;
  Vector3 ps = source->WorldPosition(true);
  bool result = false;
  for (std::size_t si = 0; si < sets.size(); ++si) {
    if (!sets[si].Reaches(ps, rs)) continue;
    const std::vector<WorldTriangle>& triangles = sets[si].triangles();
    sets[si].Near(ps, rs, -1, &near_);
    std::size_t k = 0;
    while (k < near_.size()) {
      const int at = near_[k++];
      const WorldTriangle& tri = triangles[static_cast<std::size_t>(at)];
      SphereTriangleHit hit;
      if (!TestSphereTriangle(ps, rs, tri.k0, tri.e1, tri.e2, &hit)) continue;
      const float depth = std::max(hit.depth, 0.0f);
      result = true;
      record->entity = source;
      record->other = destination;
      record->surface = (*surfaces)[si];
      record->triangle = tri.index;
      const float w0 = 1 - hit.s - hit.t;
      record->point = Vector3(w0 * tri.k0.x + hit.s * tri.k1.x + hit.t * tri.k2.x,
                              w0 * tri.k0.y + hit.s * tri.k1.y + hit.t * tri.k2.y,
                              w0 * tri.k0.z + hit.s * tri.k1.z + hit.t * tri.k2.z);
      Vector3 n;
      pgpukit::Vec3Cross(&n, &tri.e1, &tri.e2);
      n.Scale(1 / n.Length());
      record->normal = n;
      bool vertical = false;
      const Vector3 m = PushDirection(source, n, response, &vertical);
      PushEntity(source, Vector3(m.x * depth, m.y * depth, m.z * depth));
      ps = source->WorldPosition(true);
      // The sphere has moved: the triangles after this one are those near where it is now.
      sets[si].Near(ps, rs, at, &near_);
      k = 0;
    }
  }
  if (result) clock.Stop();
  return result;
}

}  // namespace pelm
