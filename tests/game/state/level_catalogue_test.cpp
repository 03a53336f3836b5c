// Chapters and levels as scene data.
#include <gtest/gtest.h>

#include "../../support/engine_test.h"
#include "game/state/chapter_script.h"
#include "game/state/game_dialogues.h"
#include "game/state/level_data.h"
#include "game/state/module.h"
#include "game/state/sfx_objects.h"
#include "platform/core/assets.h"

using namespace game;
using namespace platform;

namespace {

// Carries the level controller's two records, as the level controller will.
struct RecordHolder : Behaviour {
  Game_Dialogues Game_Elements;
  SFX_Objects SFX_Elements;
  static void describe(Describe<RecordHolder>& d) {
    // The names given here are the keys a scene file uses. Each record is described as one field,
    // so its members are written as a nested map, and an error names them by a dotted path such as
    // SFX_Elements.FXAudioSource.
    d.field("Game_Elements", &RecordHolder::Game_Elements).field("SFX_Elements", &RecordHolder::SFX_Elements);
  }
};

class LevelCatalogue : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // ChapterScript and LevelData become known to the scene loader through the module. The two
    // types registered below are the extra ones these scenes name.
    state::registerModule();
    registerType<RecordHolder>("RecordHolder");
    registerType<AudioSource>("AudioSource");
    // Gives the text clip:fail in a scene something to resolve to. The length 1.5 is exact in
    // binary, so the test can compare it with plain equality.
    Assets::addClip({.name = "fail", .length = 1.5f});
  }
  // Builds a scene that is expected to fail and returns the text of its first diagnostic. If the
  // scene loads after all, the fixed text returned holds none of the expected words, so the
  // caller's searches fail and show it.
  std::string errorOf(const std::string& yaml) {
    try {
      scene_file::buildFromString(yaml, "levels.yaml");
    } catch (const scene_file::SceneFileError& e) {
      return e.diagnostics().front().text();
    }
    return "(no error)";
  }
};

TEST_F(LevelCatalogue, ChaptersAndLevelsLoadFromASceneFile) {
  // The chapters refer to @l1 and @l2 before the levels with those ids appear, so references must
  // be resolved after all the objects are read. The playerType list mixes names with the number 2,
  // which loads as Bike.
  scene_file::buildFromString(R"(
objects:
  - name: Chapters
    children:
      - name: Chapter0
        components: [{type: ChapterScript, levelArray: ["@l1", "@l2"]}]
      - name: Chapter3
        components: [{type: ChapterScript, isFreeMode: true, levelArray: []}]
  - name: Levels
    children:
      - name: Level1
        id: l1
        components:
          - type: LevelData
            playerType: [RFPS, Car, 2, Dog]
            SpawnPoint: "@spawn"
            CutScene: "@cut"
            CutSceneTime: 4.5
            Objective: 3
            kills: 3
            LevelTime: 90
            ObjectiveString: "Kill 3 gangsters"
        children:
          - {name: Spawn, id: spawn, position: [1, 0, 2]}
          - {name: Cut, id: cut, active: false}
      - name: Level2
        id: l2
        components: [{type: LevelData}]
)",
                              "levels.yaml");
  auto* ch0 = GameObject::find("/Chapters/Chapter0")->getComponent<ChapterScript>();
  auto* ch3 = GameObject::find("/Chapters/Chapter3")->getComponent<ChapterScript>();
  // A fatal check, since each pointer is dereferenced below and a missing component should end the
  // test rather than crash the run.
  ASSERT_TRUE(ch0 && ch3);
  EXPECT_FALSE(ch0->isFreeMode);
  EXPECT_TRUE(ch3->isFreeMode);
  ASSERT_EQ(ch0->levelArray.size(), 2u);
  // The array holds the level objects, not their LevelData, so the component is fetched from each
  // entry. The order is that of the list in the file.
  auto* l1 = ch0->levelArray[0]->getComponent<LevelData>();
  auto* l2 = ch0->levelArray[1]->getComponent<LevelData>();
  ASSERT_TRUE(l1 && l2);
  EXPECT_EQ(l1->playerType, (std::vector<PlayerType>{PlayerType::RFPS, PlayerType::Car, PlayerType::Bike, PlayerType::Dog}));
  // Spawn is a child of Level1, and no parent in the file sets a position, so its world position
  // equals the local one written there.
  EXPECT_EQ(l1->SpawnPoint->position(), vec3(1, 0, 2));
  // Cut is inactive, yet the reference to it resolves: ids are found whether or not the object
  // shows.
  EXPECT_EQ(l1->CutScene->name(), "Cut");
  EXPECT_EQ(l1->CutSceneTime, 4.5f);
  EXPECT_EQ(l1->Objective, 3);
  EXPECT_EQ(l1->LevelTime, 90.0f);
  EXPECT_EQ(l1->ObjectiveString, "Kill 3 gangsters");
  // Unset fields keep their defaults.
  EXPECT_FALSE(l2->isSniper);
  EXPECT_FALSE(l2->isUnlimitedKills);
  EXPECT_FALSE(l2->isdog);
  // Of the flags checked here this one starts as true, so a level without civilians has to say so
  // in its data.
  EXPECT_TRUE(l2->isCivilians);
  EXPECT_TRUE(l2->playerType.empty());
  EXPECT_FALSE(l2->CutScene);
  EXPECT_EQ(l2->CutSceneTime, 0.0f);
  EXPECT_EQ(l2->Objective, 0);
}

