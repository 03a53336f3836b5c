/*
 * Plays the interface sounds and menu music through one shared instance. awake claims the
 * instance, applies the stored volumes and then starts the music. Each play method checks its
 * audio source first, so a source that isn't set means silence. Volume changes arrive through the
 * store: a caller writes the value there and then calls UpdateComponents.
 */
#include "game/frontend/settings/sound_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/instance_patterns.h"
#include "platform/store/store.h"

namespace game {

using platform::Store;

platform::Ref<SoundManager> SoundManager::_instance;

SoundManager* SoundManager::Instance() { return platform::instances::findAndKeep(_instance); }

void SoundManager::awake() {
  // An instance that is not the one kept stops here, so it neither applies volumes nor starts the
  // music a second time.
  if (!platform::instances::keepFirst(_instance, *this)) return;
  // Runs before the music starts, so playback begins at the stored volume.
  UpdateComponents();
  MMBgSound();
}

// Plays the clip already assigned to the source, unlike the one-shot methods, which pass their own
// clip.
void SoundManager::PlayClickSound() {
  if (!clickSound) return;
  clickSound->setEnabled(true);
  clickSound->play();
}

// Borrows the click source, so the unlock sound follows that source's volume and is silent when
// clickSound is not set.
void SoundManager::UnlockSound() {
  if (!clickSound) return;
  clickSound->setEnabled(true);
  if (unlockSound) clickSound->playOneShot(unlockSound);
}

void SoundManager::WhooshSound() {
  if (!whooshSource) return;
  whooshSource->setEnabled(true);
  if (whooshSound) whooshSource->playOneShot(whooshSound);
}

void SoundManager::playCoinsIncrementSoundLevelComplete() {
  // Both the source and the clip are required.
  if (coinAddSource && coinAddSound) coinAddSource->playOneShot(coinAddSound);
}

void SoundManager::MMBgSound() {
  if (!MyaudioSource) return;
  MyaudioSource->setEnabled(true);
  MyaudioSource->clip = MM;
  // Stopping before playing makes a repeated call restart the track from its beginning.
  MyaudioSource->stop();
  MyaudioSource->play();
}

// Music and effects have separate volumes: musicVolume goes to MyaudioSource, soundVolume to the
// sources in the loop.
void SoundManager::UpdateComponents() {
  musicVolume = Store::getFloat("MusicVolume", 1.0f);
  soundVolume = Store::getFloat("SoundVolume", 0.4f);
  if (MyaudioSource) MyaudioSource->volume = musicVolume;
  // The list holds pointers to the reference members, so *s tests whether the source is set and
  // (*s)-> reaches it.
  for (auto* s : {&clickSound, &whooshSource, &coinAddSource})
    if (*s) (*s)->volume = soundVolume;
}

platform::AudioSource* SoundManager::ownAudioSource() const { return getComponent<platform::AudioSource>(); }

void SoundManager::describe(platform::Describe<SoundManager>& d) {
  d.field("MM", &SoundManager::MM)
      .field("GP", &SoundManager::GP)
      .field("clickSound", &SoundManager::clickSound)
      .field("MyaudioSource", &SoundManager::MyaudioSource)
      .field("barksource", &SoundManager::barksource)
      .field("whooshSource", &SoundManager::whooshSource)
      .field("coinAddSource", &SoundManager::coinAddSource)
      .field("whooshSound", &SoundManager::whooshSound)
      .field("coinAddSound", &SoundManager::coinAddSound)
      .field("unlockSound", &SoundManager::unlockSound)
      .field("musicVolume", &SoundManager::musicVolume)
      .field("soundVolume", &SoundManager::soundVolume)
      .method("PlayClickSound", &SoundManager::PlayClickSound)
      .method("UnlockSound", &SoundManager::UnlockSound)
      .method("WhooshSound", &SoundManager::WhooshSound)
      .method("playCoinsIncrementSoundLevelComplete", &SoundManager::playCoinsIncrementSoundLevelComplete)
      .method("MMBgSound", &SoundManager::MMBgSound)
      .method("UpdateComponents", &SoundManager::UpdateComponents);
}

}  // namespace game
