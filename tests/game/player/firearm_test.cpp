/*
 * Plays the pistol in slot 0 through simulated buttons and whole frames, then reads the outcome
 * from the gun, the weapon selector, the ray caster and the ammo text. SetUp builds the character
 * with a wall ahead of it, and a test lets the gun come up first, mostly through draw(0), before
 * it presses anything. The selector's WeaponsAmmo mirrors the gun's reserve, so several tests
 * check both. A held button stays down until it is released, so one phase must let go before the
 * next begins.
 */
#include <gtest/gtest.h>

#include "game/player/range_target.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using game::genericShooter;
using precinct_test::PlayerTest;

namespace {

class FirearmTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The wall's near face is at z = 9.5, straight ahead of the camera, so rounds fired without
    // turning have something to hit. The canvas supplies the text that the selector writes the
    // ammunition to.
    build("- {name: Wall, position: [0, 1.75, 10], components: [{type: BoxCollider, size: [20, 6, 1]}]}\n"
          "- name: Canvas\n  components: [{type: Canvas}]\n  children:\n"
          "  - {name: Ammo, id: ammo, rect: {sizeDelta: [200, 50]}, components: [{type: Text}]}\n");
    // The fixture's scene gives the selector no ammo text, so it is wired by hand, after build()
    // has created both ends.
    inventory->ammotext = find("Ammo")->getComponent<ui::Text>();
    pistol = weapon<genericShooter>(0);
  }
  std::string ammoText() const { return find("Ammo")->getComponent<ui::Text>()->text(); }
  // Holds Fire1 for `s` seconds and returns the rounds it fired.
  int fireFor(genericShooter* g, float s) {
    // shotsFired keeps counting over the gun's life, so the result is a difference and the helper
    // can be called repeatedly in one test.
    int before = g->shotsFired;
    hold("Fire1", true);
    seconds(s);
    hold("Fire1", false);
    // One frame with the button up, so that the gun sees the release before the caller goes on.
    frames(1);
    return g->shotsFired - before;
  }
  genericShooter* pistol = nullptr;
};

TEST_F(FirearmTest, DrawnHalfASecondInWithItsReserveCountedOnce) {
  // 27 frames, just short of the 30 that make half a second; the 6 frames after the first check
  // carry it past.
  seconds(0.45f);
  EXPECT_FALSE(pistol->gameObject().activeSelf());
  seconds(0.1f);
  EXPECT_TRUE(pistol->gameObject().activeSelf());
  frames(2);
  EXPECT_EQ(inventory->WeaponsAmmo[0], 200);
  EXPECT_EQ(ammoText(), "20 / 200");
  // Away and back: showing it again adds nothing.
  draw(1);
  // From slot 1 this goes forward through slots 2 to 5 and wraps to 0, so every gun has been shown
  // by the time the reserves are checked.
  draw(0);
  EXPECT_EQ(inventory->WeaponsAmmo[0], 200);
  EXPECT_EQ(inventory->WeaponsAmmo[1], 200);
}

TEST_F(FirearmTest, HoldingFireShootsOncePerFireClip) {
  draw(0);
  // A fire clip of 0.2 s at speed 1.1: one shot every 0.18 s, whole frames at 60 Hz.
  const int shots = fireFor(pistol, 1.9f);
  // 1.9 s is 114 frames and a shot takes about 11, which gives 10 or 11 shots; the range leaves
  // room for where the first and last ones fall.
  EXPECT_GE(shots, 9);
  EXPECT_LE(shots, 11);
  EXPECT_EQ(pistol->currentammo, 20 - shots);
  EXPECT_GE(caster->hits, shots) << "the wall ahead takes every round";
  EXPECT_EQ(ammoText(), std::to_string(20 - shots) + " / 200");
}

TEST_F(FirearmTest, SpreadAndZoomFollowTheAim) {
  draw(0);
  frames(1);
  EXPECT_FLOAT_EQ(pistol->inaccuracy, 0.08f);
  EXPECT_FLOAT_EQ(caster->inaccuracy, 0.08f);
  hold("Aim", true);
  // Aiming is gradual, so three seconds pass before the end values are compared, here and again
  // after the release.
  seconds(3);
  EXPECT_FLOAT_EQ(caster->inaccuracy, 0.02f);
  EXPECT_NEAR(Camera::main()->fieldOfView, 45, 0.2f);
  EXPECT_NEAR(glm::length(pistol->transform().localPosition() - pistol->aimposition), 0, 1e-3f);
  EXPECT_FALSE(find("Crosshair") && find("Crosshair")->activeSelf());
  hold("Aim", false);
  seconds(3);
  EXPECT_NEAR(Camera::main()->fieldOfView, 65, 0.2f);
}

