// How long-lived components find each other, with small stand-ins for the game's managers.
#include <gtest/gtest.h>

#include "../../support/engine_test.h"
#include "game/state/singleton.h"
#include "platform/core/instance_patterns.h"

using namespace platform;

namespace {

// Found on first access (the level controller's way).
struct Controller : Behaviour {
  // Shared by the whole program rather than by one test, so it outlives every scene. The Ref
  // itself notices when its target has been destroyed, and that is what makes the next Instance()
  // call search again.
  static inline Ref<Controller> instance;
  static Controller* Instance() { return instances::findOnFirstAccess(instance); }
};
// Found and kept across scenes; the first one loaded keeps its place (the sound manager's way).
struct Keeper : Behaviour {
  static inline Ref<Keeper> _instance;
  static Keeper* Instance() { return instances::findAndKeep(_instance); }
  // Each copy that loads runs this. The first takes the empty place; a later one finds the place
  // held and destroys its own game object instead of replacing the holder.
  void awake() override { instances::keepFirst(_instance, *this); }
};
// Found and kept, with no registration of its own.
struct Found : Behaviour {
  static inline Ref<Found> _instance;
  // With no awake of its own, nothing is registered or kept until somebody calls this. A scene
  // change before the first call would take the object with it.
  static Found* Instance() { return instances::findAndKeep(_instance); }
};
// Registered while shown (the bomb objective's way).
struct Shown : Behaviour {
  static inline Ref<Shown> instance;
  void onEnable() override { instances::registerSelf(instance, *this); }
  // Clears only when the registration still points at this object. An unconditional clear would
  // let an older object that hides wipe out the newer one registered since.
  void onDisable() override { instances::clearIfSelf(instance, *this); }
};
// Registered when loaded, never cleared (the camera manager's way).
struct Loaded : Behaviour {
  static inline Ref<Loaded> singelton;
  // Nothing here undoes the registration: hiding leaves it set, and it only reads as empty once
  // the object itself is destroyed.
  void awake() override { instances::registerSelf(singelton, *this); }
};
// The typed-text component's base.
struct Typed : game::Singleton<Typed> {};

class InstancePatterns : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerType<Controller>("Controller");
    registerType<Keeper>("Keeper");
    registerType<Shown>("Shown");
    registerType<Loaded>("Loaded");
  }
  template <class T>
  static T* put(const char* name, bool active = true) {
    // The active flag is set before the component is added. With active false the component
    // therefore never sees onEnable; added first, it would have registered itself on an object
    // that was still showing.
    GameObject* o = GameObject::create(name);
    o->setActive(active);
    return o->addComponent<T>();
  }
  // The scene change is requested here and takes effect as frames run, so callers may look at the
  // new scene as soon as this returns.
  void load(int index) {
    SceneManager::loadScene(index);
    frames(2);
  }
};

TEST_F(InstancePatterns, FindOnFirstAccessFindsTheNewSceneAfterTheOldOneIsDestroyed) {
  // Later loads go by position in this list: 0 is a, 1 is b, 2 is the empty scene. Each lambda
  // builds its scene's content anew on every load.
  SceneManager::setBuildList({{"a", "", [] { put<Controller>("controller A"); }},
                              {"b", "", [] { put<Controller>("controller B"); }},
                              {"empty", "", [] {}}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  Controller* a = Controller::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Controller::Instance(), a) << "cached";
  EXPECT_EQ(a->gameObject().name(), "controller A");
  // Scene a goes and takes the cached controller with it. The cache must then count as empty, or
  // Instance() would hand out a dead object.
  load(1);
  Controller* b = Controller::Instance();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->gameObject().name(), "controller B");
  load(2);
  EXPECT_EQ(Controller::Instance(), nullptr) << "a scene without one gives none";
}

