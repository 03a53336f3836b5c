/*
 * Checks the timing of typed mission text and of a looping camera tour inside a played level.
 * Typing is watched over real seconds with the game clock almost stopped. The tour is built from a
 * scene string, switched on, then stepped forward while the camera position is compared at chosen
 * moments.
 */
#include "game/mission/cutscene_tweener.h"
#include "game/mission/type_writer.h"
#include "mission_fixture.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"

namespace game::testing {
namespace {

using platform::Time;

// The strings are UTF-8 but the count is in UTF-16 units, so a four-byte character gives 2, its
// surrogate pair.
TEST(TypeWriterUnits, LengthsCountSixteenBitUnits) {
  EXPECT_EQ(TypeWriter::textUnits(""), 0u);
  EXPECT_EQ(TypeWriter::textUnits("GO"), 2u);
  EXPECT_EQ(TypeWriter::textUnits("café"), 4u);
  EXPECT_EQ(TypeWriter::textUnits("\xF0\x9F\x9A\x93"), 2u);  // one character outside the basic plane
}

TEST_F(MissionTest, TypingKeepsWhatElseWasWrittenAndTicksPerCharacterAtAnyTimeScale) {
  LevelManager& m = play(0, 1);
  // On scaled time a 0.05 s wait would last 500 real seconds here, so the characters below appear
  // only if typing follows real time.
  Time::setTimeScale(0.0001f);
  auto* target = platform::GameObject::create("Typed")->addComponent<platform::ui::Text>();
  auto* tick = object("fx")->getComponent<platform::AudioSource>();
  tick->clip = platform::Assets::clip("tick");
  realSeconds(0.2);  // the level's own objective is typed by now
  object("ok")->setActive(false);
  TypeWriter::Instance()->TypeText(target, "é!", 0.05f, tick);
  EXPECT_EQ(target->text(), "é") << "whole characters, never half of one";
  EXPECT_TRUE(tick->isPlaying() || tick->time() == 0);
  // Typing appends to whatever the target holds, so the x survives and the target ends with three
  // units against the text's two.
  target->setText(target->text() + "x");  // someone else writes meanwhile
  realSeconds(0.05);
  EXPECT_EQ(target->text(), "éx!");
  realSeconds(0.1);
  EXPECT_FALSE(shown("ok")) << "the text is longer than the target: the length test never holds";
  (void)m;
}

TEST_F(MissionTest, ATourFliesItsSegmentsInTurnWithOneSecondHolds) {
  play(0, 1).OK_DIALOG_PRESSED();
  std::string yaml = R"(objects:
  - {name: Cam, id: cam}
  - {name: A, id: a, position: [0, 0, 0]}
  - {name: B, id: b, position: [10, 0, 0]}
  - {name: C, id: c, position: [10, 0, 10]}
  - name: Tour
    id: tour
    active: false
    components:
      - type: CutsceneTweener
        cameraObject: "@cam"
        CameraTransform:
          - {startingTransform: "@a", endingTransform: "@b", tweenDuration: 3}
          - {startingTransform: "@b", endingTransform: "@c", tweenDuration: 3}
          - {startingTransform: "@c", endingTransform: "@a", tweenDuration: 3}
)";
  platform::scene_file::buildFromString(yaml, "tour.yaml");
  platform::GameObject* tour = object("tour");
  platform::Transform& cam = object("cam")->transform();
  tour->setActive(true);
  auto near = [&](platform::vec3 p) { return glm::length(cam.position() - p) < 0.05f; };
  EXPECT_TRUE(near({0, 0, 0}));
  // Each segment is 3 s of flight and 1 s of hold, so arrivals fall at 3, 7, 11 and 15 s. The
  // checks at 3.05, 3.95, 7.05, 11.15 and 15.25 s all land in a hold.
  seconds(3.05);
  EXPECT_TRUE(near({10, 0, 0})) << "segment 0 flown";
  seconds(0.9);
  EXPECT_TRUE(near({10, 0, 0})) << "held for a second";
  seconds(3.1);
  EXPECT_TRUE(near({10, 0, 10})) << "segment 1 flown";
  seconds(4.1);
  EXPECT_TRUE(near({0, 0, 0})) << "segment 2 back to the start";
  seconds(4.1);
  EXPECT_TRUE(near({10, 0, 0})) << "and round again";
  // The tolerance of 0.1 equals a quarter of a second at 0.4 per second, which covers the gap to
  // the 15.25 s stepped above.
  EXPECT_NEAR(platform::RenderSettings::skybox().getFloat("_Rotation"), 0.4f * 15.35f, 0.1f);
}

}  // namespace
}  // namespace game::testing
