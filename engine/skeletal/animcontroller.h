// The skeletal animation of a skinned mesh. Its animation sets are the mesh's sequences as the
// host numbers them (from 0, in the order they were added); each holds per bone a time-ordered
// list of keys. Playing a sequence starts a track: one set running on one bone subtree, named
// by the bone it was started on (the empty name is the whole skeleton). Several tracks can run
// on different bones, and a new track on the same bone name replaces the old one at once or
// cross-fades from it over a quarter of a second. Each step advances the tracks, mixes their
// samples into the bones' local poses and poses the skeleton.
//
// A key carries a position, a rotation or both. Sampling interpolates each channel over the
// keys that carry it; a channel no key carries (and a bone the set does not key at all) takes
// the bone's rest pose, so rotation-only keys from common exporters keep the bones where the
// model put them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace pelm {

class Bone;
class Skeleton;
struct AnimKey;
struct B3DNode;
struct B3DSequence;

enum AnimMode : int { kAnimStop = 0, kAnimLoop = 1, kAnimPingPong = 2, kAnimOnce = 3 };

// One advance of a play position through a set of `length` seconds, shared by tracks and node
// animators: ping-pong turns the direction, play-once holds the last frame and answers false
// once it is over, and the local time is the place in the set to sample. A set of no length
// always samples its start.
bool StepPlay(int mode, float length, float* time, int* direction, float* local_time);

struct BoneKey {
  enum : int { kPosition = 1, kRotation = 2 };
  int frame = 0;
  Vector3 position;
  Quaternion rotation;
  float time = 0;  // seconds from the start of the set
  int flags = 0;
};

class AnimationSet {
 public:
  float duration = 0;  // seconds
  int frame_count = 0;
  float fps = 0;
  // The file frame the set's time 0 stands for.
  int start_frame = 0;
  // Per bone palette index, sorted by time; equal times keep their insertion order.
  std::map<int, std::vector<BoneKey>> keys;

  // A set for a model sequence: a rate of 0 becomes 30.
  static std::unique_ptr<AnimationSet> FromSequence(const B3DSequence& sequence);
  std::unique_ptr<AnimationSet> Clone() const { return std::make_unique<AnimationSet>(*this); }

  // A key of a frame already keyed merges into it: the parts the new flags carry overwrite.
  void AddKey(int palette_index, float time, int frame, const Vector3& position, const Quaternion& rotation,
              int flags);
  // The first key of that bone later than `time`, or null.
  const BoneKey* FindKeyAfter(int palette_index, float time) const;
  // The bone's pose at `time`, channel by channel; channels without keys (and bones without
  // any) leave the outputs as they are.
  void Interpolate(int palette_index, float time, Vector3* position, Quaternion* rotation) const;
};

struct AnimTrackEvent {
  enum : int { kStop = 1, kWeight = 2, kSpeed = 3 };
  int kind = 0;
  float value = 0;
  float due_time = 0;
  float start_value = 0;
  float start_time = 0;
  bool ramp = false;
};

class AnimTrack {
 public:
  std::vector<std::pair<int, Bone*>> bones;
  std::vector<AnimTrackEvent> events;
  float time = 0;
  float local_time = 0;
  unsigned char active = 0;
  int mode = kAnimStop;
  float length = 0;
  int direction = 1;
  float weight = 1.0f;
  std::string bone_name;
  float speed = 1.0f;
  const AnimationSet* set = nullptr;

  void SetWeight(float value);
  void FadeOut(float duration);
  void FadeTo(float target, float duration, bool ramp);
  void Advance(float dt);
  void ProcessEvents();
  void RemoveExpiredEvents();
};

class AnimController {
 public:
  static constexpr float kTransitionSeconds = 0.25f;

  AnimController() = default;
  AnimController(const AnimController&) = delete;
  AnimController& operator=(const AnimController&) = delete;

  Skeleton* skeleton = nullptr;  // the mesh's; not owned
  std::vector<std::unique_ptr<AnimTrack>> tracks;
  std::vector<std::unique_ptr<AnimationSet>> sets;

  // Starts set `index` on the subtree of `bone_name`; null (and nothing changed) without a
  // skeleton or when the name names no bone. A bad index is reported.
  AnimTrack* Animate(int index, int mode, float speed, int transition, const std::string& bone_name);
  AnimTrack* StartTrack(int mode, float speed, const std::string& bone_name, const AnimationSet* set,
                        int transition);
  // The last track started on that bone name (ignoring case), or null.
  AnimTrack* FindTrack(const std::string& bone_name) const;
  bool IsAnimating(const std::string& bone_name) const;
  float TrackLength(const std::string& bone_name) const;
  float TrackTime(const std::string& bone_name) const;
  int TrackSetIndex(const std::string& bone_name) const;
  void SetTrackTime(float time, const std::string& bone_name);
  float TrackSpeed(const std::string& bone_name) const;
  void StopTrack(const std::string& bone_name);
  void SetTrackSpeed(float speed, const std::string& bone_name);
  int IndexOfSet(const AnimationSet* set) const;
  void RemoveStoppedTracks();
  // Advances every track and mixes the samples into the bones' local poses.
  void Update(float dt);
  // A controller for a mesh copy: its skeleton, no tracks, a copy of every set.
  AnimController* Clone(Skeleton* target_skeleton) const;

  // The keys of one bone node from the model file, into the sets by frame: with one set every
  // key goes there; with several, each key goes to every set whose frame range holds it.
  void AddBoneKeys(int palette_index, const std::vector<AnimKey>& node_keys);

  // A new set of frames first..last of set `index`; its index.
  int ExtractAnimationSet(int index, int first_frame, int last_frame);
  // A new set read from another model file whose skeleton root names this skeleton's root;
  // its index. A controller without a skeleton, or one not `required` (an inner mesh of the
  // model the host named) whose root the file lacks, appends an empty set, so that the
  // sequence numbers of every mesh of a model stay aligned.
  int LoadAnimationSet(const char* file_name, bool required = true);
  bool LoadKeysFromNodes(const B3DNode& node, AnimationSet* set);
  void AddNodeKeys(const B3DNode& node, AnimationSet* set);
};

}  // namespace pelm
