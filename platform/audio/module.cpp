/*
 * Connects audio to the engine and the app, and adds two scenario roots that read the live pause
 * flag and voice count whenever they are evaluated.
 */
#include "platform/audio/module.h"

#include "platform/app/app.h"
#include "platform/app/system_module.h"
#include "platform/app/scenario.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace platform::audio {

void registerModule() {
  // A repeated call must not add the reset hook, module and roots again.
  static bool done = false;
  if (done) return;
  done = true;
  registerType<AudioSource>();
  registerType<AudioListener>();
  Engine::onReset([] { AudioSystem::reset(); });
  // Static because addModule() is given its address, which has to stay valid after this function
  // returns.
  static SystemModule<AudioSystem> module("audio", AudioSystem::kOrder);
  App::addModule(&module);
  scenario::addRoot("audio.paused", 0, [](scenario::Context&, const scenario::Args&) { return Value::of(AudioListener::pause); });
  scenario::addRoot("audio.voices", 0, [](scenario::Context&, const scenario::Args&) {
    return Value::of(static_cast<double>(AudioSystem::voices().size()), true);
  });
}

}  // namespace platform::audio
