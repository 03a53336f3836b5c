/*
 * Reveals a text in steps, one UTF-8 character per step, with a sound and a real-time pause
 * between steps. The routine keeps no copy of what is shown: it reads the component back, appends
 * the next bytes and writes the result. When the shown length equals the target's in 16-bit units,
 * the level's confirm control comes on.
 */
#include "game/mission/type_writer.h"

#include "game/mission/level_manager.h"
#include "platform/core/log.h"

namespace game {

namespace {
// Bytes in the UTF-8 sequence that starts with `lead` (a stray continuation byte counts one).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}
}  // namespace

std::size_t TypeWriter::textUnits(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
    // A one-byte letter followed by a four-byte character gives 1 + 2 = 3 units from five bytes.
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

void TypeWriter::TypeText(platform::ui::Text* textComponent, std::string targetText, float timeLapse,
                          platform::AudioSource* soundFX) {
  startRoutine(BuildText(textComponent, std::move(targetText), timeLapse, soundFX));
}

platform::Routine TypeWriter::BuildText(platform::Ref<platform::ui::Text> textComponent, std::string targetText,
                                        float timeLapse, platform::Ref<platform::AudioSource> soundFX) {
  if (!textComponent) co_return;
  textComponent->setText("");
  const std::size_t targetUnits = textUnits(targetText);
  for (std::size_t i = 0; i < targetText.size();) {
    // The clamp covers a text cut inside a character: a lead byte that announces three bytes with
    // one left gives n = 1, so the loop ends exactly at the size.
    const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(targetText[i])), targetText.size() - i);
    if (soundFX) soundFX->play();
    if (!textComponent) co_return;
    // Read back each time: whatever else wrote into the text meanwhile stays in it.
    std::string shown = textComponent->text();
    shown.append(targetText, i, n);
    textComponent->setText(shown);
    i += n;
    if (textUnits(shown) == targetUnits) {
      if (LevelManager* lm = LevelManager::Instance(); lm && lm->OK) lm->OK->setActive(true);
      else platform::log::warnf("{}: the typed text is complete but there is no confirm control to show", gameObject().path());
    }
    co_await platform::realSeconds(timeLapse);
  }
}

void TypeWriter::describe(platform::Describe<TypeWriter>&) {}

}  // namespace game