TEST_F(FirearmTest, ReloadRefillsDropsWhatWasLeftAndBlocksSwitchingAndClimbing) {
  // A reload fills the magazine to 20 from the reserve and discards the rounds still in it: 5 and
  // 200 become 20 and 180, not 185. With 0 and 7 the reserve is short, so all 7 go in and none
  // remain.
  struct Case {
    int loaded, reserve, afterLoaded, afterReserve;
  } cases[] = {{5, 200, 20, 180}, {0, 7, 7, 0}};
  for (const Case& c : cases) {
    draw(0);
    // Set on the gun itself; the last check of the loop shows that the selector's copy follows
    // once the reload is done.
    pistol->currentammo = c.loaded;
    pistol->ammo = c.reserve;
    hold("Reload", true);
    frames(1);
    hold("Reload", false);
    EXPECT_TRUE(pistol->isreloading);
    EXPECT_FALSE(inventory->canswitch);
    // Cleared for the ladder; the controller sets it again each frame it stands on the ground,
    // so it holds where it matters, in the air at a ladder.
    EXPECT_FALSE(pc->canclimb);
    // The holster is refused mid-reload.
    press("Inventory");
    EXPECT_FALSE(inventory->inventoryOn);
    // 63 frames, just past the one-second reload clip.
    seconds(1.05f);
    EXPECT_FALSE(pistol->isreloading);
    EXPECT_TRUE(inventory->canswitch);
    EXPECT_TRUE(pc->canclimb);
    EXPECT_EQ(pistol->currentammo, c.afterLoaded);
    EXPECT_EQ(pistol->ammo, c.afterReserve);
    EXPECT_EQ(inventory->WeaponsAmmo[0], c.afterReserve);
  }
}

TEST_F(FirearmTest, AFullMagazineIsNotReloaded) {
  draw(0);
  hold("Reload", true);
  // Three frames with the button down give a reload ample chance to start.
  frames(3);
  hold("Reload", false);
  EXPECT_FALSE(pistol->isreloading);
}

TEST_F(FirearmTest, TheLastRoundReloadsAndADryGunOnlyClicks) {
  draw(0);
  pistol->currentammo = 1;
  pistol->ammo = 0;
  // Six frames fall within one 0.2 s fire clip, so the single round goes off and nothing more.
  fireFor(pistol, 0.1f);
  EXPECT_EQ(pistol->currentammo, 0);
  // Waits out the fire clip, after which an empty gun with rounds in reserve would begin to
  // reload.
  seconds(0.3f);
  EXPECT_FALSE(pistol->canreload);
  EXPECT_FALSE(pistol->isreloading);
  AudioSource* sounds = pistol->myAudioSource.get();
  EXPECT_EQ(fireFor(pistol, 0.5f), 0);
  // Stops the test when no clip is set, because the next line reads the clip's name.
  ASSERT_TRUE(sounds->clip);
  EXPECT_EQ(sounds->clip->name, "click");
  // A refill brings reloading back (a dry gun could otherwise never reload again).
  pistol->pickAmmo(30);
  EXPECT_EQ(inventory->WeaponsAmmo[0], 30);
  // No button is down here: the empty magazine and the new reserve are enough to start the reload.
  // Of the 30 rounds, 20 are loaded and 10 stay in reserve.
  EXPECT_TRUE(until([&] { return pistol->isreloading; }, 0.5f));
  seconds(1.1f);
  EXPECT_EQ(pistol->currentammo, 20);
  EXPECT_EQ(pistol->ammo, 10);
  // With reserve left, the last round starts the reload by itself.
  pistol->currentammo = 1;
  fireFor(pistol, 0.05f);
  EXPECT_TRUE(until([&] { return pistol->isreloading; }, 0.5f));
}

