/*
 * Plays levels of LevelManager on simulated time, from set-up and the objective dialog through
 * timer, win, loss and pause to the exits and the changes of player mode. play() writes one scene
 * with four chapters, builds it and returns the manager; a test then usually presses OK, pushes
 * the level along through the manager's own methods and lets seconds pass. Outcomes are read back
 * from scene objects by id, from GameManager, GameData and the Store, and from the logged events.
 * Loops restart the application between cases and hold analytics back again before the next
 * play().
 */
#include <cmath>

#include "mission_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/image.h"

namespace game::testing {

using platform::Store;
using platform::Time;

namespace {

// Writes one level as a child of its chapter, with indentation that must fit what chapterYaml()
// puts around it. The other ids derive from the level's: c0l1 brings c0l1_spawn, c0l1_sniper and,
// with a cut-scene, c0l1_cut and c0l1_shot. The level starts inactive, so one that is shown has
// been switched on by the manager.
std::string levelYaml(const std::string& id, const LevelSpec& l) {
  std::string s = "      - name: " + id + "\n        id: " + id + "\n        active: false\n";
  // The objective is written in quotes, so an empty one arrives as an empty string and not as a
  // YAML null.
  s += "        components:\n          - {type: LevelData, playerType: " + l.modes + ", SpawnPoint: \"@" + id +
       "_spawn\", sniperTransform: \"@" + id + "_sniper\", Objective: " + std::to_string(l.objective) +
       ", kills: " + std::to_string(l.kills) + ", LevelTime: " + std::to_string(l.levelTime) +
       ", CutSceneTime: " + std::to_string(l.cutSceneTime) + ", isUnlimitedKills: " + (l.unlimitedKills ? "true" : "false") +
       ", isSniper: " + (l.sniper ? "true" : "false") + ", ObjectiveString: \"" + l.objectiveText + "\"" +
       (l.cutScene ? ", CutScene: \"@" + id + "_cut\"" : "") + "}\n";
  // Tests compare against these places: 10, 0, 5 is the spawn point and 0, 20, 0 the marksman's
  // post.
  s += "        children:\n          - {name: Spawn, id: " + id + "_spawn, position: [10, 0, 5], rotation: [0, 90, 0]}\n";
  s += "          - {name: Sniper, id: " + id + "_sniper, position: [0, 20, 0]}\n";
  // The shot is a child of its own, so a test can tell hidden shots from a hidden cut-scene
  // object.
  if (l.cutScene) s += "          - {name: Cut, id: " + id + "_cut, active: false, children: [{name: Shot, id: " + id + "_shot}]}\n";
  return s;
}

// Chapters count from 0 and levels from 1: chapter 1 with two levels yields the ids c1l1 and c1l2.
std::string chapterYaml(int c, const std::vector<LevelSpec>& levels, bool freeMode) {
  std::string ids, body;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    std::string id = "c" + std::to_string(c) + "l" + std::to_string(i + 1);
    // Only the first entry goes without a comma, so two levels give "@c0l1", "@c0l2".
    ids += (i ? ", \"@" : "\"@") + id + "\"";
    body += levelYaml(id, levels[i]);
  }
  return "  - name: Chapter" + std::to_string(c) + "\n    id: ch" + std::to_string(c) +
         "\n    components: [{type: ChapterScript, isFreeMode: " + (freeMode ? "true" : "false") + ", levelArray: [" + ids +
         "]}]\n    children:\n" + body;
}

}  // namespace

