#include "engine/skeletal/selfanimator.h"

#include <algorithm>
#include <climits>

#include "engine/frame/report.h"
#include "engine/loaders/b3dloader.h"
#include "engine/loaders/helpers.h"
#include "engine/mesh.h"
#include "engine/skeletal/animation_sets.h"
#include "engine/skeletal/animcontroller.h"

namespace pelm {

namespace {

int NodeFlags(int file_flags) {
  return ((file_flags & AnimKey::kPosition) ? NodeKey::kPosition : 0) |
         ((file_flags & AnimKey::kRotation) ? NodeKey::kRotation : 0) |
         ((file_flags & AnimKey::kScale) ? NodeKey::kScale : 0);
}

Quaternion RotationOf(const B3DRotation& r) { return Quaternion(r.x, r.y, r.z, r.w); }

void SetFromSequence(SelfAnimationSet* set, const B3DSequence& sequence) {
  set->fps = sequence.fps != 0 ? sequence.fps : 30.0f;
  set->start_frame = sequence.start_frame;
  set->frame_count = FrameSpan(sequence.start_frame, sequence.end_frame);
  set->duration = static_cast<float>(set->frame_count) / set->fps;
}

// The keys of `source` on frames first..last into `into`, timed from `first` at the rate of
// `into` (rebased on that frame, as the skeletal sets are, so that a model's nodes and bones
// stay in step); each end the node has no key on gets one sampled from the source.
void CopyFrames(const SelfAnimationSet& source, SelfAnimationSet* into, int first, int last) {
  const float source_fps = source.fps > 0 ? source.fps : 30.0f;
  for (const auto& [node, list] : source.keys) {
    for (int end : {first, last}) {
      bool keyed = false;
      for (const NodeKey& k : list) keyed = keyed || k.frame == end;
      Vector3 position, scale;
      Quaternion rotation;
      if (keyed ||
          !source.Interpolate(node, FrameOffset(end, source.start_frame) / source_fps, &position, &scale, &rotation))
        continue;
      into->AddKey(node, FrameOffset(end, first) / into->fps, end, position, scale, rotation,
                   NodeKey::kPosition | NodeKey::kRotation | NodeKey::kScale);
    }
    for (const NodeKey& k : list)
      if (k.frame >= first && k.frame <= last)
        into->AddKey(node, FrameOffset(k.frame, first) / into->fps, k.frame, k.position, k.scale, k.rotation, k.flags);
  }
}

}  // namespace

// ---- SelfAnimationSet -----------------------------------------------------------------------

void SelfAnimationSet::AddKey(int node_id, float time, int frame, const Vector3& position, const Vector3& scale,
                              const Quaternion& rotation, int flags) {
  std::vector<NodeKey>& list = keys[node_id];
  for (NodeKey& k : list) {
    if (k.frame != frame) continue;
    if (!(k.flags & NodeKey::kPosition) && (flags & NodeKey::kPosition)) k.position = position;
    if (!(k.flags & NodeKey::kRotation) && (flags & NodeKey::kRotation)) k.rotation = rotation;
    if (!(k.flags & NodeKey::kScale) && (flags & NodeKey::kScale)) k.scale = scale;
    k.flags |= flags;
    return;
  }
  list.push_back(NodeKey{frame, position, scale, rotation, time, flags});
  for (std::size_t i = list.size() - 1; i > 0 && list[i].time < list[i - 1].time; --i) std::swap(list[i], list[i - 1]);
}

const NodeKey* SelfAnimationSet::FindKeyAfter(int node_id, float time) const {
  auto it = keys.find(node_id);
  if (it == keys.end()) return nullptr;
  for (const NodeKey& k : it->second)
    if (k.time > time) return &k;
  return nullptr;
}

bool SelfAnimationSet::Interpolate(int node_id, float time, Vector3* position, Vector3* scale,
                                   Quaternion* rotation) const {
  auto it = keys.find(node_id);
  if (it == keys.end() || it->second.empty()) return false;
  const std::vector<NodeKey>& list = it->second;
  const NodeKey* after = FindKeyAfter(node_id, time);
  const NodeKey* a = nullptr;
  const NodeKey* b = nullptr;
  float u = 0;
  if (after == nullptr) {
    a = b = &list.back();
  } else if (after == &list.front()) {
    a = b = after;
  } else {
    a = after - 1;
    b = after;
    const float span = b->time - a->time;
    u = span > 0 ? (time - a->time) / span : 0;
  }
  *position = Vector3::Lerp(a->position, b->position, u);
  *scale = Vector3::Lerp(a->scale, b->scale, u);
  *rotation = Quaternion::Slerp(a->rotation, b->rotation, u);
  return true;
}

// ---- SelfAnimator ---------------------------------------------------------------------------

void SelfAnimator::Create(Mesh* mesh, const B3DNode& node, const std::vector<B3DSequence>& inherited) {
  const std::vector<B3DSequence>& sequences = !node.sequences.empty() ? node.sequences : inherited;
  auto* animator = new SelfAnimator();
  delete mesh->self_animator;
  mesh->self_animator = animator;
  animator->owner = mesh;
  animator->local_scale = node.scale;
  if (sequences.empty()) {
    // Keys without a sequence: one set over every keyed frame at the usual rate.
    auto set = std::make_unique<SelfAnimationSet>();
    set->fps = 30.0f;
    int last = 0;
    for (const AnimKey& k : node.keys) last = std::max(last, k.frame);
    set->frame_count = last;
    set->duration = static_cast<float>(last) / set->fps;
    animator->sets.push_back(std::move(set));
  }
  for (const B3DSequence& sequence : sequences) {
    auto set = std::make_unique<SelfAnimationSet>();
    SetFromSequence(set.get(), sequence);
    animator->sets.push_back(std::move(set));
  }
  // The node's whole timeline, one second a frame; one set takes every key as the file gives
  // it, several (a multi-sequence model) the frames of their own sequence.
  SelfAnimationSet timeline;
  timeline.fps = 1;
  for (const AnimKey& key : node.keys) {
    const Vector3 position = (key.flags & AnimKey::kPosition) ? key.position : node.position;
    const Vector3 scale = (key.flags & AnimKey::kScale) ? key.scale : node.scale;
    const Quaternion rotation = RotationOf((key.flags & AnimKey::kRotation) ? key.rotation : node.rotation);
    timeline.AddKey(0, static_cast<float>(key.frame), key.frame, position, scale, rotation, NodeFlags(key.flags));
  }
  if (timeline.keys.empty()) return;
  if (animator->sets.size() == 1) {
    SelfAnimationSet& set = *animator->sets.front();
    for (const NodeKey& k : timeline.keys.at(0))
      set.AddKey(0, FrameOffset(k.frame, set.start_frame) / set.fps, k.frame, k.position, k.scale, k.rotation, k.flags);
    return;
  }
  for (const auto& set : animator->sets)
    CopyFrames(timeline, set.get(), set->start_frame, FrameAfter(set->start_frame, set->frame_count));
}

void SelfAnimator::Animate(int index, int new_mode, float new_speed) {
  CheckAs(index >= 0 && static_cast<std::size_t>(index) < sets.size(), "SelfAnimator::Animate",
          "Animation sequence does not exists!");
  current = sets[static_cast<std::size_t>(index)].get();
  speed = new_speed;
  mode = new_mode;
  time = 0;
  length = current->duration;
  local_time = 0;
  direction = 1;
  sequence_index = index;
  active = 1;
}

void SelfAnimator::Update(float dt) {
  if (!active || current == nullptr) return;
  time += dt * speed;
  if (!StepPlay(mode, length, &time, &direction, &local_time)) active = 0;
  Vector3 position = owner->position, scale = local_scale;
  Quaternion rotation = owner->rotation;
  // A set without keys leaves the entity where it is.
  if (!current->Interpolate(0, local_time, &position, &scale, &rotation)) return;
  owner->position = position;
  owner->MarkDirty();
  owner->rotation = rotation;
  owner->MarkDirty();
  local_scale = scale;
  owner->SetAnimScale(scale.x, scale.y, scale.z);
  if (owner->parent != nullptr) {
    const Vector3& p = owner->parent->anim_scale;
    owner->SetAnimScale(scale.x * p.x, scale.y * p.y, scale.z * p.z);
  }
}

SelfAnimator* SelfAnimator::Clone(Mesh* new_owner) const {
  auto* copy = new SelfAnimator();
  for (const auto& set : sets) copy->sets.push_back(set->Clone());
  copy->owner = new_owner;
  copy->local_scale = local_scale;
  return copy;
}

void SelfAnimator::DeleteSets() {
  sets.clear();
  current = nullptr;
  active = 0;
}

int SelfAnimator::ExtractAnimationSet(int index, int first_frame, int last_frame) {
  return ExtractSet(sets, index, first_frame, last_frame, "SelfAnimator::ExtractAnimationSet", CopyFrames);
}

int SelfAnimator::LoadAnimationSet(const char* file_name, bool required) {
  B3DNode root;
  ReadAnimationFile(file_name, "SelfAnimator::LoadAnimationSet", &root);
  auto set = std::make_unique<SelfAnimationSet>();
  if (!LoadKeysFromNodes(root, {}, set.get())) {
    CheckAs(!required, "SelfAnimator::LoadAnimationSet", "Animation does not found in file!");
    set = std::make_unique<SelfAnimationSet>();
  }
  sets.push_back(std::move(set));
  return static_cast<int>(sets.size()) - 1;
}

bool SelfAnimator::LoadKeysFromNodes(const B3DNode& node, const std::vector<B3DSequence>& inherited,
                                     SelfAnimationSet* set) {
  // The file's root is a candidate too: it is the node of a model's root mesh.
  const std::vector<B3DSequence>& sequences = !node.sequences.empty() ? node.sequences : inherited;
  if (node.name == owner->name && !sequences.empty()) {
    SetFromSequence(set, sequences.front());
    AddNodeKeys(node, set);
    return true;
  }
  for (const B3DNode& child : node.children)
    if (child.bone_index == 0 && LoadKeysFromNodes(child, sequences, set)) return true;
  return false;
}

void SelfAnimator::AddNodeKeys(const B3DNode& node, SelfAnimationSet* set) {
  for (const AnimKey& key : node.keys) {
    // Missing parts from the entity as it stands; its scale is its own one, without the
    // parent's share, which the update multiplies in again.
    const Vector3 position = (key.flags & AnimKey::kPosition) ? key.position : owner->position;
    const Vector3 scale = (key.flags & AnimKey::kScale) ? key.scale : local_scale;
    const Quaternion rotation = (key.flags & AnimKey::kRotation) ? RotationOf(key.rotation) : owner->rotation;
    set->AddKey(0, FrameOffset(key.frame, set->start_frame) / set->fps, key.frame, position, scale, rotation,
                NodeFlags(key.flags));
  }
}

}  // namespace pelm
