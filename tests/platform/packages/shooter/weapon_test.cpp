/*
 * Checks the weapon table and the weapon set against the shipped content, from parsing the table
 * to shots landing on targets. The table tests need no engine; the others start with a fresh
 * player settled on the ground, arm an entry, feed the player's input and run 60 Hz frames before
 * reading the weapon set back. Many expected values come from table(), so they follow the content
 * when it is retuned. Entries count from 1 while table() is indexed from 0: entry 4 is table()[3].
 */
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/packages/shooter/weapon_pickup.h"
#include "platform/packages/shooter/weapon_table.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

using namespace platform;
using precinct_test::ShooterTest;

namespace {

// Loaded on the first call and shared by the tests after it, so it stays constant; a test that
// changes a weapon does so on the player's own weapon, reached through weapons->weapon() or
// current().
const std::vector<WeaponStats>& table() {
  static std::vector<WeaponStats> t = WeaponTable::load(PRECINCT_CONTENT_DIR "/weapons.yaml");
  return t;
}

class WeaponTest : public ShooterTest {
 protected:
  void SetUp() override {
    ShooterTest::SetUp();
    ground(200);
    makePlayer();
    settle();
  }
  // Arms `entry` and waits for the draw.
  void arm(int entry) {
    weapons->armEntry(entry);
    seconds(weapons->drawTime + 0.05f);
    ASSERT_EQ(weapons->phase(), WeaponPhase::Ready);
  }
  // Holds the trigger (pulling afresh every other frame for a semi-automatic) until `shots`
  // shots went off or `limit` seconds passed; returns the game times of the shots.
  std::vector<float> fireShots(int shots, float limit) {
    // Shots are found by comparing shotsFired() before and after each frame, so a time is that of
    // the frame in which the shot went off, and two shots in one frame would give two equal times.
    // If the limit runs out first the list is shorter than asked, so callers that depend on the
    // count check its size.
    std::vector<float> times;
    const bool automatic = weapons->current()->stats.automatic;
    for (int f = 0; f < static_cast<int>(limit * 60) && static_cast<int>(times.size()) < shots; ++f) {
      input().fireHold = automatic || f % 2 == 0;
      int before = weapons->shotsFired();
      frames(1);
      for (int i = before; i < weapons->shotsFired(); ++i) times.push_back(Time::time());
    }
    // One frame with the trigger up, so that the next press counts as a fresh pull and no click on
    // an empty magazine is added here.
    input().fireHold = false;
    frames(1);
    return times;
  }
};

TEST(WeaponTableTest, SixWeaponsRatedAsTheShopPanelsShowThem) {
  ASSERT_EQ(table().size(), 6u);
  const char* names[] = {"Service Pistol", "Compact SMG", "Riot Shotgun", "Assault Rifle", "Light Machine Gun", "Sniper Rifle"};
  // The shop's panel texts, in panel order: "Damage ★★☆☆☆ … Rate ★★☆☆☆ … Magazine 12".
  std::ifstream in(PRECINCT_CONTENT_DIR "/scenes/weapon_selection.yaml");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> panels;
  // Visits the whole document depth first and keeps the panel texts in file order, which is what
  // lets panels[i] be matched with table()[i] below. Map keys are not looked at, only their
  // values. It is a std::function because the lambda has to call itself by name.
  std::function<void(const YAML::Node&)> walk = [&](const YAML::Node& n) {
    if (n.IsScalar() && n.Scalar().rfind("Damage ", 0) == 0) panels.push_back(n.Scalar());
    if (n.IsSequence() || n.IsMap())
      for (auto it = n.begin(); it != n.end(); ++it) walk(n.IsMap() ? it->second : *it);
  };
  walk(YAML::Load(text.str()));
  ASSERT_EQ(panels.size(), 6u);
  // Counts the filled stars after a label and one space. A star takes 3 bytes in UTF-8, hence the
  // step: in "Damage ★★☆☆☆" the scan starts at byte 7, matches at 7 and 10, and stops at 13 on the
  // hollow star, giving 2.
  auto stars = [](const std::string& s, const char* label) {
    std::size_t at = s.find(label) + std::string(label).size() + 1;
    int n = 0;
    for (std::size_t i = at; s.compare(i, 3, "★") == 0; i += 3) ++n;
    return n;
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const WeaponStats& w = table()[i];
    EXPECT_EQ(w.name, names[i]);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(panels[i], m, std::regex("Magazine ([0-9]+)")));
    EXPECT_EQ(w.magazine, std::stoi(m[1])) << w.name;
    // One star, plus one for each full 20 points of damage per shot, capped at five: 25 gives 2
    // stars, 100 would give 6 and is cut to 5. The rate below works the same way in steps of 3.
    EXPECT_EQ(std::min(5, static_cast<int>(std::floor(w.damagePerShot() / 20)) + 1), stars(panels[i], "Damage")) << w.name;
    EXPECT_EQ(std::min(5, static_cast<int>(std::floor(w.rate() / 3)) + 1), stars(panels[i], "Rate")) << w.name;
  }
  EXPECT_TRUE(table()[5].scope);
  EXPECT_EQ(table()[2].pellets, 8);
}

