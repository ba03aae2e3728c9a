#include "engine/skeletal/animcontroller.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "engine/frame/report.h"
#include "engine/loaders/b3dloader.h"
#include "engine/loaders/helpers.h"
#include "engine/skeletal/animation_sets.h"
#include "engine/skeletal/skeleton.h"

namespace pelm {

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Where a channel lies at `time` over the keys that carry it (flag `bit`): the bracketing keys
// and the factor between them; false when no key carries it.
bool Bracket(const std::vector<BoneKey>& list, int bit, float time, const BoneKey** a, const BoneKey** b,
             float* u) {
  const BoneKey* before = nullptr;
  for (const BoneKey& k : list) {
    if ((k.flags & bit) == 0) continue;
    if (k.time > time) {
      *a = before != nullptr ? before : &k;
      *b = &k;
      const float span = k.time - (before != nullptr ? before->time : k.time);
      *u = before != nullptr && span > 0 ? (time - before->time) / span : 0.0f;
      return true;
    }
    before = &k;
  }
  if (before == nullptr) return false;
  *a = *b = before;
  *u = 0;
  return true;
}

// The keys of `source` on frames first..last into `into`, timed from `first` at the rate of
// `into`. Every bone is rebased on that first frame, so that bones keyed at different frames
// stay in step; a channel keyed around an end but not on it gets a key there, sampled from
// the source, so that `into` shows the source's frames first..last.
void CopyFrames(const AnimationSet& source, AnimationSet* into, int first, int last) {
  const float source_fps = source.fps > 0 ? source.fps : 30.0f;
  for (const auto& [bone, list] : source.keys) {
    for (int end : {first, last}) {
      int carried = 0;
      for (const BoneKey& k : list) carried |= k.flags;
      for (const BoneKey& k : list)
        if (k.frame == end) carried &= ~k.flags;
      if (carried == 0) continue;
      Vector3 position;
      Quaternion rotation;
      source.Interpolate(bone, FrameOffset(end, source.start_frame) / source_fps, &position, &rotation);
      into->AddKey(bone, FrameOffset(end, first) / into->fps, end, position, rotation, carried);
    }
    for (const BoneKey& k : list)
      if (k.frame >= first && k.frame <= last)
        into->AddKey(bone, FrameOffset(k.frame, first) / into->fps, k.frame, k.position, k.rotation, k.flags);
  }
}

}  // namespace

bool StepPlay(int mode, float length, float* time, int* direction, float* local_time) {
  bool playing = true;
  if (mode == kAnimPingPong && length > 0) {
    const double turns = std::trunc(static_cast<double>(*time) / length);
    *direction = std::isfinite(turns) ? static_cast<int>(std::fmod(turns + 1.0, 2.0)) : 1;
  } else if (mode == kAnimOnce && *time > length) {
    *time = length;
    playing = false;
  }
  if (!(length > 0) || !std::isfinite(*time)) {
    // A set without length has one place to show; a time that is not a number has none.
    *local_time = 0;
  } else if (!playing) {
    // Play-once ends on its last frame (a death animation ends lying down).
    *local_time = length;
  } else {
    const float f = std::fmod(*time, length);
    *local_time = *direction != 0 ? f : length - f;
  }
  return playing;
}

// ---- AnimationSet ---------------------------------------------------------------------------

std::unique_ptr<AnimationSet> AnimationSet::FromSequence(const B3DSequence& sequence) {
  auto set = std::make_unique<AnimationSet>();
  set->fps = sequence.fps != 0 ? sequence.fps : 30.0f;
  set->frame_count = FrameSpan(sequence.start_frame, sequence.end_frame);
  set->start_frame = sequence.start_frame;
  set->duration = static_cast<float>(set->frame_count) / set->fps;
  return set;
}

void AnimationSet::AddKey(int palette_index, float time, int frame, const Vector3& position,
                          const Quaternion& rotation, int flags) {
  std::vector<BoneKey>& list = keys[palette_index];
  for (BoneKey& k : list) {
    if (k.frame != frame) continue;
    k.flags |= flags & (BoneKey::kPosition | BoneKey::kRotation);
    if (flags & BoneKey::kPosition) k.position = position;
    if (flags & BoneKey::kRotation) k.rotation = rotation;
    return;
  }
  BoneKey k;
  k.frame = frame;
  k.time = time;
  k.flags = flags;
  if (flags & BoneKey::kPosition) k.position = position;
  if (flags & BoneKey::kRotation) k.rotation = rotation;
  list.push_back(k);
  for (std::size_t i = list.size() - 1; i > 0 && list[i].time < list[i - 1].time; --i) std::swap(list[i], list[i - 1]);
}

