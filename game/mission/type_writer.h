#pragma once
// Types a text into an interface text one character at a time with a tick, in real time, and
// shows the objective dialog's confirm control once the text is complete.
#include <string>

#include "game/state/singleton.h"
#include "platform/audio/audio_source.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

namespace game {

class TypeWriter : public Singleton<TypeWriter> {
 public:
  // Starts a typing job and returns at once.
  void TypeText(platform::ui::Text* textComponent, std::string targetText, float timeLapse,
                platform::AudioSource* soundFX);
  // The typing job. Characters are whole code points of the UTF-8 text, and lengths are counted
  // in 16-bit units, so a character outside the basic plane counts two.
  platform::Routine BuildText(platform::Ref<platform::ui::Text> textComponent, std::string targetText, float timeLapse,
                              platform::Ref<platform::AudioSource> soundFX);

  // The length of a UTF-8 text in 16-bit text units.
  static std::size_t textUnits(std::string_view utf8);

  static void describe(platform::Describe<TypeWriter>& d);
};

}  // namespace game