TEST_F(LevelCatalogue, TheControllersRecordsLoadAsNestedFields) {
  // Members of the two records refer to child objects by id. FXAudioSource is typed as a
  // component, so @fx names an object and the loader picks the AudioSource on it, while
  // Background_SFX takes the object itself.
  scene_file::buildFromString(R"(
objects:
  - name: Controller
    components:
      - type: RecordHolder
        Game_Elements: {objectiveDialog: "@obj", LevelComplete: "@done", LevelFailed: "@fail", LoadingScreen: "@load"}
        SFX_Elements: {Background_SFX: "@music", FXAudioSource: "@fx", LevelFailedSFX: "clip:fail", CoundDownSFX: "@tick"}
    children:
      - {name: Objective, id: obj}
      - {name: Complete, id: done}
      - {name: Failed, id: fail}
      - {name: Loading, id: load}
      - {name: Music, id: music}
      - {name: Tick, id: tick}
      - {name: Effects, id: fx, components: [{type: AudioSource, playOnAwake: false}]}
)");
  auto* h = GameObject::find("/Controller")->getComponent<RecordHolder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Game_Elements.objectiveDialog->name(), "Objective");
  EXPECT_EQ(h->Game_Elements.LevelComplete->name(), "Complete");
  EXPECT_EQ(h->Game_Elements.LevelFailed->name(), "Failed");
  EXPECT_EQ(h->Game_Elements.LoadingScreen->name(), "Loading");
  EXPECT_EQ(h->SFX_Elements.Background_SFX->name(), "Music");
  EXPECT_EQ(h->SFX_Elements.CoundDownSFX->name(), "Tick");
  // Checked before use because the next line goes through the reference; an empty one would raise
  // an exception and hide which field failed.
  ASSERT_TRUE(h->SFX_Elements.FXAudioSource);
  EXPECT_EQ(h->SFX_Elements.FXAudioSource->gameObject().name(), "Effects");
  ASSERT_TRUE(h->SFX_Elements.LevelFailedSFX);
  EXPECT_EQ(h->SFX_Elements.LevelFailedSFX->length, 1.5f);
  // The file does not mention this member, and a record that is only partly filled in still loads
  // with the rest left empty.
  EXPECT_FALSE(h->SFX_Elements.LevelCompleteSFX);
}

TEST_F(LevelCatalogue, BadLevelDataIsReportedWithFileObjectAndField) {
  // One mistake per row: an unknown enum name, a word where a number belongs, an id nobody has, an
  // object without the needed component, and a single value where a list belongs. The unknown name
  // must be answered with the permitted ones.
  const struct {
    const char* yaml;
    // Pieces the message must contain, in any order, so its wording can change while the file,
    // object and field stay named.
    std::vector<const char*> mentions;
  } cases[] = {
      {"objects: [{name: L, components: [{type: LevelData, playerType: [RFPS, Plane]}]}]",
       {"levels.yaml", "/L", "LevelData", "playerType", "RFPS Car Bike Dog", "Plane"}},
      {"objects: [{name: L, components: [{type: LevelData, Objective: many}]}]",
       {"levels.yaml", "/L", "Objective", "integer"}},
      {"objects: [{name: L, components: [{type: LevelData, SpawnPoint: \"@nowhere\"}]}]",
       {"levels.yaml", "SpawnPoint", "nowhere"}},
      {"objects: [{name: R, components: [{type: RecordHolder, SFX_Elements: {FXAudioSource: \"@m\"}}], "
       "children: [{name: M, id: m}]}]",
       {"levels.yaml", "RecordHolder", "field SFX_Elements.FXAudioSource:", "AudioSource", "/R/M"}},
      {"objects: [{name: C, components: [{type: ChapterScript, levelArray: \"@x\"}]}]",
       {"levels.yaml", "/C", "ChapterScript", "levelArray", "list"}},
  };
  for (const auto& c : cases) {
    std::string text = errorOf(c.yaml);
    // Each missing piece is reported on its own together with the full message, and the loop
    // carries on to the remaining ones.
    for (const char* m : c.mentions) EXPECT_NE(text.find(m), std::string::npos) << "'" << m << "' missing from: " << text;
  }
}

}  // namespace
