/*
 * Builds the world the shooter tests run in: the physics engine first, then the shooter package's
 * registration, then the shipped content. makePlayer assembles a player in code and leaves
 * pointers to its parts in the fixture, so input(), feetY() and press() work only after it has
 * run, and act on the latest player built. target adds a DamageCounter to a box so that a test can
 * read back what hit it.
 */
#include "tests/platform/packages/shooter/shooter_fixture.h"

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/packages/shooter/lean_collider.h"
#include "platform/packages/shooter/module.h"

using namespace platform;

namespace precinct_test {

void ShooterTest::SetUp() {
  PhysicsTest::SetUp();
  shooter::registerModule();
  Assets::load(PRECINCT_CONTENT_DIR);
}

void ShooterTest::TearDown() {
  PhysicsTest::TearDown();
  Assets::clear();
}

ShooterPlayer* ShooterTest::makePlayer(vec3 feet) {
  GameObject* go = GameObject::create("Player");
  go->setTag("Player");
  go->transform().setPosition(feet);
  auto* mover = go->addComponent<CharacterMover>();
  mover->setRadius(0.35f);
  go->addComponent<AudioSource>()->playOnAwake = false;
  GameObject* view = GameObject::create("View", &go->transform());
  camera = view->addComponent<Camera>();
  camera->fieldOfView = 65;
  GameObject* lean = GameObject::create("Lean", &go->transform());
  lean->addComponent<SphereCollider>()->radius = 0.2f;
  lean->addComponent<LeanCollider>();
  lean->addComponent<Rigidbody>()->setKinematic(true);
  player = go->addComponent<ShooterPlayer>();
  walker = go->addComponent<PlayerWalker>();
  // No frame runs inside this method, so these references are set before the first update after
  // it.
  walker->camera = camera;
  walker->leanCollider = &lean->transform();
  weapons = go->addComponent<WeaponSet>();
  weapons->audioSource = go->getComponent<AudioSource>();
  return player;
}

GameObject* ShooterTest::target(const char* name, vec3 centre, vec3 size, int layer) {
  GameObject* go = box(name, centre, size, layer);
  go->addComponent<DamageCounter>();
  return go;
}

}  // namespace precinct_test
