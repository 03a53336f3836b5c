#pragma once
// The level controller's sound objects (its field SFX_Elements).
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"

namespace game {

struct SFX_Objects {
  platform::Ref<platform::GameObject> Background_SFX;
  platform::Ref<platform::AudioSource> FXAudioSource;  // the one source StopAllSounds leaves enabled
  platform::Asset<platform::AudioClip> LevelFailedSFX;
  platform::Asset<platform::AudioClip> LevelCompleteSFX;  // declared by the scenes; nothing plays it
  platform::Ref<platform::GameObject> CoundDownSFX;

  static void describe(platform::Describe<SFX_Objects>& d) {
    d.field("Background_SFX", &SFX_Objects::Background_SFX)
        .field("FXAudioSource", &SFX_Objects::FXAudioSource)
        .field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
        .field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
        .field("CoundDownSFX", &SFX_Objects::CoundDownSFX);
  }
};

}  // namespace game