const BoneKey* AnimationSet::FindKeyAfter(int palette_index, float time) const {
  auto it = keys.find(palette_index);
  if (it == keys.end()) return nullptr;
  for (const BoneKey& k : it->second)
    if (k.time > time) return &k;
  return nullptr;
}

void AnimationSet::Interpolate(int palette_index, float time, Vector3* position, Quaternion* rotation) const {
  auto it = keys.find(palette_index);
  if (it == keys.end()) return;
  const BoneKey *a = nullptr, *b = nullptr;
  float u = 0;
  if (Bracket(it->second, BoneKey::kPosition, time, &a, &b, &u)) *position = Vector3::Lerp(a->position, b->position, u);
  if (Bracket(it->second, BoneKey::kRotation, time, &a, &b, &u))
    *rotation = Quaternion::Slerp(a->rotation, b->rotation, u);
}

// ---- AnimTrack ------------------------------------------------------------------------------

void AnimTrack::SetWeight(float value) { weight = Clamp01(value); }

void AnimTrack::FadeOut(float duration) {
  events.push_back(AnimTrackEvent{AnimTrackEvent::kStop, 0, time + static_cast<float>(direction) * duration, 0, 0,
                                  false});
}

void AnimTrack::FadeTo(float target, float duration, bool ramp) {
  events.push_back(AnimTrackEvent{AnimTrackEvent::kWeight, target,
                                  time + static_cast<float>(direction) * duration, weight, time, ramp});
}

void AnimTrack::Advance(float dt) {
  if (!active) return;
  time += dt * speed;
  ProcessEvents();
  RemoveExpiredEvents();
  if (!StepPlay(mode, length, &time, &direction, &local_time)) active = 0;
}

void AnimTrack::ProcessEvents() {
  for (const AnimTrackEvent& e : events) {
    float value;
    if (e.ramp) {
      if (e.kind == AnimTrackEvent::kStop) continue;
      // The ramp's share of the way, kept within its two ends; one of no width is at its end.
      const float span = e.due_time - e.start_time;
      const float u = time >= e.due_time ? 1.0f : (span > 0 ? Clamp01((time - e.start_time) / span) : 1.0f);
      value = e.start_value + u * (e.value - e.start_value);
    } else {
      if (time < e.due_time) continue;
      if (e.kind == AnimTrackEvent::kStop) {
        active = 0;
        continue;
      }
      value = e.value;
    }
    if (e.kind == AnimTrackEvent::kWeight) weight = Clamp01(value);
    if (e.kind == AnimTrackEvent::kSpeed) speed = value;
  }
}

void AnimTrack::RemoveExpiredEvents() {
  events.erase(std::remove_if(events.begin(), events.end(), [&](const AnimTrackEvent& e) { return e.due_time <= time; }),
               events.end());
}

// ---- AnimController -------------------------------------------------------------------------

AnimTrack* AnimController::Animate(int index, int mode, float speed, int transition, const std::string& bone_name) {
  if (skeleton == nullptr) return nullptr;
  CheckAs(index >= 0 && static_cast<std::size_t>(index) < sets.size(), "AnimController::Animate",
          "Animation sequence does not exists!");
  return StartTrack(mode, speed, bone_name, sets[static_cast<std::size_t>(index)].get(), transition);
}

