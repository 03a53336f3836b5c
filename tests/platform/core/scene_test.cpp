/*
 * Checks that YAML scene text becomes the right object tree, or else a diagnostic that names the
 * place and the problem. The fixtures register component types and fill the global asset table,
 * then the cases feed text straight to the builder, through SceneManager, or through a content
 * folder with includes. Results are read back as live objects, as the text of the first
 * diagnostic, or as a printed description of the whole scene, which lets an asynchronous load be
 * compared with an immediate one. Asynchronous loads advance only as the cases run frames.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/core/assets.h"
#include "probe.h"
#include "tests/support/engine_test.h"

using namespace platform;
using precinct_test::Probe;

namespace {

// A temporary folder of this test case's own: CTest runs the cases side by side.
std::string caseFolder(const std::string& name) {
  // The process id keeps parallel processes apart and the test name keeps cases within one process
  // apart. This only forms the path; callers create the folder before writing into it.
  return testing::TempDir() + "/" + name + "-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}


// Holds one field for each kind of value the cases load: references to an object, a component and
// a transform, a list of numbers, two kinds of asset, a list of references and a plain float. The
// default speed of 1 differs from every speed the cases set, so a value that was not applied shows
// up.
struct Wiring : Behaviour {
  Ref<GameObject> dialog;
  Ref<Probe> probe;
  Ref<Transform> spot;
  std::vector<int> prices;
  Asset<AudioClip> click;
  Asset<Template> spawn;
  std::vector<Ref<GameObject>> probes;
  float speed = 1;
  // The order here is visible in output: the unknown-field diagnostic lists the fields as
  // described, with probes after speed, although the members are declared the other way round.
  // Reordering or adding a field changes the message expected in
  // BrokenFilesSayWhereAndWhatWasExpected.
  static void describe(Describe<Wiring>& d) {
    d.field("dialog", &Wiring::dialog)
        .field("probe", &Wiring::probe)
        .field("spot", &Wiring::spot)
        .field("prices", &Wiring::prices)
        .field("click", &Wiring::click)
        .field("spawn", &Wiring::spawn)
        .field("speed", &Wiring::speed)
        .field("probes", &Wiring::probes);
  }
};

// Base fixture for the scene cases. It supplies the component types, one clip and one template
// that the YAML texts refer to by name, and turns a failed build into a string to compare.
class SceneFiles : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Scene text names components by type, so both must be registered before any text that
    // mentions them is built.
    registerType<Probe>();
    registerType<Wiring>();
    // Assets is global and outlives a single case, so it is emptied before this case's own clip
    // and template go in.
    Assets::clear();
    Assets::addClip({"click", 0.1f});
    // The dialog reference points at the template's own child by id. Each copy built from the
    // template must therefore resolve it to its own Head, which the override and instantiate case
    // relies on.
    Assets::addTemplate("gangster", "templates/gangster.yaml", YAML::Load(R"(
name: Gangster
tag: Enemy
components: [{type: Probe, label: gangster}, {type: Wiring, dialog: "@head", speed: 2}]
children:
  - {name: Head, id: head}
)"));
  }
  // Builds the text under the name level.yaml, so expected messages can begin with that name and a
  // position. Only the first diagnostic is returned, which means a text with several problems is
  // judged by the one reported first.
  std::string firstError(const std::string& yaml) {
    try {
      scene_file::buildFromString(yaml, "level.yaml");
    } catch (const scene_file::SceneFileError& e) {
      return e.diagnostics().front().text();
    }
    // A marker rather than an empty string: every string contains the empty string, whereas this
    // one cannot match an expected message by accident.
    return "(no error)";
  }
};

// Covers the reference spellings side by side: "@id", an absolute path, and a path followed by a
// colon and a component type. The id form must also reach an inactive object, since Dialog is
// switched off.
TEST_F(SceneFiles, ReferencesByIdPathAndComponentAssetsAndLists) {
  auto roots = scene_file::buildFromString(R"(
objects:
  - name: Canvas
    children:
      - {name: Dialog, id: dialog, active: false}
      - name: Spot
        position: [1, 2, 3]
        components: [{type: Probe, label: spot}]
  - name: Shop
    components:
      - type: Wiring
        dialog: "@dialog"
        probe: "/Canvas/Spot:Probe"
        spot: "/Canvas/Spot"
        prices: [0, 500, 1200]
        click: "clip:click"
        spawn: "template:gangster"
)");
  // Only top-level entries count as roots, in file order: Canvas is 0 and Shop is 1, while Dialog
  // and Spot are children. The assertion also guards the index used next.
  ASSERT_EQ(roots.size(), 2u);
  auto* w = roots[1]->getComponent<Wiring>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->dialog->name(), "Dialog");
  EXPECT_FALSE(w->dialog->activeSelf());
  EXPECT_EQ(w->probe->label, "spot");
  // Canvas has no position of its own, so Spot's position equals the third number written in the
  // file.
  EXPECT_FLOAT_EQ(w->spot->position().z, 3);
  EXPECT_EQ(w->prices, (std::vector<int>{0, 500, 1200}));
  EXPECT_FLOAT_EQ(w->click->length, 0.1f);
  EXPECT_EQ(w->spawn->name(), "gangster");
}

// Two things meet here: scene text laid over a template, and copies made at run time. In both, a
// reference inside the template has to end up inside the copy.
TEST_F(SceneFiles, TemplateOverridesAndInstantiateRemapsReferences) {
  auto roots = scene_file::buildFromString(R"(
objects:
  - template: gangster
    name: Boss
    position: [0, 0, 9]
    components: [{type: Wiring, speed: 5}]
)");
  GameObject* boss = roots[0];
  EXPECT_EQ(boss->name(), "Boss");
  // The scene entry does not mention a tag, so this value can only come from the template.
  EXPECT_EQ(boss->tag(), "Enemy");
  auto* w = boss->getComponent<Wiring>();
  EXPECT_FLOAT_EQ(w->speed, 5) << "override wins";
  // The scene's Wiring entry sets speed alone. It must merge with the template's Wiring rather
  // than replace it, or dialog would be lost; and the reference must name Boss's own Head, not
  // that of another copy.
  EXPECT_EQ(w->dialog.get(), &boss->transform().find("Head")->gameObject());

  // Two copies of the same template exist at once, so comparing each dialog with its own first
  // child would expose a reference shared between them.
  GameObject* a = instantiate(*Assets::templ("gangster"));
  GameObject* b = instantiate(*Assets::templ("gangster"), vec3{4, 0, 0}, quat{1, 0, 0, 0});
  EXPECT_EQ(a->getComponent<Wiring>()->dialog.get(), &a->transform().child(0)->gameObject());
  EXPECT_EQ(b->getComponent<Wiring>()->dialog.get(), &b->transform().child(0)->gameObject());
  EXPECT_FLOAT_EQ(b->transform().position().x, 4);
  // Still the template's 2, although Boss was built earlier with 5: the override stayed with Boss.
  EXPECT_FLOAT_EQ(a->getComponent<Wiring>()->speed, 2);
}

// The override sits one level down, on a child matched by its name, and on one of that child's two
// components. The merge has to go through children and components without dropping what the scene
// leaves unsaid.
TEST_F(SceneFiles, OverridingOneFieldOfATemplateChildKeepsItsOtherFieldsAndTheTemplate) {
  Assets::addTemplate("card", "templates/card.yaml", YAML::Load(R"(
name: Card
children:
  - name: Label
    components: [{type: Probe, label: Level}, {type: Wiring, speed: 3, prices: [1, 2]}]
)"));
  auto roots = scene_file::buildFromString(R"(
objects:
  - template: card
    name: Card 10
    children: [{name: Label, components: [{type: Wiring, speed: 10}]}]
  - template: card
    name: Card 11
)");
  // Card 11 is built after Card 10 from the same template. If the merge had changed the template's
  // nodes in place, w11 would read speed 10 instead of 3.
  auto* w10 = roots[0]->transform().child(0)->gameObject().getComponent<Wiring>();
  auto* w11 = roots[1]->transform().child(0)->gameObject().getComponent<Wiring>();
  EXPECT_FLOAT_EQ(w10->speed, 10);
  EXPECT_EQ(w10->prices, (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(w11->speed, 3) << "the override did not write into the template";
  EXPECT_EQ(w11->prices, (std::vector<int>{1, 2}));
}

// Each row pairs a small broken text with a fragment the first diagnostic must contain. Some
// fragments include line and column, others only the object path and reason, so the wording is
// part of what is tested.
TEST_F(SceneFiles, BrokenFilesSayWhereAndWhatWasExpected) {
  struct Case {
    const char* what;
    const char* yaml;
    const char* message;
  };
  const Case cases[] = {
      {"bad YAML", "objects:\n  - name: [unclosed\n", "level.yaml:3:1: bad YAML"},
      {"unknown component", "objects:\n  - name: A\n    components: [{type: Nope}]\n",
       "level.yaml:3:18: object /A, component Nope: unknown component type 'Nope'"},
      {"unknown field", "objects:\n  - name: A\n    components: [{type: Wiring, sped: 3}]\n",
       "level.yaml:3:33: object /A, component Wiring, field sped: unknown field 'sped' (fields: dialog, probe, spot, prices, click, spawn, speed, probes)"},
      {"wrong type", "objects:\n  - name: A\n    components: [{type: Wiring, speed: fast}]\n",
       "level.yaml:3:40: object /A, component Wiring, field speed: expected a number, found 'fast'"},
      {"wrong item type", "objects:\n  - name: A\n    components: [{type: Wiring, prices: [1, x]}]\n",
       "field prices: item 1: expected an integer, found 'x'"},
      {"dangling reference", "objects:\n  - name: A\n    components: [{type: Wiring, dialog: \"@nobody\"}]\n",
       "object /A, component Wiring, field dialog: dangling reference '@nobody'"},
      {"dangling reference in a list", "objects:\n  - name: A\n    id: a\n    components: [{type: Wiring, probes: [\"@a\", \"@b\"]}]\n",
       "object /A, component Wiring, field probes[1]: dangling reference '@b'"},
      {"reference of the wrong kind", "objects:\n  - name: A\n  - name: B\n    components: [{type: Wiring, probe: \"/A\"}]\n",
       "field probe: expected a reference to a Probe; /A has none"},
      {"missing template", "objects:\n  - template: tank\n", "level.yaml:2:15: object /(template tank), field template: no template named 'tank' in templates/"},
      {"missing asset", "objects:\n  - name: A\n    components: [{type: Wiring, click: \"clip:boom\"}]\n",
       "field click: no clip named 'boom' in assets.yaml"},
      {"asset of the wrong kind", "objects:\n  - name: A\n    components: [{type: Wiring, click: \"sprite:coin\"}]\n",
       "field click: expected an asset \"clip:NAME\", found 'sprite:coin'"},
      {"object without a name", "objects:\n  - components: []\n", "every object needs a name"},
      {"unknown object key", "objects:\n  - name: A\n    postion: [0, 0, 0]\n", "object /A, field postion: unknown key 'postion'"},
  };
  for (const Case& c : cases) {
    // Names the row in any failure below, since all rows share the same expectation line.
    SCOPED_TRACE(c.what);
    std::string got = firstError(c.yaml);
    EXPECT_NE(got.find(c.message), std::string::npos) << "got: " << got;
  }
}

// Aliases and templates repeat subtrees: a short file must not be able to ask for an endless
// tree, one too deep to walk, or one that holds itself.
TEST_F(SceneFiles, AliasesAndTemplatesThatLoopOrMultiplyAreBoundedErrors) {
  // Level n holds 10 * (1 + copies of level n-1) alias copies: 10, 110, 1110, then 11110. The text
  // grows by one line a level while the expanded tree grows tenfold.
  auto laughs = [](int levels) {  // each level lists the one before ten times
    std::string y = "objects:\n  - &l0 {name: L0}\n";
    for (int i = 1; i <= levels; ++i) {
      y += "  - &l" + std::to_string(i) + " {name: L" + std::to_string(i) + ", children: [";
      for (int k = 0; k < 10; ++k) y += (k ? ", *l" : "*l") + std::to_string(i - 1);
      y += "]}\n";
    }
    return y;
  };
  // Gives `levels` objects with a Leaf inside the innermost, so the depth is levels + 1:
  // nested(64) is 65 deep and nested(62) is 63.
  auto nested = [](int levels) {
    std::string y = "objects:\n  - ";
    for (int i = 0; i < levels; ++i) y += "{name: N" + std::to_string(i) + ", children: [";
    y += "{name: Leaf}";
    for (int i = 0; i < levels; ++i) y += "]}";
    return y + "\n";
  };
  // No line is nested deeper than its own brackets, but following the aliases gives 10 * 25 = 250
  // levels, past the bound of 200. Each list is used once by the next, so the bound on copies is
  // not what stops it, and the empty objects list leaves nothing to build.
  auto deepList = [] {  // ten short lists, each holding the one before inside 25 brackets
    std::string y = "objects: []\nl0: &l0 x\n";
    for (int i = 1; i <= 10; ++i)
      y += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " " + std::string(25, '[') + "*l" +
           std::to_string(i - 1) + std::string(25, ']') + "\n";
    return y;
  };
  // Templates that fan out ten children of the one before: 10^5 objects from six short files.
  Assets::addTemplate("fan0", "templates/fan0.yaml", YAML::Load("name: Fan0\n"));
  // A fan template of step n holds 1 + 10 * (size of step n-1) objects: 1, 11, 111, 1111, 11111,
  // 111111. So fan5 passes the bound of 20000, while fan3 fits and serves as the allowed case
  // further down.
  for (int i = 1; i <= 5; ++i) {
    std::string t = "name: Fan" + std::to_string(i) + "\nchildren:\n";
    for (int k = 0; k < 10; ++k) t += "  - {template: fan" + std::to_string(i - 1) + ", name: C" + std::to_string(k) + "}\n";
    Assets::addTemplate("fan" + std::to_string(i), "templates/fan" + std::to_string(i) + ".yaml", YAML::Load(t));
  }
  // The game loads templates whole, so a looping one reaches the scene builder as a node graph.
  Assets::addTemplate("loop", "templates/loop.yaml", YAML::Load("name: Loop\nchildren: &c [{name: In, children: *c}]\n"));
  // Unlike loop, this has no cycle in its nodes. The repetition appears only when the template
  // name is looked up while that same template is being expanded, so it needs a check of its own.
  Assets::addTemplate("selfie", "templates/selfie.yaml", YAML::Load("name: Selfie\nchildren: [{template: selfie}]\n"));

  struct Case {
    const char* what;
    std::string yaml;
    const char* message;
  };
  const Case cases[] = {
      {"an alias inside its own node", "objects: [{name: A, children: &c [{name: B, children: *c}]}]\n",
       "level.yaml:1:55: bad YAML: alias *c refers back into the node that holds it"},
      {"nested aliases multiplying", laughs(6), "level.yaml:6:66: bad YAML: aliases expand to more than 10000 copies at alias *l3"},
      {"aliases nesting lists too deep", deepList(), "bad YAML: lists and mappings nest more than 200 deep"},
      {"objects nested too deep", nested(64), "object /N0/N1/N2"},
      {"templates multiplying", "objects: [{template: fan5}]\n", "the file builds more than 20000 objects"},
      {"a template that holds itself", "objects: [{template: loop}]\n",
       "templates/loop.yaml:2:15: object /Loop/In, field children: the object contains itself"},
      {"a template that includes itself", "objects: [{template: selfie}]\n",
       "templates/selfie.yaml:2:23: object /Selfie/(template selfie), field template: template 'selfie' includes itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = firstError(c.yaml);
    EXPECT_NE(got.find(c.message), std::string::npos) << "got: " << got;
  }
  // The table row for this text checks that the message carries the object path; this checks the
  // reason. The YAML itself nests about two levels per object, some 131 here, so the
  // list-and-mapping bound of 200 does not come first.
  EXPECT_NE(firstError(nested(64)).find("objects nest more than 64 deep"), std::string::npos);
  // The two checks here are the other side of the bounds: ordinary repetition and deep but allowed
  // nesting must still build.
  EXPECT_EQ(firstError(laughs(3)), "(no error)") << "1110 alias uses are within the bound";
  EXPECT_EQ(firstError(nested(62)), "(no error)");
  auto fans = scene_file::buildFromString("objects: [{template: fan3}]\n");
  int built = 0;
  // A std::function, because the lambda calls itself by name and an auto variable cannot be used
  // inside its own initializer.
  std::function<void(Transform&)> count = [&](Transform& t) {
    ++built;
    for (int i = 0; i < t.childCount(); ++i) count(*t.child(i));
  };
  count(fans.at(0)->transform());
  EXPECT_EQ(built, 1111) << "each use of a template read once is a whole copy";

  // A template instantiated at run time is bounded the same way.
  try {
    instantiate(*Assets::templ("loop"));
    // Reached only if instantiate returns. Without it the case would pass when nothing is thrown.
    ADD_FAILURE() << "a template that holds itself was built";
  } catch (const scene_file::SceneFileError& e) {
    EXPECT_NE(std::string(e.what()).find("the object contains itself"), std::string::npos) << e.what();
  }
}

// Loads a good scene, then asks for a broken one: index, objects and log must show that the
// request failed and the first scene was left alone.
TEST_F(SceneFiles, ABrokenSceneDoesNotReplaceTheLoadedOne) {
  std::string dir = caseFolder("scenes");
  std::filesystem::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the scene manager opens it.
  std::ofstream(dir + "/good.yaml") << "objects:\n  - name: Good\n";
  std::ofstream(dir + "/bad.yaml") << "objects:\n  - name: Bad\n    components: [{type: Nope}]\n";
  SceneManager::setBuildList({{"good", dir + "/good.yaml"}, {"bad", dir + "/bad.yaml"}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  SceneManager::loadScene(1);
  // Gives the requested load a frame to be carried out and to fail before the checks.
  frames(1);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  EXPECT_NE(GameObject::find("Good"), nullptr);
  EXPECT_EQ(GameObject::find("Bad"), nullptr);
  EXPECT_TRUE(logs.contains("unknown component type 'Nope'"));
  EXPECT_TRUE(logs.contains("bad.yaml:3"));
}

TEST_F(SceneFiles, ComponentsStayAsleepUntilTheWholeFileIsBuilt) {
  // A reference to an object further down the file is already set when awake runs.
  struct Early : Behaviour {
    // Starts out unset, and First stands before Later in the file. If awake ran as soon as First
    // was built, the reference would still be empty and sawLater would stay false.
    Ref<GameObject> later;
    bool sawLater = false;
    void awake() override { sawLater = static_cast<bool>(later); }
    static void describe(Describe<Early>& d) { d.field("later", &Early::later); }
  };
  registerType<Early>();
  auto roots = scene_file::buildFromString(R"(
objects:
  - {name: First, components: [{type: Early, later: "@later"}]}
  - {name: Later, id: later}
)");
  EXPECT_TRUE(roots[0]->getComponent<Early>()->sawLater);
}

// Everything a load decides about a scene, in scene order: paths, switches, placement, and every
// component's reflected fields (references print as the objects they name).
std::string describeScene() {
  std::string out;
  // Goes depth first, parent before children, and prints each object's path, so equal strings mean
  // the same tree in the same order. Position is printed as the local one, in the form the
  // reflection layer gives it.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    out += o.path() + (o.activeSelf() ? " on" : " off") + " tag=" + o.tag() + " layer=" + std::to_string(o.layer()) +
           " at=" + FieldTraits<vec3>::get(o.transform().localPosition()).describe() + "\n";
    for (auto& c : o.components()) {
      out += "  " + c->typeInfo().name;
      for (const FieldInfo* f : c->typeInfo().allFields()) out += " " + f->name + "=" + f->get(c.get()).describe();
      out += "\n";
    }
    for (Transform* t : o.transform().children()) walk(t->gameObject());
  };
  detail::forEachObject(true, [&](GameObject& o) {
    // Only objects without a parent start a walk; children are reached through it. Starting from
    // each object would print nested ones repeatedly.
    if (!o.parentObject()) walk(o);
    return true;
  });
  return out;
}

// A city-sized file: blocks of nested objects with components, a template, hidden objects, and
// references that point across the whole file (so across the slices an asynchronous load
// builds it in).
std::string bigScene() {
  // First refers to Tail and Tail refers back to First, so neither reference can be settled until
  // both ends of the file are built.
  std::string s = "objects:\n  - {name: First, id: first, components: [{type: Wiring, dialog: \"@tail\", probe: \"@tail:Probe\"}]}\n";
  // 60 blocks of 1 + 20 objects make 1260; First, Tail, Guard and Guard's Head bring it to 1264.
  // That stays under the 20000-object bound yet is large enough to take several frames.
  for (int b = 0; b < 60; ++b) {
    s += "  - name: Block" + std::to_string(b) + "\n    position: [" + std::to_string(b) + ", 0, 0]\n    children:\n";
    for (int i = 0; i < 20; ++i) {
      // Pieces 3, 10 and 17 of each block are switched off, so a load that loses the active flag
      // gives a different description.
      s += "      - name: Piece" + std::to_string(i) + (i % 7 == 3 ? "\n        active: false" : "") +
           "\n        components: [{type: Probe, label: b" + std::to_string(b) + "p" + std::to_string(i) + "}]\n";
      if (b == 30 && i == 5) s += "        children: [{template: gangster, name: Guard, position: [1, 0, 2]}]\n";
    }
  }
  return s + "  - {name: Tail, id: tail, components: [{type: Probe, label: tail}, {type: Wiring, dialog: \"@first\"}]}\n";
}

// The immediate load serves as the reference: the big scene is described, replaced by the small
// one, then loaded again asynchronously and compared. The frames in between are watched for
// progress, for the old scene staying active, and for early awakes.
TEST_F(SceneFiles, AnAsynchronousLoadBuildsInSlicesWithRisingProgressAndMatchesALoadAtOnce) {
  std::string dir = caseFolder("scenes");
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/small.yaml") << "objects:\n  - name: Small\n";
  std::ofstream(dir + "/big.yaml") << bigScene();
  SceneManager::setBuildList({{"small", dir + "/small.yaml"}, {"big", dir + "/big.yaml"}});

  ASSERT_TRUE(SceneManager::loadSceneImmediately(1)) << (logs.lines().empty() ? "" : logs.lines().back());
  const std::string atOnce = describeScene();
  ASSERT_NE(atOnce.find("/Tail on"), std::string::npos);
  // Going back to the small scene makes sure the description taken at the end comes from the
  // asynchronous load and not from the first one.
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));

  // The immediate load has already written awakes for the same probes, which would otherwise be
  // mistaken for early ones.
  precinct_test::journal().clear();
  auto op = SceneManager::loadSceneAsync(1);
  std::vector<float> progress;
  // The 60-frame limit turns a load that never ends into a failed assertion after the loop instead
  // of a hang.
  for (int i = 0; i < 60 && !op->isDone; ++i) {
    frames(1);
    progress.push_back(op->progress);
    if (!op->isDone) {
      EXPECT_EQ(SceneManager::activeSceneIndex(), 0) << "frame " << i << ": the old scene runs on while the new one builds";
      EXPECT_TRUE(precinct_test::journal().empty() || precinct_test::journal().back().find(".awake") == std::string::npos)
          << "nothing of the new scene wakes before it is committed";
    }
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_GE(progress.size(), 8u) << "a scene this big is built over several frames";
  // Strictly greater, so a frame that made no progress fails too. It also means the built value
  // can appear only once before completion.
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "step " << i;
  EXPECT_GT(progress.front(), 0.0f);
  // The last entry was recorded on the frame that activated the scene, so the one before it is the
  // frame on which the scene was fully built but not yet active.
  EXPECT_FLOAT_EQ(progress[progress.size() - 2], kSceneBuiltProgress) << "built, waiting a frame to activate";
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
  EXPECT_EQ(GameObject::find("Small"), nullptr);
  EXPECT_EQ(describeScene(), atOnce);

  // Held back, the load stops built at 0.9 and goes on when allowed.
  auto held = SceneManager::loadSceneAsync(0);
  // Set before any frame runs, so this small scene cannot activate first. Twenty frames are ample
  // to build it, which leaves the flag as the only thing holding it back.
  held->allowSceneActivation = false;
  frames(20);
  EXPECT_FLOAT_EQ(held->progress, kSceneBuiltProgress);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
  held->allowSceneActivation = true;
  frames(1);
  EXPECT_TRUE(held->isDone);
  EXPECT_NE(GameObject::find("Small"), nullptr);
}

// A problem found in the last slice still keeps the whole scene out: the loaded one stays, the
// log names the file and line, and nothing built stays behind.
TEST_F(SceneFiles, AnAsynchronousLoadOfABrokenSceneLeavesTheLoadedOne) {
  std::string dir = caseFolder("scenes");
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/good.yaml") << "objects:\n  - name: Good\n";
  // The faulty entry comes last, so all the objects before it have been built and staged by the
  // time it is reached.
  std::string bad = bigScene() + "  - {name: Bad, components: [{type: Nope}]}\n";
  std::ofstream(dir + "/bad.yaml") << bad;
  SceneManager::setBuildList({{"good", dir + "/good.yaml"}, {"bad", dir + "/bad.yaml"}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  auto op = SceneManager::loadSceneAsync(1);
  frames(30);
  // A failed load does not report itself done, so code waiting on isDone alone would wait on.
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  EXPECT_NE(GameObject::find("Good"), nullptr);
  EXPECT_TRUE(logs.contains("unknown component type 'Nope'"));
  // The text ends with a newline, so its number of newlines equals the number of its last line,
  // which is where the faulty entry stands.
  EXPECT_TRUE(logs.contains("bad.yaml:" + std::to_string(std::count(bad.begin(), bad.end(), '\n'))));
  std::size_t live = 0;
  // The comma counts the object and then yields true, the same answer describeScene gives for each
  // object it visits.
  detail::forEachObject(true, [&](GameObject&) { return ++live, true; });
  EXPECT_EQ(live, 1u);
  EXPECT_EQ(engine->objectCount(), 1u) << "the staged objects were discarded";
}

}  // namespace

namespace {

// Levels live in files of their own that the gameplay scene includes: the included objects take
// the include's place, share the scene's ids both ways, and a problem inside one names that file.
class SceneIncludes : public SceneFiles {
 protected:
  // The base SetUp runs first because it clears Assets; loading the content folder before it would
  // be undone.
  void SetUp() override {
    SceneFiles::SetUp();
    // Each case has a folder of its own: CTest runs the cases side by side.
    content = testing::TempDir() + "/include-content-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run with the same process id and test name may have left, so old
    // level files cannot satisfy an include.
    std::filesystem::remove_all(content);
    std::filesystem::create_directories(content + "/scenes");
    std::filesystem::create_directories(content + "/levels");
    Assets::load(content);
  }
  void TearDown() override {
    // The overload with an error code does not throw on a filesystem error, so failed cleanup does
    // not fail the case.
    std::error_code ignored;
    std::filesystem::remove_all(content, ignored);
    SceneFiles::TearDown();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(content + "/" + name) << text; }
  // Uses checkFile, which returns the problems as a list instead of throwing. The scene is written
  // to the same file each time, so every call replaces the text of the one before.
  std::string firstProblem(const std::string& scene) {
    write("scenes/s.yaml", scene);
    auto problems = scene_file::checkFile(content + "/scenes/s.yaml");
    return problems.empty() ? "(no problem)" : problems.front().text();
  }
  std::string content;
};

// The chain goes scene, one.yaml, two.yaml. The first level file is a bare list and the second has
// an objects key, so both shapes are accepted, and the nested include is written relative to the
// content folder, not to the levels folder it stands in.
TEST_F(SceneIncludes, IncludedObjectsTakeTheIncludesPlaceAndShareTheScenesIds) {
  write("levels/one.yaml", "- {name: Level1, id: level_1, components: [{type: Wiring, dialog: \"@dialog\"}]}\n"
                           "- include: levels/two.yaml\n");
  write("levels/two.yaml", "objects:\n  - {name: Level2, components: [{type: Wiring, probe: \"@probe:Probe\"}]}\n");
  write("scenes/s.yaml", R"(objects:
  - name: Levels
    children:
      - {name: Level0}
      - include: levels/one.yaml
      - {name: Last, components: [{type: Wiring, probes: ["@level_1"]}]}
  - {name: Dialog, id: dialog, components: [{type: Probe, label: d}]}
  - {name: Probe, id: probe, components: [{type: Probe, label: p}]}
)");
  SceneManager::setBuildList({{"s", content + "/scenes/s.yaml"}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0)) << (logs.lines().empty() ? "" : logs.lines().front());
  GameObject* levels = GameObject::find("Levels");
  ASSERT_NE(levels, nullptr);
  std::vector<std::string> names;
  for (Transform* c : levels->transform().children()) names.push_back(c->gameObject().name());
  // The include itself leaves no object behind: its contents stand between Level0 and Last, with
  // Level2 following Level1 as it does in one.yaml.
  EXPECT_EQ(names, (std::vector<std::string>{"Level0", "Level1", "Level2", "Last"}));
  auto* one = GameObject::find("/Levels/Level1")->getComponent<Wiring>();
  // An included file reaches an id declared later in the scene; the Last check covers the opposite
  // direction, a scene entry naming an id from the included file.
  EXPECT_EQ(one->dialog.get(), GameObject::find("Dialog"));
  EXPECT_EQ(GameObject::find("/Levels/Level2")->getComponent<Wiring>()->probe->label, "p");
  ASSERT_EQ(GameObject::find("/Levels/Last")->getComponent<Wiring>()->probes.size(), 1u);
  EXPECT_EQ(GameObject::find("/Levels/Last")->getComponent<Wiring>()->probes[0].get(), &one->gameObject());
}

// The file named must be the one that holds the faulty text. A missing file is therefore reported
// in the scene, at the include, while a bad field is reported in the level file.
TEST_F(SceneIncludes, BrokenIncludesSayWhichFileAndLine) {
  write("levels/bad_field.yaml", "- name: Level1\n  components: [{type: Wiring, speed: fast}]\n");
  write("levels/bad_yaml.yaml", "- name: [unclosed\n");
  write("levels/self.yaml", "- include: levels/self.yaml\n");
  write("levels/dangling.yaml", "- {name: L, components: [{type: Wiring, dialog: \"@nobody\"}]}\n");
  struct Case {
    const char* what;
    const char* scene;
    const char* problem;
  };
  // The object path still follows the scene tree: Level1 comes from another file, yet appears as
  // /Levels/Level1. For self.yaml the loop is reported at the include inside that file, because
  // the scene's own include of it is fine and only the second one repeats.
  const Case cases[] = {
      {"a field inside the included file", "- {name: Levels, children: [{include: levels/bad_field.yaml}]}\n",
       "levels/bad_field.yaml:2:38: object /Levels/Level1, component Wiring, field speed: expected a number"},
      {"bad YAML inside it", "- include: levels/bad_yaml.yaml\n", "levels/bad_yaml.yaml:2:1: bad YAML"},
      {"a missing file", "- name: Levels\n  children:\n  - include: levels/none.yaml\n",
       "scenes/s.yaml:3:14: object /Levels, field include: cannot open the included file"},
      {"a file outside the content folder", "- include: ../../etc/passwd\n", "is not inside the content folder"},
      {"an absolute path", "- include: /etc/passwd\n", "is not inside the content folder"},
      {"a file that includes itself", "- include: levels/self.yaml\n", "levels/self.yaml:1:12: field include: 'levels/self.yaml' includes itself"},
      {"a key beside include", "- {include: levels/bad_field.yaml, name: X}\n", "unknown key 'name' beside include"},
      {"not a file name", "- include: [a, b]\n", "field include: expected a file inside the content folder"},
      {"a dangling reference in it", "- include: levels/dangling.yaml\n",
       "levels/dangling.yaml:1:49: object /L, component Wiring, field dialog: dangling reference '@nobody'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = firstProblem(c.scene);
    EXPECT_NE(got.find(c.problem), std::string::npos) << "got: " << got;
  }
}

}  // namespace
