// Where a 2D play sits around the listener. The stereo channels of a file stand where the
// usual front speakers do, 30 degrees either side of straight ahead; a mono sample moves on the
// half circle in front, so that its ends are hard left and hard right on every speaker layout.
#pragma once

#include <AL/al.h>

namespace paudio {

// pan 0..100, 50 centre. A mono sample moves from the listener's left (0, -90 degrees) through
// straight ahead (50) to the right (100, +90 degrees).
// A stereo sample's channels start on their own speakers; panning moves the far channel
// across to the near speaker, so its energy ends on one side.
void PlaceIn2D(ALuint source, int pan);
// Sets only the stereo channels' directions (a mono sample ignores them).
void PlaceStereoChannels(ALuint source, int pan);

}  // namespace paudio
