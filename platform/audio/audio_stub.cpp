// Placeholder until the OpenAL Soft backend lands.
#include "platform/audio/audio.h"

namespace paudio {
void Free() {}
void Sample_UnloadAll() {}
}  // namespace paudio
