// Entity transforms and the tree: moving, turning, scaling, queries, parenting, pointing and
// transforms between entity spaces.
#include <cmath>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/node.h"
#include "pelm3d.h"
#include "platform/gpukit/math.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNoFirst = "First entity does not exists!";
constexpr const char* kNoSecond = "Second entity does not exists!";

// The unit direction from a's world position to b's; false (and `out` untouched) when the two
// stand at the same place, which gives no direction.
bool DirectionBetween(Entity* a, Entity* b, Vector3* out) {
  Vector3 d = b->WorldPosition(true).Sub(a->WorldPosition(true));
  const float length = d.Length();
  if (!(length > 0) || !std::isfinite(length)) return false;
  *out = Vector3(d.x / length, d.y / length, d.z / length);
  return true;
}

// The turn from +Z onto `direction`, both in the same frame.
Quaternion TurnOnto(const Vector3& direction) {
  Quaternion q;
  q.FromTwoVectors(Vector3(0, 0, 1), direction);
  return q;
}

// A point through the source's world matrix and the inverse of the destination's; 0 is the
// world. A destination without an inverse (scaled to 0) is left out.
Vector3 TransformPoint(Vector3 p, Entity* source, Entity* destination) {
  if (source != nullptr) pgpukit::Vec3TransformCoord(&p, &p, &source->GetWorldMatrix());
  if (destination != nullptr) {
    Matrix4 inverse;
    if (pgpukit::MatrixInverse(&inverse, nullptr, &destination->GetWorldMatrix()) != nullptr)
      pgpukit::Vec3TransformCoord(&p, &p, &inverse);
  }
  return p;
}

// A direction: the same transforms without their translations.
Vector3 TransformVector(Vector3 p, Entity* source, Entity* destination) {
  if (source != nullptr) {
    pgpukit::Vec3TransformCoord(&p, &p, &source->GetWorldMatrix());
    p = p.Sub(source->WorldPosition(true));
  }
  if (destination != nullptr) {
    Matrix4 inverse;
    if (pgpukit::MatrixInverse(&inverse, nullptr, &destination->GetWorldMatrix()) != nullptr) {
      Vector3 origin;
      pgpukit::Vec3TransformCoord(&p, &p, &inverse);
      pgpukit::Vec3TransformCoord(&origin, &origin, &inverse);
      p = p.Sub(origin);
    }
  }
  return p;
}

void SetTFormResult(const Vector3& p) { TFormResult.Set(p.x, p.y, p.z); }

void ScaleTree(Entity* e, float x, float y, float z) {
  e->SetScale(x, y, z);
  for (Entity* child : e->children)
    if (child->standalone == 0) ScaleTree(child, x, y, z);
}

}  // namespace

extern "C" {

PELM_API void pPositionEntity(PHandle entity, float x, float y, float z, int global) {
  global = Flag(global);
  Need<Entity>(entity, kNoEntity)->SetPosition(x, y, z, global != 0);
}

PELM_API void pMoveEntity(PHandle entity, float x, float y, float z, int) {
  Need<Entity>(entity, kNoEntity)->Move(x, y, z);
}

PELM_API void pTranslateEntity(PHandle entity, float x, float y, float z, int) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  e->position.x += x;
  e->position.y += y;
  e->position.z += z;
  e->MarkDirty();
}

PELM_API void pRotateEntity(PHandle entity, float pitch, float yaw, float roll, int global) {
  global = Flag(global);
  Need<Entity>(entity, kNoEntity)->SetRotation(pitch, yaw, roll, global != 0);
}

PELM_API void pTurnEntity(PHandle entity, float pitch, float yaw, float roll, int global) {
  global = Flag(global);
  Need<Entity>(entity, kNoEntity)->Turn(pitch, yaw, roll, global != 0);
}

PELM_API void pScaleEntity(PHandle entity, float x, float y, float z, int) {
  ScaleTree(Need<Entity>(entity, kNoEntity), x, y, z);
}

PELM_API float pEntityX(PHandle entity, int global) {
  global = Flag(global);
  return Need<Entity>(entity, kNoEntity)->WorldPosition(global != 0).x;
}

PELM_API float pEntityY(PHandle entity, int global) {
  global = Flag(global);
  return Need<Entity>(entity, kNoEntity)->WorldPosition(global != 0).y;
}

PELM_API float pEntityZ(PHandle entity, int global) {
  global = Flag(global);
  return Need<Entity>(entity, kNoEntity)->WorldPosition(global != 0).z;
}

PELM_API float pEntityPitch(PHandle entity, int global) {
  global = Flag(global);
  return Need<Entity>(entity, kNoEntity)->GetPitchAngle(global != 0);
}

PELM_API float pEntityYaw(PHandle entity, int global) {
  global = Flag(global);
  return Need<Entity>(entity, kNoEntity)->GetYawAngle(global != 0);
}