AnimTrack* AnimController::StartTrack(int mode, float speed, const std::string& bone_name, const AnimationSet* set,
                                      int transition) {
  Bone* start = nullptr;
  if (skeleton == nullptr || !skeleton->root) return nullptr;
  if (bone_name.empty() || SameName(skeleton->root->name, bone_name))
    start = skeleton->root.get();
  else
    start = skeleton->root->FindByName(bone_name);
  // A name that names no bone starts nothing and leaves the tracks as they are.
  if (start == nullptr) return nullptr;

  AnimTrack* source = nullptr;
  for (auto it = tracks.begin(); it != tracks.end();) {
    if (!SameName((*it)->bone_name, bone_name)) {
      ++it;
      continue;
    }
    if (transition != 0) {
      if (source != nullptr) source->active = 0;
      source = it->get();
      ++it;
    } else {
      it = tracks.erase(it);
    }
  }

  auto track = std::make_unique<AnimTrack>();
  track->set = set;
  track->length = set->duration;
  track->mode = mode;
  track->direction = 1;
  track->speed = speed;
  start->AttachTrack(track.get());
  if (transition == 0) {
    track->weight = 1.0f;
  } else if (source != nullptr) {
    source->FadeTo(0, kTransitionSeconds, true);
    source->FadeOut(kTransitionSeconds);
    track->SetWeight(1.0f - source->weight);
    track->FadeTo(1.0f, kTransitionSeconds, true);
  } else {
    track->SetWeight(1.0f);
  }
  track->bone_name = bone_name;
  track->active = 1;
  tracks.push_back(std::move(track));
  return tracks.back().get();
}

AnimTrack* AnimController::FindTrack(const std::string& bone_name) const {
  for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
    if (SameName((*it)->bone_name, bone_name)) return it->get();
  return nullptr;
}

bool AnimController::IsAnimating(const std::string& bone_name) const {
  const AnimTrack* t = FindTrack(bone_name);
  return t != nullptr && t->active != 0;
}

float AnimController::TrackLength(const std::string& bone_name) const {
  const AnimTrack* t = FindTrack(bone_name);
  return t != nullptr ? t->length : 0.0f;
}

float AnimController::TrackTime(const std::string& bone_name) const {
  const AnimTrack* t = FindTrack(bone_name);
  return t != nullptr ? t->local_time : 0.0f;
}

int AnimController::TrackSetIndex(const std::string& bone_name) const {
  const AnimTrack* t = FindTrack(bone_name);
  return t != nullptr ? IndexOfSet(t->set) : 0;
}

void AnimController::SetTrackTime(float time, const std::string& bone_name) {
  AnimTrack* t = FindTrack(bone_name);
  if (t == nullptr) return;
  t->time = t->length > 0 ? std::fmod(time, t->length) : 0.0f;
}

float AnimController::TrackSpeed(const std::string& bone_name) const {
  const AnimTrack* t = FindTrack(bone_name);
  return t != nullptr ? t->speed : 0.0f;
}

void AnimController::StopTrack(const std::string& bone_name) {
  if (AnimTrack* t = FindTrack(bone_name)) t->active = 0;
}

void AnimController::SetTrackSpeed(float speed, const std::string& bone_name) {
  if (AnimTrack* t = FindTrack(bone_name)) t->speed = speed;
}

int AnimController::IndexOfSet(const AnimationSet* set) const {
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (sets[i].get() == set) return static_cast<int>(i);
  return 0;
}

void AnimController::RemoveStoppedTracks() {
  tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [](const auto& t) { return t->active == 0; }), tracks.end());
}

void AnimController::Update(float dt) {
  // Tracks started on the same bone form a group, mixed in list order; groups follow the order
  // of their first track. The first track of a group starts its bones from nothing, the others
  // add their weighted share.
  for (std::size_t g = 0; g < tracks.size(); ++g) {
    if (tracks[g]->bones.empty()) continue;
    const Bone* group_bone = tracks[g]->bones.front().second;
    bool seen = false;
    for (std::size_t e = 0; e < g && !seen; ++e)
      seen = !tracks[e]->bones.empty() && tracks[e]->bones.front().second == group_bone;
    if (seen) continue;
    bool first = true;
    for (std::size_t i = g; i < tracks.size(); ++i) {
      AnimTrack& track = *tracks[i];
      if (track.bones.empty() || track.bones.front().second != group_bone) continue;
      track.Advance(dt);
      for (auto& [index, bone] : track.bones) {
        if (first) {
          bone->local_position = Vector3();
          bone->local_rotation = Quaternion();
        }
        Vector3 position = bone->rest_position;
        Quaternion rotation = bone->rest_rotation;
        track.set->Interpolate(index, track.local_time, &position, &rotation);
        const Vector3 share = position.Scaled(track.weight);
        bone->local_position = bone->local_position.Add(share);
        Quaternion turned = bone->local_rotation.Multiply(Quaternion::Slerp(Quaternion(), rotation, track.weight));
        bone->local_rotation.AssignFrom(turned);
      }
      first = false;
    }
  }
}