LevelManager& MissionTest::play(int chapter, int level, std::vector<LevelSpec> levels, bool timer) {
  // Chapter and level are set before the scene is built, because the manager starts up with the
  // build and picks its level then. The level must exist in that chapter.
  GameManager::currentChapter = chapter;
  GameManager::Instance().CurrentLevel = level;
  std::string yaml = "objects:\n";
  // Tests find these objects by id, so renaming one here breaks its lookups. In `cars` entry 0 is
  // a slot that set-up fills with the chosen car, so car 2 is entry 2; `Bike` has no such slot, so
  // bike 1 is its first entry.
  yaml += R"(  - name: SoundManager
    id: sm
    components:
      - {type: AudioSource, playOnAwake: false, volume: 0.8}
      - {type: SoundManager, clickSound: "@sm_click:AudioSource", MyaudioSource: "@sm:AudioSource", coinAddSource: "@sm_coins:AudioSource", coinAddSound: "clip:coin_tick"}
    children:
      - {name: Click, id: sm_click, components: [{type: AudioSource, clip: "clip:click", playOnAwake: false}]}
      - {name: Coins, id: sm_coins, components: [{type: AudioSource, playOnAwake: false}]}
  - {name: Ads, components: [{type: AdmobMediationManager}]}
  - {name: Writer, components: [{type: TypeWriter}]}
  - name: Canvas
    id: canvas
    components: [{type: Canvas}]
    children:
      - name: Dialog
        id: dialog
        active: false
        children:
          - {name: Objective, id: objective, components: [{type: Text}]}
          - {name: OK, id: ok, active: false}
      - name: Complete
        id: complete
        active: false
        children: [{name: Coins, id: complete_coins, components: [{type: Text}]}]
      - {name: Failed, id: failed, active: false}
      - {name: Loading, id: loading, active: false}
      - {name: Kills, id: kills, components: [{type: Text}]}
      - {name: Timer, id: timer, components: [{type: Text}]}
      - name: CoinsCount
        id: coins_count
        children:
          - {name: Text, components: [{type: Text}]}
          - {name: Flying, id: flying_coin, active: false, rect: {sizeDelta: [40, 40]}, components: [{type: Image}]}
      - {name: Pause, id: pause_text, components: [{type: Text}]}
      - {name: Fade, id: fade, active: false, components: [{type: Image}]}
      - {name: Transition, id: transition, active: false, components: [{type: Image}]}
      - name: AdLoader
        id: ad_loader
        active: false
        children: [{name: Count, id: ad_count, components: [{type: Text}]}]
      - {name: Win, id: win_banner, active: false}
      - name: ModeBar
        id: mode_bar
        children: [{name: Bike, id: bike_button}, {name: Car, id: car_button}, {name: Shoot, id: shoot_button}]
      - {name: Hud, id: hud}
  - {name: WinCut, id: win_cut, active: false}
  - {name: Countdown, id: countdown_sfx, active: false}
  - {name: Music, id: music}
  - {name: Fx, id: fx, components: [{type: AudioSource, playOnAwake: false}]}
  - {name: Sfx1, id: sfx1, components: [{type: AudioSource, clip: "clip:win", playOnAwake: false}]}
  - {name: Sfx2, id: sfx2, components: [{type: AudioSource, clip: "clip:win", playOnAwake: false}]}
  - {name: Done, id: done_sound, components: [{type: AudioSource, clip: "clip:win", playOnAwake: false}]}
  - name: RFPS
    id: rfps
    children:
      - name: Body
        id: body
        tag: Player
        components: [{type: ShooterPlayer}]
        children: [{name: View, id: view}]
  - {name: Friend, id: friend}
  - {name: FpsControls, id: fps_controls}
  - {name: FpsHud, id: fps_hud}
  - {name: DogControls, id: dog_controls}
  - {name: CarControls, id: car_controls}
  - {name: CarCamera, id: car_camera}
  - {name: CarSlot, id: car0}
  - {name: Car1, id: car1}
  - {name: Car2, id: car2}
  - {name: Bike1, id: bike1}
  - {name: Bike2, id: bike2}
  - {name: AiAttack, id: ai_attack}
  - {name: AiStop, id: ai_stop}
  - name: Level
    components:
      - type: LevelManager
        chapters: ["@ch0:ChapterScript", "@ch1:ChapterScript", "@ch2:ChapterScript", "@ch3:ChapterScript"]
        RFPSObject: "@rfps"
        _fPSPlayer: "@body"
        fPSPlayer: "@body:ShooterPlayer"
        fpsCamera: "@view"
        FriendPlayer: "@friend"
        fpsControls: "@fps_controls"
        fpsobj: "@fps_hud"
        dogControls: "@dog_controls"
        rccControls: "@car_controls"
        rccCameraObject: "@car_camera"
        cars: ["@car0", "@car1", "@car2"]
        Bike: ["@bike1", "@bike2"]
        Game_Elements: {objectiveDialog: "@dialog", LevelComplete: "@complete", LevelFailed: "@failed", LoadingScreen: "@loading"}
        SFX_Elements: {Background_SFX: "@music", FXAudioSource: "@fx:AudioSource", LevelFailedSFX: "clip:fail", CoundDownSFX: "@countdown_sfx"}
        OK: "@ok"
        objectiveText: "@objective:Text"
        enemyCount: "@kills:Text"
        timerText: "@timer:Text"
        coinsCount: "@coins_count"
        completeCoinsText: "@complete_coins:Text"
        pauseText: "@pause_text:Text"
        fadeImage: "@fade:Image"
        transitionImage: "@transition"
        freeModeAdLoader: "@ad_loader"
        wintext: ["@win_banner"]
        gameplaycanvas: ["@hud"]
        levelcompletecutscene: "@win_cut"
        levelcompletecutscenesfx: "@sfx2:AudioSource"
        levelcompletecutscenesfx1: "@sfx1:AudioSource"
        levelcompsound: "@done_sound:AudioSource"
        bikeButton: "@bike_button"
        carButton: "@car_button"
        shootingButton: "@shoot_button"
        AiDogAttackbtn: "@ai_attack"
        AiDogstopbtn: "@ai_stop"
        Canvas: ["@canvas:Canvas"]
)";
  // The eight spaces keep this line among the LevelManager's fields, so it has to be added before
  // the chapters, which begin new top-level objects.
  yaml += "        isTimerEnabled: " + std::string(timer ? "true" : "false") + "\n";
  yaml += chapterYaml(0, levels, false);
  // Three plain levels make chapter 1 the place for tests that need a level with neighbours on
  // both sides.
  yaml += chapterYaml(1, {LevelSpec{}, LevelSpec{}, LevelSpec{}}, false);
  yaml += chapterYaml(2, {LevelSpec{}}, false);
  // Both levels of chapter 3 are open-ended and the chapter is in free mode. The logged events
  // call level 1 FreeMode and level 2 ZombieMode.
  LevelSpec open;
  open.unlimitedKills = true;
  yaml += chapterYaml(3, {open, open}, true);
  platform::scene_file::buildFromString(yaml, "mission.yaml");
  // The advertising manager is itself part of the scene, so it can be initialised only after the
  // build.
  if (auto* ads = AdmobMediationManager::Instance()) ads->initilaizeAds(true);
  return *LevelManager::Instance();
}

