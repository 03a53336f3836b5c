#pragma once
// The one persistent audio component: menu music, interface click, unlock jingle, whoosh and
// coin-count sounds, with the two stored volumes applied. Every screen treats it as optional.
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace game {

class SoundManager : public platform::Behaviour {
 public:
  static platform::Ref<SoundManager> _instance;

  platform::Asset<platform::AudioClip> MM;
  platform::Asset<platform::AudioClip> GP;
  platform::Ref<platform::AudioSource> clickSound;
  platform::Ref<platform::AudioSource> MyaudioSource;
  platform::Ref<platform::AudioSource> barksource;
  platform::Ref<platform::AudioSource> whooshSource;
  platform::Ref<platform::AudioSource> coinAddSource;
  platform::Asset<platform::AudioClip> whooshSound;
  platform::Asset<platform::AudioClip> coinAddSound;
  platform::Asset<platform::AudioClip> unlockSound;
  float musicVolume = 1;
  float soundVolume = 0.4f;

  // Find on first access and keep across scenes; null when no sound manager exists.
  static SoundManager* Instance();

  void PlayClickSound();
  void UnlockSound();
  void WhooshSound();
  void playCoinsIncrementSoundLevelComplete();
  void MMBgSound();
  void UpdateComponents();

  // The first audio source on the sound manager's own object, which screens mute and un-mute.
  platform::AudioSource* ownAudioSource() const;

  void awake() override;

  static void describe(platform::Describe<SoundManager>& d);
};

}  // namespace game