TEST(WeaponTableTest, BadTablesNameFileLineWeaponAndField) {
  const std::string file = testing::TempDir() + "/weapons_bad.yaml";
  struct Case {
    const char* yaml;
    const char* message;
  } cases[] = {
      {"weapons:\n  - {name: A, damage: 1}\n", "weapons_bad.yaml:2: weapon \"A\": missing field \"pellets\""},
      {"weapons:\n  - {name: A, damage: 1, pellets: 1, interval: 0, automatic: true, magazine: 1, reserve: 0, maxReserve: 0,\n"
       "     reloadTime: 1, spread: 1, moveSpread: 1, bloom: 1, maxBloom: 1, recoil: 1, zoomFov: 50, scope: false,\n"
       "     sway: 0, range: 10, clip: x}\n",
       "weapons_bad.yaml:2: weapon \"A\": field \"interval\" must be above 0"},
      {"weapons:\n  - {name: A, damage: lots}\n", "field \"damage\" must be a number, found \"lots\""},
      {"weapons:\n  - {name: A, dammage: 1}\n", "weapons_bad.yaml:2: unknown weapon field \"dammage\""},
      {"weapons: []\n", "the weapon list is empty"},
  };
  // Each message is searched for as a part of the error text, so the temporary directory in front
  // of the file name does not matter. The line reported is the one the weapon's entry starts on,
  // even when the entry runs over several lines.
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(file) << c.yaml;
    try {
      WeaponTable::load(file);
      ADD_FAILURE() << c.yaml;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(WeaponTest, EachWeaponFiresAtItsRateEmptiesItsMagazineAndReloadsInItsTime) {
  for (int entry = 1; entry <= 6; ++entry) {
    const WeaponStats& stats = table()[static_cast<std::size_t>(entry - 1)];
    SCOPED_TRACE(stats.name);
    arm(entry);
    Weapon& w = *weapons->current();
    ASSERT_EQ(w.stats.name, stats.name);
    EXPECT_EQ(w.bulletsLeft, stats.magazine);
    EXPECT_EQ(w.ammo, stats.reserve);

    // The limit is the time the magazine should take plus 2 s of slack, so a weapon that stops
    // firing fails the size check instead of looping on.
    std::vector<float> times = fireShots(stats.magazine, stats.magazine * stats.interval + 2);
    ASSERT_EQ(static_cast<int>(times.size()), stats.magazine);
    const float frame = 1 / 60.0f + 1e-4f;
    for (std::size_t i = 1; i < times.size(); ++i) {
      if (stats.automatic) {
        // Held, an automatic keeps its rate over the magazine, each shot within a frame of its beat.
        EXPECT_NEAR(times[i] - times[0], static_cast<float>(i) * stats.interval, frame) << "shot " << i;
      } else {
        // Pulled again at once, a single-shot weapon fires no sooner than its interval.
        EXPECT_GE(times[i] - times[i - 1], stats.interval - 1e-4f);
        // The trigger is down only every other frame, so a shot that becomes due just after a pull
        // has to wait for the next one, up to two frames later.
        EXPECT_LE(times[i] - times[i - 1], stats.interval + 2 * frame);
      }
    }
    EXPECT_EQ(w.bulletsLeft, 0);
    EXPECT_EQ(w.ammo, stats.reserve);

    // Empty: the trigger clicks, fires nothing and starts the reload.
    seconds(stats.interval);
    int shots = weapons->shotsFired();
    press(&ShooterInput::fireHold);
    EXPECT_EQ(weapons->shotsFired(), shots);
    // The counter runs on across the weapons and each pass adds exactly one click, so it equals
    // the entry number: 3 after the third weapon.
    EXPECT_EQ(weapons->dryFires(), entry);
    ASSERT_TRUE(weapons->isReloading());
    // The two checks bracket the end of the reload: still running about 0.05 s before it is due,
    // finished about 0.05 s after.
    seconds(stats.reloadTime - 0.05f);
    EXPECT_TRUE(weapons->isReloading());
    EXPECT_EQ(w.bulletsLeft, 0);
    seconds(0.1f);
    EXPECT_FALSE(weapons->isReloading());
    // The magazine is empty here, so a reload moves a whole magazine or whatever the reserve still
    // holds: with 12 to fill and 5 in reserve, 5 would move and 0 remain.
    int moved = std::min(stats.magazine, stats.reserve);
    EXPECT_EQ(w.bulletsLeft, moved);
    EXPECT_EQ(w.ammo, stats.reserve - moved);
    // A full magazine does not reload.
    EXPECT_FALSE(weapons->reload());
  }
}

TEST_F(WeaponTest, ReloadBlocksFiringAndSwitching) {
  arm(4);
  // Leaves room in the magazine, since a full one refuses to reload.
  fireShots(3, 1);
  input().reloadPress = true;
  frames(1);
  input().reloadPress = false;
  ASSERT_TRUE(weapons->isReloading());
  int shots = weapons->shotsFired();
  input().fireHold = true;
  input().selectWeap2Press = true;
  frames(10);
  input().selectWeap2Press = false;
  EXPECT_EQ(weapons->shotsFired(), shots);
  EXPECT_EQ(weapons->currentEntry(), 4);
  EXPECT_FALSE(weapons->selectEntry(2));
  // The trigger has been held since the reload began and ten frames of it have already passed, so
  // the rifle resumes firing by itself before this wait ends.
  seconds(table()[3].reloadTime);
  EXPECT_GT(weapons->shotsFired(), shots);
  input().fireHold = false;
  frames(1);
  // Out of reserve there is nothing to reload.
  weapons->current()->ammo = 0;
  // With one round in the magazine there is room for more, so the refusal comes from the empty
  // reserve.
  weapons->current()->bulletsLeft = 1;
  EXPECT_FALSE(weapons->reload());
}

TEST_F(WeaponTest, SwitchingHolstersThenDraws) {
  arm(1);
  press(&ShooterInput::selectWeap3Press);
  EXPECT_TRUE(weapons->isSwitching());
  EXPECT_EQ(weapons->currentEntry(), 1);
  // A switch has two halves and the current entry changes between them: the old weapon is still
  // current while it is holstered, the new one while it is drawn.
  seconds(weapons->holsterTime + 0.02f);
  EXPECT_EQ(weapons->currentEntry(), 3);
  EXPECT_TRUE(weapons->isSwitching());
  int shots = weapons->shotsFired();
  input().fireHold = true;
  frames(3);
  EXPECT_EQ(weapons->shotsFired(), shots);
  seconds(weapons->drawTime + 0.02f);
  // A single-shot gun wants the trigger pulled again once it is up.
  EXPECT_EQ(weapons->shotsFired(), shots);
  // The trigger was pulled during the draw and stayed down, which does not count as a pull; it has
  // to be seen up for a frame first.
  input().fireHold = false;
  frames(1);
  press(&ShooterInput::fireHold);
  EXPECT_EQ(weapons->shotsFired(), shots + 1);
  // Only carried weapons come round; cycling skips the rest.
  for (int e : {2, 4, 5, 6}) weapons->weapon(e)->haveWeapon = false;
  seconds(1);
  // Entries 1 and 3 are left, so the next one after 3 wraps round to 1.
  EXPECT_TRUE(weapons->selectNext());
  seconds(1);
  EXPECT_EQ(weapons->currentEntry(), 1);
  EXPECT_FALSE(weapons->selectEntry(5));
}

TEST_F(WeaponTest, ArmsTheGivenEntryOrFallsBack) {
  // No frames run in this test: armEntry changes the current entry at once, while a selection key
  // goes through holstering and drawing.
  weapons->armEntry(6);
  EXPECT_EQ(weapons->current()->stats.name, "Sniper Rifle");
  weapons->armEntry(9);
  EXPECT_EQ(weapons->currentEntry(), 1);
  EXPECT_TRUE(logs.contains("entry 9 is not a carried weapon"));
  // The fallback is the first carried entry rather than always entry 1.
  weapons->weapon(1)->haveWeapon = false;
  weapons->armEntry(1);
  EXPECT_EQ(weapons->currentEntry(), 2);
}

TEST_F(WeaponTest, SpreadBloomsWhenMovingAndFiringAndClosesWhenAimingOrCrouched) {
  arm(4);
  const float still = weapons->spread();
  EXPECT_NEAR(still, table()[3].spread, 1e-4f);
  input().moveY = 1;
  seconds(1);
  EXPECT_GT(weapons->spread(), still + 1);
  input().moveY = 0;
  seconds(1);
  fireShots(3, 1);
  EXPECT_GT(weapons->spread(), still);
  // The bloom has to fade completely before aiming and crouching are measured, because both are
  // checked as plain factors on the resting spread.
  seconds(2);
  EXPECT_NEAR(weapons->spread(), still, 1e-4f);
  input().zoomHold = true;
  seconds(0.5f);
  EXPECT_TRUE(weapons->isAiming());
  EXPECT_NEAR(weapons->spread(), still * weapons->aimSpread, 1e-4f);
  input().zoomHold = false;
  input().crouchHold = true;
  seconds(0.5f);
  EXPECT_NEAR(weapons->spread(), still * weapons->crouchSpread, 1e-4f);
}

TEST_F(WeaponTest, AimingZoomsTheViewAndTheSniperScopeIsReported) {
  struct Scopes final : ShooterListener {
    std::vector<bool> seen;
    void onScopeToggled(bool on) override { seen.push_back(on); }
  } scopes;
  // The listener lives on the stack while the player lasts until TearDown, so it must be removed
  // before the test body ends.
  player->addListener(&scopes);
  arm(4);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 65);
  input().zoomHold = true;
  seconds(0.5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, table()[3].zoomFov);
  input().zoomHold = false;
  seconds(0.5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 65);
  EXPECT_TRUE(scopes.seen.empty());
  arm(6);
  input().zoomHold = true;
  seconds(0.5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, table()[5].zoomFov);
  EXPECT_TRUE(weapons->isScoped());
  // The scoped view drifts.
  vec2 a = weapons->swayOffset();
  seconds(0.5f);
  EXPECT_GT(glm::length(weapons->swayOffset() - a), 0.01f);
  input().zoomHold = false;
  frames(1);
  // One report per change, not per frame, and the rifle's zoom earlier added none. The false
  // arrives in the first frame after the button is let go.
  EXPECT_EQ(scopes.seen, (std::vector<bool>{true, false}));
  player->removeListener(&scopes);
}

TEST_F(WeaponTest, RecoilKicksTheViewAndRecovers) {
  arm(6);
  // The y of the forward vector is the sine of the upward angle, so the rise of 0.02 asked for
  // below is a little over one degree from a level view.
  const float pitch = camera->transform().forward().y;
  press(&ShooterInput::fireHold);
  // The kick starts recovering in the frame of the shot.
  EXPECT_NEAR(weapons->recoilKick(), table()[5].recoil * std::exp(-weapons->recoilRecovery / 60), 1e-3f);
  frames(1);
  EXPECT_GT(camera->transform().forward().y, pitch + 0.02f);
  seconds(1);
  EXPECT_LT(weapons->recoilKick(), 0.01f);
  EXPECT_NEAR(camera->transform().forward().y, pitch, 1e-3f);
}

TEST_F(WeaponTest, AShotDamagesTheFirstColliderOnTheMaskWithTheWeaponsDamage) {
  box("OwnBody", {0, 1.68f, 3}, {1, 1, 0.2f}, 11);  // the player's own layers are shot through
  GameObject* near = target("Near", {0, 1.68f, 10}, {2, 2, 0.5f});
  GameObject* far = target("Far", {0, 1.68f, 20}, {4, 4, 0.5f});
  arm(6);
  input().crouchHold = false;
  input().zoomHold = true;  // the scope keeps the shot on the line
  seconds(0.5f);
  // Levels the view along +z, the line on which the targets stand.
  walker->setLook(0, 0);
  press(&ShooterInput::fireHold);
  auto* n = near->getComponent<DamageCounter>();
  EXPECT_EQ(n->hits, 1);
  EXPECT_FLOAT_EQ(n->lastAmount, table()[5].damage);
  EXPECT_EQ(n->lastAttacker.get(), &player->gameObject());
  EXPECT_EQ(far->getComponent<DamageCounter>()->hits, 0);
  EXPECT_EQ(weapons->lastHit().object.get(), near);
  // Measured to the near face: the box is centred at 10 m and is 0.5 m deep, so its face is at
  // 9.75 m.
  EXPECT_NEAR(weapons->lastHit().distance, 9.75f, 0.05f);
  // Leave the characters out of the mask and the shot goes on to the next thing.
  near->setLayer(13);
  // Clears bits 13 and 11 and leaves the other layers hittable. Far was also made on layer 13, the
  // default of target(), so it moves to layer 0 to stay in the mask.
  weapons->hitMask = ~(1 << 13) & ~(1 << 11);
  far->setLayer(0);
  seconds(1.3f);
  press(&ShooterInput::fireHold);
  EXPECT_EQ(n->hits, 1);
  EXPECT_EQ(far->getComponent<DamageCounter>()->hits, 1);
  // The shot sounded.
  EXPECT_GT(player->getComponent<AudioSource>()->oneShotCount(), 0);
}

TEST_F(WeaponTest, TheShotgunSendsEveryPelletAndMeleeHitsUpClose) {
  // Wide enough to catch the whole pattern: it reaches 3 m to either side with its face 3.75 m
  // away, so a pellet may stray sideways by about 38 degrees and still hit.
  GameObject* wall = target("Wall", {0, 1.68f, 4}, {6, 6, 0.5f});
  auto* c = wall->getComponent<DamageCounter>();
  arm(3);
  press(&ShooterInput::fireHold);
  EXPECT_EQ(c->hits, 8);
  EXPECT_FLOAT_EQ(c->totalDamage, 8 * table()[2].damage);
  EXPECT_EQ(c->meleeHits, 0);
  // Melee reaches 1.8 m: not the wall at 4 m, then the wall brought close.
  seconds(1);
  press(&ShooterInput::meleePress);
  EXPECT_EQ(c->hits, 8);
  wall->transform().setPosition({0, 1.68f, 1.2f});
  // Passes the moved transform on to the physics, so that the swing finds the wall at its new
  // place.
  Physics::syncTransforms();
  // The swing that missed started the interval too, so the next one has to wait for it.
  seconds(weapons->meleeInterval);
  press(&ShooterInput::meleePress);
  EXPECT_EQ(c->meleeHits, 1);
  EXPECT_FLOAT_EQ(c->lastAmount, weapons->meleeDamage);
  EXPECT_TRUE(weapons->meleeActive());
  // One swing at a time.
  press(&ShooterInput::meleePress);
  EXPECT_EQ(c->meleeHits, 1);
}

TEST_F(WeaponTest, PickupsAreTakenOnce) {
  arm(1);
  // Taken away so that only the pickup can give it back. Its reserve is kept, which is why the
  // rounds are checked as an addition to what was there before.
  weapons->weapon(2)->haveWeapon = false;
  auto pickup = [&](const char* name, vec3 at, int entry, int rounds, bool gives) {
    GameObject* go = trigger(name, at, {1, 2, 1});
    auto* p = go->addComponent<WeaponPickup>();
    p->entry = entry;
    p->rounds = rounds;
    p->givesWeapon = gives;
    return p;
  };
  WeaponPickup* ammo = pickup("Ammo", {0, 1, 3}, 1, 30, false);
  WeaponPickup* gun = pickup("Gun", {0, 1, 6}, 2, 60, true);
  const int pistolReserve = weapons->weapon(1)->ammo;
  const int smgReserve = weapons->weapon(2)->ammo;
  input().moveY = 1;
  seconds(2.5f);
  input().moveY = 0;
  ASSERT_GT(player->transform().position().z, 7);
  EXPECT_TRUE(ammo->taken);
  // A taken pickup is switched off rather than destroyed, so its pointer can still be read here.
  EXPECT_FALSE(ammo->gameObject().activeSelf());
  EXPECT_EQ(weapons->weapon(1)->ammo, pistolReserve + 30);
  EXPECT_TRUE(gun->taken);
  EXPECT_TRUE(weapons->weapon(2)->haveWeapon);
  EXPECT_EQ(weapons->weapon(2)->ammo, smgReserve + 60);
  // A full reserve leaves an ammunition pickup where it is.
  weapons->weapon(1)->ammo = weapons->weapon(1)->maxAmmo;
  WeaponPickup* spare = pickup("Spare", {0, 1, 10}, 1, 30, false);
  input().moveY = 1;
  seconds(1.5f);
  EXPECT_FALSE(spare->taken);
  // addAmmo returns the rounds it really took, so a full reserve gives 0.
  EXPECT_EQ(weapons->addAmmo(1, 30), 0);
}

}  // namespace