// Walks the inactive objects too, as many lookups are for hidden ones. The callback returns false
// on a match and so ends the walk at the first. An unknown id fails the test but still returns
// null, which text() and shown() tolerate.
platform::GameObject* MissionTest::object(std::string_view id) {
  platform::GameObject* found = nullptr;
  platform::detail::forEachObject(true, [&](platform::GameObject& o) {
    if (o.sceneId() == id) found = &o;
    return found == nullptr;
  });
  EXPECT_NE(found, nullptr) << "no object @" << id;
  return found;
}

std::string MissionTest::text(std::string_view id) {
  platform::GameObject* o = object(id);
  auto* t = o ? o->getComponent<platform::ui::Text>() : nullptr;
  // The placeholder matches no expected text, so a missing component shows up as a failed
  // comparison and not as a crash.
  return t ? t->text() : "<no text>";
}

bool MissionTest::shown(std::string_view id) {
  platform::GameObject* o = object(id);
  // Counts an object as hidden when a parent is, even if its own flag is on. Where only the
  // object's own flag matters, tests read activeSelf() instead.
  return o && o->activeInHierarchy();
}

namespace {

// ---- set-up and start ----

TEST_F(MissionTest, SetUpKeepsTheChosenLevelBikeAndCarAndDressesTheChapter) {
  // Event names count chapters from 1, so chapter 1 level 3 logs User_Started_2_3. Both levels of
  // chapter 3 log a mode name instead of numbers.
  struct Case {
    int chapter, level, bike, car;
    const char* startEvent;
    bool openModes;
  } cases[] = {
      {1, 3, 2, 2, "User_Started_2_3", false},
      {0, 1, 1, 0, "User_Started_1_1", false},
      {3, 1, 1, 1, "User_Started_FreeMode", true},
      {3, 2, 2, 1, "User_Started_ZombieMode", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startEvent);
    restart();
    CustomAnalytics::isAnalyticsAvailable = false;
    // Drops the events of the previous case, so a match can only come from this one.
    logs.clear();
    GameManager::Instance().CurrentBike = c.bike;
    GameManager::Instance().CurrentCar = c.car;
    // A leftover from an earlier level that set-up has to clear to 0.
    GameManager::Instance().CarObjectives = 4;
    LevelManager& m = play(c.chapter, c.level);
    frames(1);
    const std::string level = "c" + std::to_string(c.chapter) + "l" + std::to_string(c.level);
    EXPECT_TRUE(shown(level));
    EXPECT_EQ(m.currentLevel.get(), object(level)->getComponent<LevelData>());
    EXPECT_EQ(GameManager::Instance().CarObjectives, 0);
    // The chosen car takes slot 0; the others are hidden.
    EXPECT_EQ(m.cars[0].get(), object("car" + std::to_string(c.car)));
    // Only the chosen bike is left in the scene.
    EXPECT_EQ(m.CurrentBike.get(), object("bike" + std::to_string(c.bike)));
    // The bike that was not chosen gets another frame to leave the scene before the count.
    frames(1);
    int bikes = 0;
    platform::detail::forEachObject(true, [&](platform::GameObject& o) {
      // rfind() with position 0 tests for a prefix, so bike1 and bike2 count; the mode bar's
      // bike_button has the same prefix and is excluded by name.
      bikes += o.sceneId().rfind("bike", 0) == 0 && o.sceneId() != "bike_button";
      return true;
    });
    EXPECT_EQ(bikes, 1);
    EXPECT_EQ(shown("coins_count"), c.openModes);
    EXPECT_EQ(shown("mode_bar"), c.openModes);
    // Compares two truth values: the text must be there in the open modes and must differ
    // everywhere else.
    EXPECT_EQ(text("pause_text") == "Be the dirty cop.", c.openModes);
    // The companion is missing only in level 2 of the open chapter.
    EXPECT_EQ(shown("friend"), !(c.openModes && c.level == 2));
    EXPECT_TRUE(logged(c.startEvent));
    EXPECT_EQ(shown("ai_attack"), c.openModes) << "the companion's order buttons need unlimited kills and civilians";
  }
}

TEST_F(MissionTest, TheObjectiveIsTypedInRealTimeWhileTheWorldCrawlsAndOkStartsPlay) {
  LevelSpec l;
  // Two letters are enough to see the state between them: after the first OK is still hidden,
  // after the last it appears.
  l.objectiveText = "GO";
  LevelManager& m = play(0, 1, {l});
  // No cut-scene: the player is placed and the dialog opens in the first frame.
  EXPECT_TRUE(shown("dialog"));
  EXPECT_EQ(m.currentPlayerID, 0);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  frames(1);
  EXPECT_EQ(text("objective"), "G");
  EXPECT_FALSE(shown("ok"));
  // At a time scale of 0.0001 these 0.05 s are only 5 microseconds of game time, so the second
  // letter shows that typing runs on real time.
  realSeconds(0.05);
  EXPECT_EQ(text("objective"), "GO");
  EXPECT_TRUE(shown("ok"));
  EXPECT_FALSE(GameManager::Instance().isgamestart);
  m.OK_DIALOG_PRESSED();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(GameManager::Instance().isgamestart);
  EXPECT_FALSE(shown("dialog"));
}

TEST_F(MissionTest, AnEmptyObjectiveNeverShowsOk) {
  LevelSpec l;
  // One second is many times what the two letters of GO take, so OK is not merely late here.
  l.objectiveText = "";
  play(0, 1, {l});
  realSeconds(1);
  EXPECT_TRUE(shown("dialog"));
  EXPECT_FALSE(shown("ok"));
}

TEST_F(MissionTest, ACutSceneHidesTheInterfaceAndTheDialogOpensAfterItsTimePlusOneSecond) {
  LevelSpec l;
  l.cutScene = true;
  l.cutSceneTime = 4;
  LevelManager& m = play(0, 1, {l});
  EXPECT_TRUE(shown("c0l1_cut"));
  EXPECT_FALSE(shown("canvas")) << "the interface canvas is hidden during the cut-scene";
  // -1 means that no player has been placed yet; ChangePlayer's work is put off until the dialog
  // opens.
  EXPECT_EQ(m.currentPlayerID, -1);
  // The dialog is due at 4 + 1 = 5 s. The checks at 4.5 s and 5.05 s stand on either side of that
  // moment.
  realSeconds(4.5);
  // The fade image lies under the interface canvas, which the cut-scene hides, so its own flag is
  // read and not its visibility.
  EXPECT_TRUE(object("fade")->activeSelf()) << "the fade runs in the cut-scene's last second";
  EXPECT_FALSE(shown("dialog"));
  realSeconds(0.55);
  EXPECT_TRUE(shown("dialog"));
  EXPECT_TRUE(shown("canvas"));
  EXPECT_FALSE(shown("c0l1_shot")) << "the cut-scene's shots are hidden, the cut-scene object stays";
  EXPECT_EQ(m.currentPlayerID, 0);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
}

// ---- counters, timer and outcome ----

TEST_F(MissionTest, KillCounterShowsTheTargetUnlessKillsAreUnlimited) {
  // Chapter 0 has a target of 2, so one kill reads 1 / 2. In the open chapter the label is the
  // bare count, here 7.
  LevelManager& m = play(0, 1);
  m.EnemyKilled();
  EXPECT_EQ(text("kills"), "1 / 2");
  restart();
  CustomAnalytics::isAnalyticsAvailable = false;
  LevelManager& open = play(3, 2);
  for (int i = 0; i < 7; ++i) open.EnemyKilled();
  EXPECT_EQ(text("kills"), "7");
}

TEST_F(MissionTest, TheTimerTicksEverySecondSoundsTheCountdownAndLosesTheLevelAtZero) {
  LevelSpec l;
  // Ticks fall at 0, 1, 2 seconds and so on, each taking one off. The fifth comes at 4 s and
  // leaves 15, and the twentieth at 19 s leaves 0, so a level of 20 loses after 19 seconds of
  // play.
  l.levelTime = 20;
  LevelManager& m = play(0, 1, {l}, true);
  m.OK_DIALOG_PRESSED();
  frames(1);
  EXPECT_FLOAT_EQ(m.LevelTime, 19) << "the first tick comes at the start";
  EXPECT_EQ(text("timer"), "0:19");
  // Ends between two ticks, so a frame's rounding cannot change the count: the ticks at 1, 2 and 3
  // s take 19 down to 16.
  seconds(3.5);
  EXPECT_FLOAT_EQ(m.LevelTime, 16);
  EXPECT_FALSE(shown("countdown_sfx"));
  seconds(1);
  EXPECT_FLOAT_EQ(m.LevelTime, 15);
  EXPECT_TRUE(shown("countdown_sfx")) << "the countdown sound starts on the 5th tick";
  // Brings the clock to 18.5 s, after nineteen ticks, with 1 left; the next second holds the
  // losing tick.
  seconds(14);
  EXPECT_NE(GameManager::Instance().GameStatus, "Loose");
  seconds(1);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose") << "lost on the 20th tick";
  EXPECT_TRUE(m.iscomplete);
  // The panel follows the loss by two seconds, and by then the repeating timer must have been
  // cancelled.
  seconds(2.1);
  EXPECT_TRUE(shown("failed"));
  EXPECT_FALSE(m.isInvoking("GameTimer"));
}

TEST_F(MissionTest, ATimeWithAFractionPassesZeroWithoutLosing) {
  LevelSpec l;
  // The ticks give 1.5, 0.5 and -0.5 at 0, 1 and 2 s, passing 0 without landing on it. The value
  // is still -0.5 at 4 s, so ticking has ended and the level was not lost.
  l.levelTime = 2.5f;
  LevelManager& m = play(0, 1, {l}, true);
  m.OK_DIALOG_PRESSED();
  seconds(4);
  EXPECT_FLOAT_EQ(m.LevelTime, -0.5f);
  EXPECT_FALSE(m.iscomplete);
}

TEST_F(MissionTest, TheWinTimelineUnlocksOnceAndCountsTheCoinsStoredBeforeTheCount) {
  // With six levels, level 4 has a successor to unlock.
  std::vector<LevelSpec> six(6);
  LevelManager& m = play(0, 4, six);
  // Level 4 is made the newest unlocked one, since only winning the newest unlocks another; the
  // result must be 5.
  GameData::UnlockLevel(0, 4);
  GameData::Coins(1000);
  m.OK_DIALOG_PRESSED();
  const int adsBefore = interstitials();
  // Clearing the remaining objectives by hand makes the next check find the level won without
  // playing it.
  m.Objectives = 0;
  m.OnLevelCheck(false);
  m.OnLevelCheck(false);  // reporters may ask again; the outcome runs once
  EXPECT_TRUE(shown("win_banner"));
  struct Step {
    double at;
    const char* what;
  };
  // The times noted at the steps below count from the first OnLevelCheck() call. Each stage is
  // looked at just before and just after it is due; the win scene, for one, is due at 2 s.
  seconds(1.95);
  EXPECT_FALSE(shown("win_cut"));
  seconds(0.1);  // 2.05
  EXPECT_TRUE(shown("win_cut"));
  EXPECT_FALSE(shown("hud"));
  EXPECT_FALSE(shown("win_banner"));
  EXPECT_FALSE(object("sfx1")->getComponent<platform::AudioSource>()->isPlaying());
  seconds(1.0);  // 3.05
  EXPECT_TRUE(object("sfx1")->getComponent<platform::AudioSource>()->isPlaying());
  seconds(1.5);  // 4.55
  EXPECT_TRUE(object("sfx2")->getComponent<platform::AudioSource>()->isPlaying());
  seconds(2.7);  // 7.25
  EXPECT_FALSE(shown("complete"));
  seconds(0.1);  // 7.35
  EXPECT_TRUE(shown("complete"));
  EXPECT_FALSE(shown("win_cut"));
  // The panel opens with the old balance of 1000, although the Store already holds 1500. Leaving
  // during the count therefore loses no coins.
  EXPECT_EQ(text("complete_coins"), "1000");
  EXPECT_EQ(GameData::Coins(), 1500) << "stored before the count is shown";
  EXPECT_EQ(GameData::GetUnlockedLevels(0), 5);
  EXPECT_EQ(Store::getInt("LEVEL_CARD_ANIMATION"), 1);
  EXPECT_TRUE(logged("User_Completed_1_4"));
  EXPECT_EQ(interstitials(), adsBefore + 1);
  seconds(0.5);  // 7.85: the count has begun
  const int counting = std::stoi(text("complete_coins"));
  EXPECT_GT(counting, 1000);
  EXPECT_LT(counting, 1500);
  seconds(1.2);
  EXPECT_EQ(text("complete_coins"), "1500");
  // Asks once more after everything has finished, then waits longer than the whole timeline took,
  // so a second run would have paid out again and shown in the balance.
  m.OnLevelCheck(false);
  seconds(8);
  EXPECT_EQ(GameData::Coins(), 1500) << "the coins reach the store once";
  EXPECT_EQ(GameData::GetUnlockedLevels(0), 5);
}

TEST_F(MissionTest, TheCoinCountTicksSixTimes) {
  LevelManager& m = play(0, 1);
  m.OK_DIALOG_PRESSED();
  platform::AudioSource* coins = object("sm_coins")->getComponent<platform::AudioSource>();
  m.AddCoins(500);
  int ticks = 0;
  for (int f = 0; f < 120; ++f) {
    // Counts the frames in which the number of one-shot sounds rises. Two sounds started in the
    // same frame would count as one tick.
    const int before = coins->oneShotCount();
    frames(1);
    if (coins->oneShotCount() > before) ++ticks;
  }
  EXPECT_EQ(ticks, 6);
}

TEST_F(MissionTest, UnlockingFollowsThePlayedLevel) {
  // Each row gives the newest unlocked level, the level played and the number of levels, then what
  // must hold afterwards. The chapter's lock key may appear only when the last level is finished.
  struct Case {
    int unlocked, level, levels;
    int expectUnlocked;
    bool chapterDone;
  } cases[] = {
      {4, 4, 6, 5, false},  // the newest level unlocks the next
      {5, 4, 6, 5, false},  // replaying an earlier one changes nothing
      {6, 6, 6, 6, true},   // the last level opens the chapter lock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    restart();
    CustomAnalytics::isAnalyticsAvailable = false;
    // Unlocked levels and lock keys live in the Store and outlast a restart, so each row begins
    // with an empty one.
    Store::deleteAll();
    LevelManager& m = play(0, c.level, std::vector<LevelSpec>(static_cast<std::size_t>(c.levels)));
    GameData::UnlockLevel(0, c.unlocked);
    // Called directly, so the table tests the unlocking rule without running the win timeline.
    m.UpdateLevel();
    EXPECT_EQ(GameData::GetUnlockedLevels(0), c.expectUnlocked);
    EXPECT_EQ(Store::hasKey(GameData::chapterLockKey(0)), c.chapterDone);
  }
}

TEST_F(MissionTest, ThePlayersDeathFailsTheLevelAboutThreeSecondsLater) {
  LevelManager& m = play(0, 1);
  m.OK_DIALOG_PRESSED();
  frames(2);
  platform::ShooterPlayer* player = object("body")->getComponent<platform::ShooterPlayer>();
  // The loss is reported by the death itself; the test never calls OnLevelCheck().
  player->damage(1000, nullptr, false);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  seconds(1.05);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the world leaves its crawl after a second";
  // Brings the clock to 2.95 s and the next wait to 3.15 s, around the moment the panel is due:
  // one second of crawl and then two more.
  seconds(1.9);
  EXPECT_FALSE(shown("failed"));
  seconds(0.2);
  EXPECT_TRUE(shown("failed"));
  EXPECT_TRUE(logged("User_Failed_1_1"));
}

TEST_F(MissionTest, GivingUpFailsWithoutTheFailureSound) {
  LevelManager& m = play(0, 1);
  m.OK_DIALOG_PRESSED();
  frames(1);
  // The panel appears after the same two seconds as for other losses, but the effects source must
  // not have played anything.
  m.LevelFail();
  seconds(2.1);
  EXPECT_TRUE(shown("failed"));
  EXPECT_EQ(object("fx")->getComponent<platform::AudioSource>()->oneShotCount(), 0);
}

TEST_F(MissionTest, OnlyThePlayersDeathEndsAnOpenEndedLevel) {
  LevelManager& m = play(3, 2);
  m.OK_DIALOG_PRESSED();
  frames(1);
  // Even with the status already set to Loose, a check with false must leave an open-ended level
  // running. Only the call with true ends it.
  GameManager::Instance().GameStatus = "Loose";
  m.OnLevelCheck(false);
  seconds(3);
  EXPECT_FALSE(m.iscomplete);
  m.OnLevelCheck(true);
  seconds(2.1);
  EXPECT_TRUE(shown("failed"));
}

// ---- pause, exits and advert pacing ----

TEST_F(MissionTest, PauseFreezesTheWorldAndAnInterstitialFollowsItsTwoAndAQuarterSeconds) {
  LevelManager& m = play(0, 1);
  m.OK_DIALOG_PRESSED();
  const int before = interstitials();
  m.PauseGame();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(m.ispause);
  // One second passes with the world frozen and the rest after the resume, so the wait for the
  // advert runs on real time. The checks at 2.2 s and 2.3 s enclose the 2.25 s.
  seconds(1);
  m.ResumeGame();  // the advert comes all the same
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  seconds(1.2);
  EXPECT_EQ(interstitials(), before);
  seconds(0.1);
  EXPECT_EQ(interstitials(), before + 1);
  EXPECT_TRUE(logged("User_PausedGame"));
  EXPECT_TRUE(logged("User_Resumed"));
}

TEST_F(MissionTest, EveryFifteenthKillFreezesTheWorldForACountdownAndAnAdvert) {
  LevelManager& m = play(3, 2);
  m.OK_DIALOG_PRESSED();
  // Fourteen kills must change nothing, so the freeze can only come from the fifteenth.
  for (int i = 0; i < 14; ++i) m.EnemyKilled();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  const int before = interstitials();
  m.EnemyKilled();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.00001f);
  EXPECT_TRUE(shown("ad_loader"));
  // The first number is there as soon as the kill is counted, then one follows per second of real
  // time, as game time is all but stopped.
  std::vector<std::string> counted{text("ad_count")};
  for (int s = 0; s < 3; ++s) {
    seconds(1);
    counted.push_back(text("ad_count"));
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1", "0"}));
  // The advert comes about 4 s after the kill and the world moves again about a second later.
  seconds(1.05);
  EXPECT_EQ(interstitials(), before + 1);
  EXPECT_EQ(text("ad_count"), "");
  seconds(1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(shown("ad_loader"));
  EXPECT_FALSE(m.ispause);
  // The next kill makes 645, which is 43 times 15 and would be due, but lies beyond the limit of
  // 630.
  m.killed = 644;
  m.EnemyKilled();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "no countdown past 630 kills";
}

TEST_F(MissionTest, ExitsLoadTheirScenesAfterThreeSecondsOfGameTime) {
  // From level 3 of 6 the next level is set and scene 6 is asked for. From level 5 the level
  // becomes 6 but scene 1 follows, and from the last level nothing is left to advance to and no
  // loading screen appears.
  struct Case {
    int level, levels;
    int expectScene, expectLevel;
    bool loadingShown;
  } cases[] = {
      {3, 6, 6, 4, true},
      {5, 6, 1, 6, true},
      {6, 6, 1, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    restart();
    CustomAnalytics::isAnalyticsAvailable = false;
    platform::SceneManager::setBuildList({});
    LevelManager& m = play(0, c.level, std::vector<LevelSpec>(static_cast<std::size_t>(c.levels)));
    m.OK_DIALOG_PRESSED();
    int requested = -1;
    m.NextLevel();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.expectLevel);
    EXPECT_EQ(shown("loading"), c.loadingShown);
    seconds(2.9);
    // Just short of three seconds nothing may have been requested; the level number, in contrast,
    // changes as soon as NextLevel() is called.
    EXPECT_EQ(platform::SceneManager::requestedIndex(), -1);
    // Looks after every frame and keeps the first index seen, so the request does not have to last
    // until the loop ends. Twelve frames limit the wait.
    for (int f = 0; f < 12 && requested < 0; ++f) {
      frames(1);
      requested = platform::SceneManager::requestedIndex();
    }
    EXPECT_EQ(requested, c.expectScene);
  }
}

TEST_F(MissionTest, LeavingAnOpenModeRecordsItsMilestone) {
  // The count is rounded up to a multiple of five: 37 logs 40 and 12 logs 15, while 0 logs 5. At
  // 1001 there is no milestone, only the closing event.
  struct Case {
    int level, count;
    const char* milestone;
    const char* closing;
  } cases[] = {
      {2, 0, "ZombieKillCount_5", "UserAborted_ZombieMode"},
      {2, 37, "ZombieKillCount_40", "UserAborted_ZombieMode"},
      {2, 1001, nullptr, "UserAborted_ZombieMode"},
      {1, 12, "CivilianKillCount_15", "UserAborted_FreeMode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    restart();
    CustomAnalytics::isAnalyticsAvailable = false;
    logs.clear();
    LevelManager& m = play(3, c.level);
    // The two open modes keep separate counters: level 2 is measured by kills, level 1 by civilian
    // casualties.
    if (c.level == 2) m.killed = c.count;
    else m.civilainCasualityCount = c.count;
    m.MainMenu();
    if (c.milestone) EXPECT_TRUE(logged(c.milestone));
    else EXPECT_FALSE(logs.contains("KillCount_"));
    EXPECT_TRUE(logged(c.closing));
  }
}

TEST_F(MissionTest, ARetryIsRecordedOnlyFromThePausePanel) {
  LevelManager& m = play(1, 2);
  // The same call is made twice and only the pause between them differs, so the pause is what
  // makes the second one count.
  m.RetryLevel();
  EXPECT_FALSE(logs.contains("User_Retry_"));
  m.PauseGame();
  m.RetryLevel();
  EXPECT_TRUE(logged("User_Retry_2_2"));
}

// ---- player modes ----

TEST_F(MissionTest, LeavingARigMovesTheSpawnPointToItAtTheNextRigsGround) {
  LevelSpec l;
  l.modes = "[Car]";
  LevelManager& m = play(0, 1, {l});
  m.OK_DIALOG_PRESSED();
  frames(1);
  platform::GameObject* car = m.cars[0].get();
  EXPECT_TRUE(car->activeSelf());
  // The car starts at the level's spawn point. It is then moved far away so that the new spawn
  // position can only have come from the car.
  EXPECT_EQ(car->transform().position(), platform::vec3(10, 0, 5));
  EXPECT_FALSE(shown("fps_controls")) << "the on-foot buttons would lie under the pedals";
  EXPECT_FALSE(shown("fps_hud")) << "nor is the crosshair the driver's";
  car->transform().setPosition(platform::vec3(40, 0, -12));
  platform::Transform& spawn = *m.level()->SpawnPoint;

  m.MakeMeACar();  // already in the car: nothing happens
  EXPECT_FALSE(shown("transition"));

  m.MakeMeAShooter();
  EXPECT_EQ(m.playerType, PlayerType::RFPS);
  // x and z are the car's, but y is the ground height of the rig that takes over, as each rig
  // rests at its own height.
  EXPECT_EQ(spawn.position(), platform::vec3(40, m.groundHeights.RFPS, -12));
  EXPECT_TRUE(shown("transition"));
  // The change of rigs happens early, while the transition image still covers the screen; 1.35 s
  // after the call the image is gone as well.
  realSeconds(0.15);
  EXPECT_FALSE(car->activeSelf());
  EXPECT_EQ(object("body")->transform().position(), spawn.position()) << "the on-foot rig comes on at the point";
  EXPECT_TRUE(m.isRFPS);
  realSeconds(1.2);
  EXPECT_FALSE(shown("transition"));
  EXPECT_TRUE(shown("rfps"));
  EXPECT_TRUE(shown("fps_controls"));
  EXPECT_TRUE(shown("fps_hud"));

  // Leaving the car for the bike: the car's x and z at the bike's height.
  m.playerType = PlayerType::Car;
  car->transform().setPosition(platform::vec3(-7, 0, 3));
  m.MakeMeABike();
  EXPECT_EQ(spawn.position(), platform::vec3(-7, m.groundHeights.Bike, 3));
}

// The bar is the open modes' alone; elsewhere a vehicle zone's offer brings it up with just
// the button offered, which could not be pressed inside a hidden bar.
TEST_F(MissionTest, AVehicleZoneOutsideTheOpenModesBringsUpTheBarWithItsButton) {
  LevelManager& m = play(0, 1);
  EXPECT_FALSE(shown("mode_bar"));
  m.ButtonsManager(PlayerType::Car, true);
  EXPECT_TRUE(shown("car_button"));
  EXPECT_FALSE(shown("bike_button"));
  EXPECT_FALSE(shown("shoot_button"));
  // Withdrawing the only offer must take the whole bar away with it.
  m.ButtonsManager(PlayerType::Car, false);
  EXPECT_FALSE(shown("mode_bar"));
  // The car was offered before, so this also shows that an old offer does not come back with the
  // new one.
  m.ButtonsManager(PlayerType::Bike, true);
  EXPECT_TRUE(shown("bike_button"));
  EXPECT_FALSE(shown("car_button"));

  restart();
  LevelManager& open = play(3, 1);
  EXPECT_TRUE(shown("car_button") && shown("bike_button")) << "the open modes keep every switch at hand";
  // In the open modes withdrawing an offer must not touch the bar or the other switches.
  open.ButtonsManager(PlayerType::Car, false);
  EXPECT_TRUE(shown("mode_bar"));
  EXPECT_TRUE(shown("bike_button"));
}

// Every chapter's levels stand in the one city: only the level played may stay.
TEST_F(MissionTest, OnlyTheLevelPlayedStaysInTheCityOfEveryChapter) {
  LevelManager& m = play(1, 2);
  // The levels are switched on by hand, since set-up has already hidden them and ActivateLevel()
  // would otherwise have nothing to do.
  for (const char* other : {"c0l1", "c1l1", "c2l1", "c3l1"}) object(other)->setActive(true);
  m.ActivateLevel();
  for (const char* other : {"c0l1", "c1l1", "c2l1", "c3l1", "c3l2", "c1l3"}) EXPECT_FALSE(shown(other)) << other;
  EXPECT_TRUE(shown("c1l2"));
}

TEST_F(MissionTest, TheCompanionNeverMovesTheSpawnPoint) {
  LevelManager& m = play(0, 1);
  platform::Transform& spawn = *m.level()->SpawnPoint;
  const platform::vec3 before = spawn.position();
  // Moves the player off the spawn point, so the point would visibly change if the companion were
  // treated like any other rig.
  object("body")->transform().setPosition(platform::vec3(3, 3, 3));
  EXPECT_TRUE(m.DisableCurrentConfiguration(PlayerType::RFPS, PlayerType::Dog));
  EXPECT_EQ(spawn.position(), before);
}

TEST_F(MissionTest, ScopeTogglesHideTheHitMarksAndShowTheScope) {
  LevelManager& m = play(0, 1);
  platform::GameObject* marks = platform::GameObject::create("Marks");
  platform::GameObject* scope = platform::GameObject::create("Scope");
  // The scene from play() contains neither hit marks nor a scope, so both are made here and handed
  // to the manager.
  m.hitmarks = {marks};
  m.scopeobject = scope;
  scope->setActive(false);
  m.ScopeOn();
  EXPECT_TRUE(m.scopecounter);
  EXPECT_TRUE(scope->activeSelf());
  EXPECT_FALSE(marks->activeSelf());
  // The same method switches back: scopecounter holds the state, and each call inverts it together
  // with the two objects.
  m.ScopeOn();
  EXPECT_FALSE(m.scopecounter);
  EXPECT_FALSE(scope->activeSelf());
  EXPECT_TRUE(marks->activeSelf());
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {
// In a sniper level the player is put at the post and held there (the walker is anchored, so the
// start-up sprint and gravity cannot carry it off a roof); elsewhere the walker walks.
TEST_F(MissionTest, TheMarksmanIsHeldAtThePostAndOthersWalk) {
  for (bool sniper : {true, false}) {
    SCOPED_TRACE(sniper ? "sniper level" : "plain level");
    restart();
    LevelSpec l;
    l.sniper = sniper;
    LevelManager& m = play(0, 1, {l});
    // The walker is added after play() has already placed the player, so ChangePlayer() is called
    // again to let it find the component.
    auto* walker = object("body")->addComponent<platform::PlayerWalker>();
    walker->anchored = !sniper;  // the opposite, to see it set
    m.ChangePlayer();
    EXPECT_EQ(walker->anchored, sniper);
    if (sniper) {
      // This is the position of the level's Sniper node, not of its spawn point.
      EXPECT_EQ(object("body")->transform().position(), platform::vec3(0, 20, 0));
    }
  }
}
}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {
// The scene holds every chapter's levels; only the chosen one stays, whatever chapter the others
// belong to.
TEST_F(MissionTest, OnlyTheChosenLevelOfAnyChapterStaysActive) {
  LevelManager& m = play(1, 2);
  // c1l3 shares the chapter with the level played and the other three do not, so both kinds of
  // neighbour are covered.
  for (const char* other : {"c0l1", "c2l1", "c3l1", "c1l3"}) object(other)->setActive(true);
  m.ActivateLevel();
  EXPECT_TRUE(shown("c1l2"));
  for (const char* other : {"c0l1", "c2l1", "c3l1", "c1l3"}) EXPECT_FALSE(shown(other)) << other;
}
}  // namespace
}  // namespace game::testing
