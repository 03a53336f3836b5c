/*
 * Builds the scene the fight tests share: a floor, the player, and gunmen or plain bodies on layer
 * 13. SetUp makes the counting level the current one, so game code that reports through the level
 * link ends up in its fields. The player has to be placed before a gunman is built, because the
 * gunman's brain is pointed at it.
 */
#include "tests/game/npc/fight_fixture.h"

#include "game/npc/module.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/shooter/weapon_set.h"

using namespace platform;

namespace fight_test {

void CountingLevel::OnLevelCheck(bool isFPSDeath) {
  levelChecks.push_back(isFPSDeath);
  // Unscaled, so slow motion does not stretch the recorded times. Entry i belongs to entry i of
  // levelChecks.
  levelCheckRealTimes.push_back(Time::unscaledTime());
}

WeaponSet* CountingLevel::playerWeapons() const { return player ? player->weapons() : nullptr; }

void FightTest::SetUp() {
  ShooterTest::SetUp();
  npc::registerModule();
  game::npc::registerModule();
  ground();
  game::LevelLink::setCurrent(&level);
}

void FightTest::TearDown() {
  // The link points at a member of this fixture, so it must be cleared before the fixture goes.
  game::LevelLink::clear(&level);
  // Time settings are global; slow motion left by one test would slow the next.
  Time::setTimeScale(1);
  Time::setFixedDeltaTime(0.02f);
  ShooterTest::TearDown();
}

void FightTest::placePlayer(vec3 feet) {
  // Starts 0.3 m above the floor and is left to settle onto it.
  makePlayer(feet + vec3{0, 0.3f, 0});
  level.player = player;
  level.playerMain = &player->gameObject();
  settle();
}

game::NPCAttack* FightTest::gunman(vec3 at) {
  GameObject* go = GameObject::create("Gunman");
  // Inactive while it is put together, so its components wake with their fields already set.
  go->setActive(false);
  go->setLayer(13);
  go->transform().setPosition(at);
  auto* body = go->addComponent<BoxCollider>();
  body->size = {0.6f, 1.8f, 0.4f};
  // Half the height of 1.8, which puts the feet at the object's origin.
  body->center = {0, 0.9f, 0};
  go->addComponent<AudioSource>()->playOnAwake = false;
  auto* brain = go->addComponent<NPCBrain>();
  brain->playerObj = &player->gameObject();
  brain->target = &player->transform();
  brain->lastSeenTargetPos = player->transform().position();
  brain->setEnabled(false);
  auto* attack = go->addComponent<game::NPCAttack>();
  attack->burstShots = 3;
  go->setActive(true);
  return attack;
}

game::CharacterDamage* FightTest::character(const char* name, vec3 at, int parts, float hitPoints) {
  GameObject* go = GameObject::create(name);
  go->setActive(false);
  go->setLayer(13);
  go->transform().setPosition(at);
  for (int i = 0; i < parts; ++i) {
    GameObject* part = GameObject::create(i == 0 ? "Chest" : "Part " + std::to_string(i), &go->transform());
    part->setLayer(13);
    // Parts rise in half-metre steps from 0.5, so 0.4 m boxes leave gaps of 0.1 and do not
    // overlap.
    part->transform().setLocalPosition({0, 0.5f + 0.5f * i, 0});
    part->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    part->addComponent<Rigidbody>();
  }
  // With no parts the root carries the collider itself, or nothing could hit the character.
  if (parts == 0) go->addComponent<BoxCollider>()->size = {0.6f, 1.8f, 0.4f};
  auto* damage = go->addComponent<game::CharacterDamage>();
  damage->hitPoints = hitPoints;
  go->setActive(true);
  return damage;
}

}  // namespace fight_test
