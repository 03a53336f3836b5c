/*
 * Gives an ejected case its short life: start() books its removal, and each collision moves it to
 * its layer if needed and may play a sound.
 */
#include "game/player/shell.h"

#include "platform/core/transform.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace game {

using namespace platform;

void shell::start() { destroy(&gameObject(), waitTime); }

void shell::onCollisionEnter(Collision&) {
  // Once the layer is set, later collisions skip this block. An invalid number never matches, so
  // its warning repeats with each collision.
  if (gameObject().layer() != desiredmask) {
    if (desiredmask >= 0 && desiredmask < 32) gameObject().setLayer(desiredmask);
    else log::warnf("shell on {}: desiredmask {} is not a layer number (0-31)", gameObject().path(), desiredmask);
  }
  // A clip still playing is left to finish, so quick bounces do not cut it off.
  if (myAudioSource && !myAudioSource->isPlaying() && !shellsounds.empty()) {
    // The index relies on the integer Random::range leaving out its upper bound.
    myAudioSource->clip = shellsounds[static_cast<std::size_t>(Random::range(0, static_cast<int>(shellsounds.size())))];
    myAudioSource->play();
  }
}

void shell::describe(Describe<shell>& d) {
  d.field("waitTime", &shell::waitTime)
      .field("myAudioSource", &shell::myAudioSource)
      .field("shellsounds", &shell::shellsounds)
      .field("desiredmask", &shell::desiredmask);
}

}  // namespace game
