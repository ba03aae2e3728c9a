#include <AL/alext.h>

#include <cmath>

#include "platform/audio/stereo_placement.h"

namespace paudio {
namespace {

constexpr float kSpeakerAngle = 0.52359878f;  // 30 degrees
constexpr float kSideAngle = 1.57079633f;     // 90 degrees

}  // namespace

void PlaceStereoChannels(ALuint source, int pan) {
  // Angles to the right of straight ahead; OpenAL counts them anticlockwise.
  float shift = (static_cast<float>(pan) - 50.0f) / 50.0f;
  float left = -kSpeakerAngle, right = kSpeakerAngle;
  if (shift > 0) left += 2 * kSpeakerAngle * shift;
  if (shift < 0) right += 2 * kSpeakerAngle * shift;
  const ALfloat angles[2] = {-left, -right};
  alSourcefv(source, AL_STEREO_ANGLES, angles);
}

void PlaceIn2D(ALuint source, int pan) {
  float angle = kSideAngle * (static_cast<float>(pan) - 50.0f) / 50.0f;
  // Relative to a listener looking down OpenAL's -z, right is +x.
  alSource3f(source, AL_POSITION, std::sin(angle), 0, -std::cos(angle));
  PlaceStereoChannels(source, pan);
}

}  // namespace paudio