TEST_F(FirearmTest, NoShotsWhilePausedOrRunning) {
  draw(0);
  Time::setTimeScale(0.05f);
  // seconds() counts frames, so the button is down for 30 of them however slowly game time runs.
  EXPECT_EQ(fireFor(pistol, 0.5f), 0);
  Time::setTimeScale(1);
  axis("Vertical", 1);
  hold("Fire2", true);
  seconds(0.5f);
  // Without this the zero below would prove nothing, as the character might not have been running.
  ASSERT_TRUE(pc->running);
  EXPECT_EQ(fireFor(pistol, 0.5f), 0);
  hold("Fire2", false);
  axis("Vertical", 0);
}

TEST_F(FirearmTest, HiddenMidReloadRestartsTheWholeReload) {
  draw(0);
  pistol->myanimation->state("reload")->length = 2;  // the refill comes a second in
  pistol->currentammo = 3;
  hold("Reload", true);
  frames(1);
  hold("Reload", false);
  seconds(0.2f);
  // NextWeapons is not held back by the reload; the pistol goes before its refill.
  inventory->NextWeapons();
  seconds(0.6f);
  EXPECT_EQ(pistol->currentammo, 3);
  EXPECT_TRUE(pistol->isreloading) << "left as it was when hidden";
  EXPECT_TRUE(inventory->canswitch) << "the holster is not held back by a reload that stopped";
  press("Inventory");
  EXPECT_TRUE(inventory->inventoryOn);
  press("Inventory");
  // The pistol was left for slot 1, so five steps lead through 2, 3, 4 and 5 back to 0.
  for (int i = 0; i < 5; ++i) {
    inventory->NextWeapons();
    seconds(0.55f);
  }
  ASSERT_EQ(inventory->currentweapon, 0);
  EXPECT_TRUE(pistol->isreloading);
  seconds(0.9f);
  EXPECT_EQ(pistol->currentammo, 3) << "a fresh reload: half of it has not passed yet";
  seconds(1.2f);
  EXPECT_EQ(pistol->currentammo, 20);
  EXPECT_FALSE(pistol->isreloading);
}

TEST_F(FirearmTest, GrenadesAtMostOneASecondAndNeverDuringAClip) {
  draw(0);
  GameObject* thrower = &pistol->grenadethrower->gameObject();
  // Held down throughout, so the count shows how often a throw may start: the scene's two grenades
  // go to 1 at once and to 0 after a second.
  hold("ThrowGrenade", true);
  frames(1);
  EXPECT_TRUE(thrower->activeSelf());
  EXPECT_EQ(inventory->grenade, 1);
  EXPECT_TRUE(pistol->retract);
  seconds(0.9f);
  EXPECT_EQ(inventory->grenade, 1) << "within a second of the last";
  seconds(0.3f);
  EXPECT_EQ(inventory->grenade, 0);
  // With none left, the held button must not take the count below zero.
  seconds(1.2f);
  EXPECT_EQ(inventory->grenade, 0);
  hold("ThrowGrenade", false);
  seconds(0.6f);
  EXPECT_FALSE(thrower->activeSelf());
  EXPECT_FALSE(pistol->retract);
  // While the fire clip plays no throw starts.
  inventory->grenade = 1;
  hold("Fire1", true);
  // Starts the 0.2 s fire clip, which is still playing when the throw is asked for a frame later.
  frames(1);
  hold("ThrowGrenade", true);
  frames(1);
  EXPECT_EQ(inventory->grenade, 1);
  hold("Fire1", false);
  hold("ThrowGrenade", false);
}

TEST_F(FirearmTest, MeleeBringsTheBatonAndStrikes) {
  // Added to the scene SetUp has already built. The post's near face is 1.25 m ahead at about
  // camera height, within the baton's reach.
  buildScene("- {name: Post, position: [0, 1.75, 1.5], components: [{type: BoxCollider, size: [0.5, 0.5, 0.5]}, {type: RangeTarget, startUp: true}]}\n");
  draw(0);
  hold("Melee", true);
  frames(1);
  hold("Melee", false);
  EXPECT_TRUE(pistol->meleeweapon->gameObject().activeSelf());
  // 27 frames cover the whole 0.4 s swing, including its strike event at 0.2 s.
  seconds(0.45f);
  EXPECT_FALSE(pistol->meleeweapon->gameObject().activeSelf());
  EXPECT_FALSE(pistol->retract);
  EXPECT_EQ(find("Post")->getComponent<game::RangeTarget>()->knockdowns, 1);
}

}  // namespace
