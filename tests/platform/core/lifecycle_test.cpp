/*
 * Tests the order and timing of what the engine does to objects and components: callbacks,
 * deferred destruction, scene loads, lookups and copying. Many tests put Probe components on
 * objects; a Probe writes its callbacks as label.callback lines into one shared journal and counts
 * updates and received messages, and the tests step frames and compare. Some effects come at once
 * and others wait for a frame, so where a frames call stands is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/instance_patterns.h"
#include "probe.h"
#include "tests/support/engine_test.h"

using namespace platform;
using precinct_test::journal;
using precinct_test::Probe;

namespace {

struct Keeper : Behaviour {
  // Static, so the next scene's Keeper finds the one from the scene before; as a Ref it compares
  // equal to null once that object is gone.
  static inline Ref<Keeper> instance;
  void awake() override { instances::keepFirst(instance, *this); }
};

class Lifecycle : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The journal is shared by the tests that use Probe, so lines from an earlier one would spoil
    // the comparisons.
    journal().clear();
  }
  Probe* probe(GameObject* o, std::string label) {
    auto* p = o->addComponent<Probe>();
    p->label = std::move(label);
    return p;
  }
};

TEST_F(Lifecycle, ObjectLoadedHiddenAwakesWhenFirstShown) {
  registerType<Probe>();
  auto built = scene_file::buildFromString(R"(
objects:
  - name: Hidden
    active: false
    components: [{type: Probe, label: hidden}]
)");
  frames(2);
  EXPECT_TRUE(journal().empty());
  built[0]->setActive(true);
  // Showing the object runs awake and onEnable at once, inside setActive; start waits for the next
  // frame and comes just before the first update.
  EXPECT_EQ(journal(), (std::vector<std::string>{"hidden.awake", "hidden.onEnable"}));
  frames(1);
  EXPECT_EQ(journal().at(2), "hidden.start");
  EXPECT_EQ(journal().at(3), "hidden.update");
}

TEST_F(Lifecycle, StartRunsOnceBeforeFirstUpdateAndOnlyWhileEnabled) {
  GameObject* o = GameObject::create("o");
  Probe* p = probe(o, "p");
  p->setEnabled(false);
  journal().clear();
  frames(3);
  EXPECT_TRUE(journal().empty()) << "a disabled component neither starts nor updates";
  p->setEnabled(true);
  frames(2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.onEnable", "p.start", "p.update", "p.update"}));
  p->setEnabled(false);
  p->setEnabled(true);
  frames(1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "p.start"), 1);
}

TEST_F(Lifecycle, ParentShowHideReachesChildrenAndStopsTheirRoutinesButNotScheduledCalls) {
  registerType<Probe>();
  GameObject* parent = GameObject::create("parent");
  GameObject* child = GameObject::create("child", &parent->transform());
  Probe* p = probe(child, "c");
  int routineSteps = 0;
  // The lambda takes the counter as an argument and captures nothing: parameters are kept in the
  // coroutine, while captures live in the lambda object, which is gone after this statement
  // although the routine goes on.
  p->startRoutine([](int* steps) -> Routine {
    for (;;) {
      ++*steps;
      co_await nextFrame();
    }
  }(&routineSteps));
  // First call after 0.1 s, then one every 0.1 s, so about five fall into the 30 frames (0.5 s)
  // spent hidden below.
  p->invokeRepeating("Ping", 0.1f, 0.1f);
  frames(3);
  int stepsBefore = routineSteps;
  journal().clear();
  parent->setActive(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c.onDisable"}));
  EXPECT_FALSE(child->activeInHierarchy());
  // Hiding the parent leaves the child's own flag alone, so showing the parent is enough to bring
  // the child back.
  EXPECT_TRUE(child->activeSelf());
  int pingsBefore = p->received;
  frames(30);
  EXPECT_EQ(routineSteps, stepsBefore) << "hiding stops hosted routines";
  EXPECT_GT(p->received, pingsBefore) << "scheduled calls go on while hidden";
  parent->setActive(true);
  EXPECT_EQ(journal().back(), "c.onEnable");
  frames(3);
  EXPECT_EQ(routineSteps, stepsBefore) << "a stopped routine does not come back";
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoFalse) {
  GameObject* o = GameObject::create("o");
  Probe* p = probe(o, "p");
  Ref<GameObject> ref(o);
  Ref<Probe> pref(p);
  frames(1);
  destroy(o);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_EQ(GameObject::find("o"), o);
  frames(1);
  // The component's Ref goes false along with its object's. Comparing a dead Ref is allowed;
  // reaching through it throws.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pref);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_THROW(pref->label, MissingReference);
  EXPECT_EQ(journal().back(), "p.onDestroy");
  EXPECT_EQ(GameObject::find("o"), nullptr);
}

// Destroying objects anywhere (the front, the middle, the back) leaves the rest in scene
// order: the frame calls them, finds return them and the hierarchy lists them as before, and
// the survivors' routines run on.
TEST_F(Lifecycle, DestroyingFromTheMiddleAndBothEndsKeepsSceneOrder) {
  std::vector<GameObject*> roots, kids;
  std::map<std::string, int> steps;
  auto counting = [&](GameObject* o, std::string label) {
    // The routine keeps the address of its map entry. std::map does not move entries when more
    // labels are added, so the address stays valid.
    probe(o, label)->startRoutine([](int* n) -> Routine {
      for (;;) {
        ++*n;
        co_await nextFrame();
      }
    }(&steps[label]));
  };
  for (int i = 0; i < 10; ++i) {
    roots.push_back(GameObject::create("r" + std::to_string(i)));
    roots.back()->setTag(i % 2 ? "Odd" : "Even");
    counting(roots.back(), "r" + std::to_string(i));
  }
  GameObject* parent = GameObject::create("Parent");
  for (int i = 0; i < 40; ++i) {  // enough going from the front for the list to give its front back
    kids.push_back(GameObject::create("c" + std::to_string(i), &parent->transform()));
    counting(kids.back(), "c" + std::to_string(i));
  }
  frames(1);
  // The front, two neighbours in the middle and the back of the roots go, so r1, r2, r3, r6, r7
  // and r8 stay. Of the children 0 to 24, 30 and 39 go, which leaves 13.
  for (int i : {0, 4, 5, 9}) destroy(roots[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 25; ++i) destroy(kids[static_cast<std::size_t>(i)]);
  destroy(kids[30]);
  destroy(kids[39]);
  frames(1);
  // Added after the gaps were made: a new component must go to the end and not into a gap.
  probe(GameObject::create("late"), "late");
  // Counts are taken after the destroying frame, so a label whose count is higher one frame later
  // belongs to a routine still running.
  std::map<std::string, int> before = steps;
  journal().clear();
  frames(1);

  std::vector<std::string> expected = {"r1", "r2", "r3", "r6", "r7", "r8"};
  for (int i = 25; i < 39; ++i)
    if (i != 30) expected.push_back("c" + std::to_string(i));
  expected.push_back("late");
  std::vector<std::string> updated, found, routinesRan;
  for (const std::string& line : journal())
    if (line.ends_with(".update")) updated.push_back(line.substr(0, line.size() - 7));
  for (Probe* p : findObjectsOfType<Probe>()) found.push_back(p->label);
  EXPECT_EQ(updated, expected) << "update dispatch order";
  EXPECT_EQ(found, expected) << "find order";
  for (auto& [label, n] : steps)
    if (n > before[label]) routinesRan.push_back(label);
  expected.pop_back();  // "late" runs no routine
  // steps is a map and gives its labels in sorted order, not scene order, so expected is sorted to
  // match.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(routinesRan, expected) << "the survivors' routines, and only theirs, ran on";

  std::vector<std::string> odd;
  for (GameObject* o : GameObject::findGameObjectsWithTag("Odd")) odd.push_back(o->name());
  EXPECT_EQ(odd, (std::vector<std::string>{"r1", "r3", "r7"}));
  EXPECT_EQ(GameObject::find("c26"), kids[26]);
  Transform& p = parent->transform();
  // c25 to c29 and c31 to c38 are 5 + 8 children, and c31 comes after the first five, hence its
  // index 5.
  ASSERT_EQ(p.childCount(), 13);
  EXPECT_EQ(p.child(0), &kids[25]->transform());
  EXPECT_EQ(p.child(12), &kids[38]->transform());
  EXPECT_EQ(kids[31]->transform().siblingIndex(), 5);
  kids[38]->transform().setAsFirstSibling();
  // The index counts places after the child is taken out: from c38 c26 c27 c28 and so on, c25 goes
  // in at place 3, before c28.
  kids[25]->transform().setSiblingIndex(3);
  std::string order;
  for (Transform* t : p.children()) order += t->gameObject().name() + " ";
  EXPECT_EQ(order, "c38 c26 c27 c25 c28 c29 c31 c32 c33 c34 c35 c36 c37 ");
}

TEST_F(Lifecycle, TimedDestroyWaitsGameTime) {
  GameObject* o = GameObject::create("o");
  Ref<GameObject> ref(o);
  Time::setTimeScale(0.5f);
  destroy(o, 1.0f);
  // Two real seconds are 120 frames; after 119 the object still has 1/120 s of game time left.
  frames(119);
  EXPECT_TRUE(ref);
  frames(1);
  EXPECT_FALSE(ref) << "1 s of game time at scale 0.5 is 2 s of real time";
}

TEST_F(Lifecycle, CallbackErrorsAreLoggedOnceAndTheFrameGoesOn) {
  struct Thrower : Behaviour {
    int calls = 0;
    void update() override {
      ++calls;
      // The error does not switch the component off, so this is thrown in all five frames while
      // the log gets the message once.
      throw std::runtime_error("bad data");
    }
  };
  GameObject* o = GameObject::create("broken");
  auto* t = o->addComponent<Thrower>();
  Probe* p = probe(GameObject::create("fine"), "fine");
  frames(5);
  EXPECT_EQ(t->calls, 5);
  EXPECT_EQ(p->updates, 5);
  EXPECT_EQ(logs.count("bad data"), 1);
  EXPECT_TRUE(logs.contains("/broken"));
}

TEST_F(Lifecycle, SecondKeepTheFirstComponentDestroysItsOwnObject) {
  SceneManager::setBuildList({{"a", "", [] { GameObject::create("keeper A")->addComponent<Keeper>(); }},
                              {"b", "", [] { GameObject::create("keeper B")->addComponent<Keeper>(); }}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  Keeper* first = Keeper::instance.get();
  ASSERT_NE(first, nullptr);
  SceneManager::loadScene(1);
  // The load waits for the next frame, and the duplicate's destruction for the end of a frame, so
  // two frames leave room for both.
  frames(2);
  EXPECT_EQ(Keeper::instance.get(), first) << "the first survives the load";
  EXPECT_NE(GameObject::find("keeper A"), nullptr);
  EXPECT_EQ(GameObject::find("keeper B"), nullptr) << "the duplicate destroyed its own object";
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(Lifecycle, SceneChangeDestroysTheOldSceneAndItsRefs) {
  SceneManager::setBuildList({{"a", "", [] { GameObject::create("old"); }}, {"b", "", [] { GameObject::create("new"); }}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  Ref<GameObject> old(GameObject::find("old"));
  GameObject* survivor = GameObject::create("survivor");
  Probe* sp = probe(survivor, "s");
  // Without this the object would go with scene a, in which it was created.
  dontDestroyOnLoad(survivor);
  SceneManager::loadScene(1);
  EXPECT_TRUE(old) << "a load waits for the next frame";
  frames(1);
  EXPECT_FALSE(old);
  EXPECT_NE(GameObject::find("new"), nullptr);
  int before = sp->updates;
  frames(2);
  EXPECT_EQ(sp->updates, before + 2) << "survivors keep running";
}

TEST_F(Lifecycle, AsyncLoadReportsProgressAndCompletesAFrameAfterItIsBuilt) {
  SceneManager::setBuildList({{"a", "", [] {}}, {"b", "", [] { GameObject::create("b-object"); }}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  auto op = SceneManager::loadSceneAsync(1);
  std::vector<float> progress;
  // The bound of 5 makes a load that does not complete fail the checks instead of hanging the
  // test.
  for (int i = 0; i < 5 && !op->isDone; ++i) {
    frames(1);
    progress.push_back(op->progress);
  }
  // A scene made in code is built whole: one frame reports it built, the next one activates it.
  EXPECT_EQ(progress, (std::vector<float>{0.9f, 1.0f}));
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);

  auto held = SceneManager::loadSceneAsync(0);
  // Has to be set before the scene activates: the load then stays at 0.9 through the ten frames,
  // and once the flag is set back the next frame finishes it.
  held->allowSceneActivation = false;
  frames(10);
  EXPECT_FLOAT_EQ(held->progress, 0.9f);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
  held->allowSceneActivation = true;
  frames(1);
  EXPECT_TRUE(held->isDone);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
}

TEST_F(Lifecycle, LoadingASceneNotInTheBuildStaysAndRecordsTheRequest) {
  // Entry 1 is listed but has no function to build it, and index 9 is past the end of the list.
  // Neither replaces scene a, and requestedIndex holds the last one asked for.
  SceneManager::setBuildList({{"a", "", [] { GameObject::create("a-object"); }}, {"gameplay", "", nullptr}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  SceneManager::loadScene(1);
  SceneManager::loadScene(9);
  frames(2);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  EXPECT_EQ(SceneManager::requestedIndex(), 9);
  EXPECT_TRUE(logs.contains("not in the build"));
  EXPECT_NE(GameObject::find("a-object"), nullptr);
}

TEST_F(Lifecycle, FindByNameTagTypeAndComponentLookups) {
  GameObject* root = GameObject::create("Root");
  GameObject* a = GameObject::create("A", &root->transform());
  GameObject* b = GameObject::create("B", &a->transform());
  b->setTag("Player");
  Probe* pb = probe(b, "b");
  GameObject* hidden = GameObject::create("Hidden", &root->transform());
  Probe* ph = probe(hidden, "h");
  hidden->setActive(false);

  EXPECT_EQ(GameObject::find("B"), b);
  // The leading slash makes this a path from a root object; transform().find below takes a path
  // relative to its own transform.
  EXPECT_EQ(GameObject::find("/Root/A/B"), b);
  EXPECT_EQ(GameObject::find("Hidden"), nullptr) << "find skips hidden objects";
  EXPECT_EQ(GameObject::findWithTag("Player"), b);
  EXPECT_EQ(findObjectOfType<Probe>(), pb);
  EXPECT_EQ(findObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(root->getComponentInChildren<Probe>(), pb);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(false).size(), 1u);
  // The search upwards starts at the object itself, so it gives B's own Transform and not A's.
  EXPECT_EQ(b->getComponentInParent<Transform>(), &b->transform());
  EXPECT_EQ(root->transform().find("A/B"), &b->transform());
  EXPECT_EQ(root->transform().child(1), &hidden->transform());
  EXPECT_EQ(ph->gameObject().path(), "/Root/Hidden");
}

TEST_F(Lifecycle, InstantiateCopiesAnObjectAndRemapsInnerReferences) {
  struct Linker : Behaviour {
    Ref<GameObject> target;
    Ref<GameObject> outside;
    static void describe(Describe<Linker>& d) { d.field("target", &Linker::target).field("outside", &Linker::outside); }
  };
  GameObject* world = GameObject::create("World");
  GameObject* src = GameObject::create("Car");
  GameObject* wheel = GameObject::create("Wheel", &src->transform());
  auto* l = src->addComponent<Linker>();
  l->target = wheel;
  l->outside = world;
  // The whole subtree is copied. Wheel lies inside Car, so target moves to the copied wheel; World
  // does not, so outside keeps naming the original.
  GameObject* copy = instantiate(*src, vec3{5, 0, 0}, quat{1, 0, 0, 0});
  auto* cl = copy->getComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->target.get(), &copy->transform().child(0)->gameObject()) << "the copy's link points into the copy";
  EXPECT_EQ(cl->outside.get(), world) << "references outside the copy stay";
  EXPECT_FLOAT_EQ(copy->transform().position().x, 5);
}

}  // namespace

TEST_F(Lifecycle, AFindThatMissedSeesWhatAppearsAfterwards) {
  // A miss is remembered until something could be found; every way a component becomes
  // findable must end it (a stale miss would hide a manager for good).
  GameObject* root = GameObject::create("Root");
  struct Way {
    const char* name;
    std::function<Probe*()> appear;
    bool hiddenToo;  // found by the search that includes hidden objects only
  };
  const std::vector<Way> ways = {
      {"added to a shown object", [&] { return probe(GameObject::create("A", &root->transform()), "a"); }, false},
      {"its object shown",
       [&] {
         GameObject* o = GameObject::create("B", &root->transform());
         o->setActive(false);
         Probe* p = probe(o, "b");
         // A fresh miss while the Probe is still hidden, so the show in the next line is what has
         // to end it.
         EXPECT_EQ(findObjectOfType<Probe>(), nullptr);
         o->setActive(true);
         return p;
       },
       false},
      {"its parent shown",
       [&] {
         GameObject* parent = GameObject::create("C", &root->transform());
         parent->setActive(false);
         Probe* p = probe(GameObject::create("Child", &parent->transform()), "c");
         EXPECT_EQ(findObjectOfType<Probe>(), nullptr);
         parent->setActive(true);
         return p;
       },
       false},
      {"added to a hidden object", [&] {
         GameObject* o = GameObject::create("D", &root->transform());
         o->setActive(false);
         return probe(o, "d");
       },
       true},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // Both kinds of search must miss first, so that there is a remembered miss for the way under
    // test to end.
    EXPECT_EQ(findObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(findObjectOfType<Probe>(true), nullptr);
    Probe* p = w.appear();
    EXPECT_EQ(findObjectOfType<Probe>(true), p);
    EXPECT_EQ(findObjectOfType<Probe>(), w.hiddenToo ? nullptr : p);
    // Leaves no Probe behind, as the next way starts from two misses; the destruction needs the
    // frame to take hold.
    destroy(&p->gameObject());
    frames(1);
  }
}
