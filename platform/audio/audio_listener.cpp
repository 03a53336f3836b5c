/*
 * Walks the listeners found and returns the first active, enabled one; it describes no fields.
 */
#include "platform/audio/audio_listener.h"

#include "platform/core/game_object.h"

namespace platform {

AudioListener* AudioListener::current() {
  for (AudioListener* l : findObjectsOfType<AudioListener>())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioListener::describe(Describe<AudioListener>&) {}

}  // namespace platform