AnimController* AnimController::Clone(Skeleton* target_skeleton) const {
  auto* copy = new AnimController();
  copy->skeleton = target_skeleton;
  for (const auto& set : sets) copy->sets.push_back(set->Clone());
  return copy;
}

void AnimController::AddBoneKeys(int palette_index, const std::vector<AnimKey>& node_keys) {
  // The bone's whole timeline, one second a frame; then each set takes its frames from it.
  AnimationSet timeline;
  timeline.fps = 1;
  for (const AnimKey& key : node_keys) {
    const int flags = ((key.flags & AnimKey::kPosition) ? BoneKey::kPosition : 0) |
                      ((key.flags & AnimKey::kRotation) ? BoneKey::kRotation : 0);
    if (flags == 0) continue;  // scale keys are not used by bones
    timeline.AddKey(palette_index, static_cast<float>(key.frame), key.frame, key.position,
                    Quaternion(key.rotation.x, key.rotation.y, key.rotation.z, key.rotation.w), flags);
  }
  if (timeline.keys.empty()) return;
  // One set takes every key as the file gives it; several (a multi-sequence model) take the
  // frames of their own sequence.
  if (sets.size() == 1) {
    AnimationSet& set = *sets.front();
    for (const BoneKey& k : timeline.keys.at(palette_index))
      set.AddKey(palette_index, FrameOffset(k.frame, set.start_frame) / set.fps, k.frame, k.position, k.rotation,
                 k.flags);
    return;
  }
  for (const auto& set : sets)
    CopyFrames(timeline, set.get(), set->start_frame, FrameAfter(set->start_frame, set->frame_count));
}

int AnimController::ExtractAnimationSet(int index, int first_frame, int last_frame) {
  return ExtractSet(sets, index, first_frame, last_frame, "AnimController::ExtractAnimationSet", CopyFrames);
}

int AnimController::LoadAnimationSet(const char* file_name, bool required) {
  B3DNode root;
  ReadAnimationFile(file_name, "AnimController::LoadAnimationSet", &root);
  auto set = std::make_unique<AnimationSet>();
  if (skeleton != nullptr && skeleton->root && !LoadKeysFromNodes(root, set.get())) {
    CheckAs(!required, "AnimController::LoadAnimationSet", "Animation does not found in file!");
    set = std::make_unique<AnimationSet>();
  }
  sets.push_back(std::move(set));
  return static_cast<int>(sets.size()) - 1;
}

bool AnimController::LoadKeysFromNodes(const B3DNode& node, AnimationSet* set) {
  const std::string& wanted = skeleton->root->name;
  for (const B3DNode& c : node.children) {
    // The bone's own sequence (bones share their mesh's), else the one of the node holding it.
    const std::vector<B3DSequence>& sequences = !c.sequences.empty() ? c.sequences : node.sequences;
    if (c.name == wanted && !sequences.empty()) {
      std::unique_ptr<AnimationSet> made = AnimationSet::FromSequence(sequences.front());
      set->fps = made->fps;
      set->frame_count = made->frame_count;
      set->start_frame = made->start_frame;
      set->duration = made->duration;
      AddNodeKeys(c, set);
      return true;
    }
    if (LoadKeysFromNodes(c, set)) return true;
  }
  return false;
}

void AnimController::AddNodeKeys(const B3DNode& node, AnimationSet* set) {
  for (const AnimKey& key : node.keys) {
    const int flags = ((key.flags & AnimKey::kPosition) ? BoneKey::kPosition : 0) |
                      ((key.flags & AnimKey::kRotation) ? BoneKey::kRotation : 0);
    if (flags == 0) continue;
    set->AddKey(node.bone_index, FrameOffset(key.frame, set->start_frame) / set->fps, key.frame, key.position,
                Quaternion(key.rotation.x, key.rotation.y, key.rotation.z, key.rotation.w), flags);
  }
  for (const B3DNode& child : node.children)
    if (child.bone_index != 0) AddNodeKeys(child, set);
}

}  // namespace pelm