TEST_F(InstancePatterns, TheFirstKeeperStaysAndALaterDuplicateDestroysItsOwnObject) {
  SceneManager::setBuildList({{"a", "", [] { put<Keeper>("keeper A"); }},
                              {"b", "", [] {
                                 // Keeper A is still alive when this one wakes, so B removes
                                 // itself. The scenery made after it shows that only B's own
                                 // object goes and the rest of the scene stays.
                                 put<Keeper>("keeper B");
                                 GameObject::create("b scenery");
                               }}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  Keeper* first = Keeper::Instance();
  ASSERT_NE(first, nullptr);
  load(1);
  EXPECT_EQ(Keeper::Instance(), first);
  EXPECT_NE(GameObject::find("keeper A"), nullptr);
  EXPECT_EQ(GameObject::find("keeper B"), nullptr) << "the duplicate removed itself";
  EXPECT_NE(GameObject::find("b scenery"), nullptr);
  // Builds a second object called keeper A, which a search by name could not tell from the kept
  // one. Hence the checks on the pointer and on the count of one.
  load(0);
  EXPECT_EQ(Keeper::Instance(), first) << "going back does not replace it either";
  EXPECT_EQ(findObjectsOfType<Keeper>().size(), 1u);
}

TEST_F(InstancePatterns, FindAndKeepMarksTheFoundObjectToSurvive) {
  SceneManager::setBuildList({{"a", "", [] { put<Found>("found"); }}, {"b", "", [] {}}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  // This call does the keeping as well as the finding, so it has to come before the load.
  Found* f = Found::Instance();
  ASSERT_NE(f, nullptr);
  load(1);
  EXPECT_EQ(Found::Instance(), f);
  EXPECT_NE(GameObject::find("found"), nullptr);
}

TEST_F(InstancePatterns, RegisterWhenShownIsNoneWhileHidden) {
  SceneManager::setBuildList({{"a", "", [] { put<Shown>("bomb", false); }}, {"b", "", [] {}}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  EXPECT_FALSE(Shown::instance) << "never shown";
  // The argument true includes components on inactive objects; the bomb has been hidden since it
  // was made.
  auto hidden = findObjectsOfType<Shown>(true);
  ASSERT_EQ(hidden.size(), 1u);
  GameObject* bomb = &hidden[0]->gameObject();
  bomb->setActive(true);
  EXPECT_EQ(Shown::instance.get(), bomb->getComponent<Shown>());
  bomb->setActive(false);
  EXPECT_FALSE(Shown::instance);
  // Shown again so that the registration is set when the scene goes. Otherwise the last check
  // would pass merely because the bomb was already hidden.
  bomb->setActive(true);
  load(1);
  EXPECT_FALSE(Shown::instance) << "its object went with the scene";
}

TEST_F(InstancePatterns, HidingAnotherObjectDoesNotClearTheRegistration) {
  Shown* one = put<Shown>("one");
  Shown* two = put<Shown>("two");
  // Both objects were active when the component was added, so each registered at once, and the
  // later registration replaced the earlier.
  EXPECT_EQ(Shown::instance.get(), two);
  // Runs the onDisable of the first object while the registration names the second, which is the
  // case clearIfSelf has to leave alone.
  one->gameObject().setActive(false);
  EXPECT_EQ(Shown::instance.get(), two);
}

TEST_F(InstancePatterns, RegisterWhenLoadedPointsAtNothingAfterASceneChange) {
  SceneManager::setBuildList({{"a", "", [] { put<Loaded>("camera manager"); }}, {"b", "", [] {}}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  ASSERT_TRUE(Loaded::singelton);
  Loaded::singelton->gameObject().setActive(false);
  EXPECT_TRUE(Loaded::singelton) << "hiding does not clear it";
  load(1);
  EXPECT_FALSE(Loaded::singelton);
  // Using the emptied reference raises an exception instead of reading a destroyed object, so a
  // caller that skips the test for empty gets a defined error.
  EXPECT_THROW((void)Loaded::singelton->gameObject(), MissingReference);
}

TEST_F(InstancePatterns, SingletonFindsTheLiveComponentOfItsType) {
  EXPECT_EQ(Typed::Instance(), nullptr);
  // Two live components of the type: Instance() must settle on one, the first made, and keep
  // returning it while it lives.
  Typed* first = put<Typed>("writer 1");
  Typed* second = put<Typed>("writer 2");
  EXPECT_EQ(Typed::Instance(), first);
  destroy(&first->gameObject());
  // Destruction is given a frame to finish. After it the cached first writer no longer counts, and
  // the search comes upon the second.
  frames(1);
  EXPECT_EQ(Typed::Instance(), second) << "a destroyed cache counts as absent";
}

}  // namespace
