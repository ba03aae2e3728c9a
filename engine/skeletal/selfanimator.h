// Node animation: a mesh of an animated model that carries keys but no bones is moved, turned
// and scaled as a whole by its own keys. One set plays at a time and writes the entity's local
// transform outright; a model of several sequences gets one set per sequence, its keys routed
// by frame range, so that sequence i means the same frames on every mesh of the model.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/math.h"

namespace pelm {

class Mesh;
struct B3DNode;
struct B3DSequence;

struct NodeKey {
  enum : int { kPosition = 1, kRotation = 2, kScale = 4 };
  int frame = 0;
  Vector3 position;
  Vector3 scale;
  Quaternion rotation;
  float time = 0;
  // Which parts came from the file; every key holds all three.
  int flags = 0;
};

class SelfAnimationSet {
 public:
  float duration = 0;
  int frame_count = 0;
  float fps = 0;
  // The file frame the set's time 0 stands for.
  int start_frame = 0;
  // Under the single node id 0.
  std::map<int, std::vector<NodeKey>> keys;

  std::unique_ptr<SelfAnimationSet> Clone() const { return std::make_unique<SelfAnimationSet>(*this); }
  // A key of a frame already keyed only fills the parts that key lacks.
  void AddKey(int node_id, float time, int frame, const Vector3& position, const Vector3& scale,
              const Quaternion& rotation, int flags);
  const NodeKey* FindKeyAfter(int node_id, float time) const;
  // False, leaving the outputs alone, when the node has no keys.
  bool Interpolate(int node_id, float time, Vector3* position, Vector3* scale, Quaternion* rotation) const;
};

class SelfAnimator {
 public:
  SelfAnimator() = default;
  SelfAnimator(const SelfAnimator&) = delete;
  SelfAnimator& operator=(const SelfAnimator&) = delete;

  std::vector<std::unique_ptr<SelfAnimationSet>> sets;
  SelfAnimationSet* current = nullptr;
  float speed = 1.0f;
  float time = 0;
  int mode = 1;
  float length = 0;
  float local_time = 0;
  int direction = 0;
  int sequence_index = 0;
  unsigned char active = 0;
  Mesh* owner = nullptr;
  // The node's own animation scale, before its parent's is multiplied in: what a key without
  // a scale holds.
  Vector3 local_scale{1, 1, 1};

  // The mesh's animator from the node's keys, one set per sequence: the node's own, or
  // `sequences` (those of the model above it).
  static void Create(Mesh* mesh, const B3DNode& node, const std::vector<B3DSequence>& sequences);
  // A bad index is reported.
  void Animate(int index, int mode, float speed);
  void Update(float dt);
  // An animator for a mesh copy, owned by `new_owner`: the same sets, not playing.
  SelfAnimator* Clone(Mesh* new_owner) const;
  void DeleteSets();
  int ExtractAnimationSet(int index, int first_frame, int last_frame);
  // A new set from another model file whose node of the owner's name carries keys; its index.
  // Not `required` (an inner mesh of the model the host named), a file without that node gives
  // an empty set, which keeps the sequence numbers of the model's meshes aligned.
  int LoadAnimationSet(const char* file_name, bool required = true);
  // The node itself, then its descendants: the first whose name is the owner's exactly.
  bool LoadKeysFromNodes(const B3DNode& node, const std::vector<B3DSequence>& inherited, SelfAnimationSet* set);
  void AddNodeKeys(const B3DNode& node, SelfAnimationSet* set);
};

}  // namespace pelm