PELM_API float pEntityRoll(PHandle entity, int global) {
  global = Flag(global);
  return Need<Entity>(entity, kNoEntity)->GetRollAngle(global != 0);
}

PELM_API void pEntityParent(PHandle child, PHandle parent, int global) {
  global = Flag(global);
  Entity* e = Need<Entity>(child, "Child entity does not exists!");
  Entity* p = Optional<Entity>(parent);
  // A parent inside the child's own subtree would close a cycle.
  if (p != nullptr && e->IsSelfOrAncestorOf(p)) return;
  if (!global) {
    e->SetParent(p);
    e->SetPosition(0, 0, 0, false);
    e->SetRotation(0, 0, 0, false);
    return;
  }
  // The world place and turn stay: both are taken into the new parent's space as they are,
  // without a round trip through angles. The scale is the entity's own and stays too.
  const Vector3 position = e->WorldPosition(true);
  const Quaternion rotation = e->WorldRotation(true);
  e->SetParent(p);
  e->position = e->ToParentSpace(position);
  if (e->kind != kSpriteKind) e->rotation.AssignFrom(e->ToParentRotation(rotation));
  e->MarkDirty();
}

// The turn from a's facing to b, measured in a's own frame, so that turning a by it makes a
// face b; 0 when the two stand at the same place.
PELM_API float pDeltaPitch(PHandle first, PHandle second) {
  Entity* a = Need<Entity>(first, kNoFirst);
  Entity* b = Need<Entity>(second, kNoSecond);
  Vector3 d;
  if (!DirectionBetween(a, b, &d)) return 0;
  return TurnOnto(a->ToLocalDirection(d)).Pitch();
}

PELM_API float pDeltaYaw(PHandle first, PHandle second) {
  Entity* a = Need<Entity>(first, kNoFirst);
  Entity* b = Need<Entity>(second, kNoSecond);
  Vector3 d;
  if (!DirectionBetween(a, b, &d)) return 0;
  return TurnOnto(a->ToLocalDirection(d)).Yaw();
}

// Two entities at the same place give no direction: a keeps its rotation.
PELM_API void pPointEntity(PHandle first, PHandle second, float roll) {
  Entity* a = Need<Entity>(first, kNoFirst);
  Entity* b = Need<Entity>(second, kNoSecond);
  Vector3 d;
  if (!DirectionBetween(a, b, &d)) return;
  Quaternion q = TurnOnto(d);
  a->SetRotation(q.Pitch(), q.Yaw(), roll, true);
}

// A zero (or not finite) vector gives no direction: the rotation stays as it is.
PELM_API void pAlingToVector(PHandle entity, float x, float y, float z, int axis, float rate) {
  axis = Clamp(axis, 1, 3);
  rate = Clamp(rate, 0.0f, 1.0f);
  Entity* e = Need<Entity>(entity, kNoEntity);
  Vector3 v;
  v.Set(x, y, z);
  const float length = v.Length();
  if (!(length > 0) || !std::isfinite(length)) return;
  v = Vector3(v.x / length, v.y / length, v.z / length);
  Quaternion q = Quaternion::Slerp(Quaternion(), TurnOnto(e->ToLocalDirection(v)), rate);
  float pitch = axis == 1 ? q.Pitch() : 0;
  float yaw = axis == 2 ? q.Yaw() : 0;
  float roll = axis == 3 ? q.Roll() : 0;
  if (e->kind == kSpriteKind) return;
  Quaternion turn;
  turn.FromEuler(pitch, yaw, roll);
  e->rotation.AssignFrom(e->rotation.Multiply(turn));
  e->MarkDirty();
}

PELM_API void pTFormPoint(float x, float y, float z, PHandle source, PHandle destination) {
  SetTFormResult(TransformPoint(Vector3(x, y, z), Optional<Entity>(source), Optional<Entity>(destination)));
}

PELM_API void pTFormVector(float x, float y, float z, PHandle source, PHandle destination) {
  SetTFormResult(TransformVector(Vector3(x, y, z), Optional<Entity>(source), Optional<Entity>(destination)));
}

PELM_API void pTFormNormal(float x, float y, float z, PHandle source, PHandle destination) {
  SetTFormResult(TransformVector(Vector3(x, y, z), Optional<Entity>(source), Optional<Entity>(destination)));
  float length = TFormResult.Length();
  // A zero vector stays zero rather than becoming not-a-number.
  if (length > 0) TFormResult = Vector3(TFormResult.x / length, TFormResult.y / length,
                                        TFormResult.z / length);
}

PELM_API float pTFormedX(void) { return TFormResult.x; }
PELM_API float pTFormedY(void) { return TFormResult.y; }
PELM_API float pTFormedZ(void) { return TFormResult.z; }

}  // extern "C"
