/*
 * Runs the steps between launch and main menu without a display: the consent question, the loading
 * bar, and the fake bar and privacy dialog on their own. The boot tests share a build list whose
 * order fixes the indices they compare with: 0 boot, 1 main menu, 2 loading. Time moves only when
 * a test steps frames, and a scene change is first seen as the requested index, then as the active
 * one. The stored "ConsentAccepted" value carries the answer from one boot to the next, and the
 * build list is set again after each restart().
 */
#include "front_end_fixture.h"
#include "game/frontend/boot/assets_loading_script.h"
#include "game/frontend/boot/consent_handler.h"
#include "game/frontend/boot/consent_script.h"
#include "game/frontend/boot/fake_loading.h"
#include "game/services/admob_mediation_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace game::testing {
namespace {

using platform::SceneManager;
using platform::Store;

// The dialog starts hidden, so when a test finds it shown, the consent step has shown it.
// sceneToLoad gives its target by name; the tests see it as index 2.
const char* kBoot = R"(
objects:
  - {name: Ads, components: [{type: AdmobMediationManager}]}
  - {name: Dialog, id: dialog, active: false}
  - name: Consent
    components: [{type: ConsentScript, TermConditionsLink: "https://example.org/terms", consentDailouge: "@dialog", sceneToLoad: loading}]
)";
const char* kLoading = R"(
objects:
  - {name: Fill, id: fill, components: [{type: Image, imageType: Filled, fillAmount: 0}]}
  - {name: Loader, components: [{type: AssetsLoadingScript, FillBar: "@fill:Image"}]}
)";
const char* kMenu = "objects:\n  - {name: Menu}\n";

class BootTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    useScenes();
  }
  void useScenes() {
    SceneManager::setBuildList({sceneOf("boot", kBoot), sceneOf("main_menu", kMenu), sceneOf("loading", kLoading)});
  }
  void bootScene() {
    SceneManager::loadSceneImmediately(0);
  }
  AdmobMediationManager* ads() { return AdmobMediationManager::Instance(); }
  // Counts by log text, so rewording the service's start message changes the result; logs.clear()
  // begins a new count.
  int serviceStarts() { return logs.count("ads: initialis"); }
};

TEST_F(BootTest, TheStoredAnswerDecidesTheConsentStep) {
  // A stored 2 is neither yes nor no: the dialog stays hidden, the service is not started and no
  // further scene is asked for, so the requested index is still the boot scene's own 0.
  struct Case {
    const char* name;
    int stored;  // -1: never answered
    bool dialog;
    int starts;
    bool consent;
    int requested;  // the scene the consent step asked for
  } cases[] = {
      {"first boot", -1, true, 1, false, 0},
      {"accepted before", 1, false, 1, true, 2},
      {"declined before", 0, true, 1, false, 0},
      {"any other value", 2, false, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipe, store the answer, then restart, so that the boot reads this case's value and nothing
    // from the case before. The log is cleared after the restart to keep earlier starts out of the
    // count.
    Store::deleteAll();
    if (c.stored >= 0) Store::setInt("ConsentAccepted", c.stored);
    restart();
    useScenes();
    logs.clear();
    bootScene();
    EXPECT_EQ(object("/Dialog")->activeSelf(), c.dialog);
    EXPECT_EQ(serviceStarts(), c.starts);
    EXPECT_EQ(ads()->m_consent, c.consent);
    EXPECT_EQ(SceneManager::requestedIndex(), c.requested);
  }
}

TEST_F(BootTest, YesStoresTheAnswerAndMovesOnNoMovesOnWithoutStoring) {
  bootScene();
  find<ConsentScript>()->No();
  EXPECT_FALSE(Store::hasKey("ConsentAccepted"));
  EXPECT_FALSE(object("/Dialog")->activeSelf());
  EXPECT_EQ(SceneManager::requestedIndex(), 2);
  EXPECT_FALSE(ads()->m_consent);

  restart();
  useScenes();
  bootScene();
  EXPECT_TRUE(object("/Dialog")->activeSelf()) << "No is not remembered: the next boot asks again";
  find<ConsentScript>()->Yes();
  EXPECT_EQ(Store::getInt("ConsentAccepted"), 1);
  EXPECT_TRUE(ads()->m_consent) << "an answer before the service has started restarts it with the answer";
  frames(10);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 2);
}

TEST_F(BootTest, TheTermsPageIsTheScenesOwnOrTheSetting) {
  platform::Settings::set("pages.terms", "https://example.org/settings-terms");
  platform::Settings::set("pages.privacy", "https://example.org/privacy");
  bootScene();
  auto* consent = find<ConsentScript>();
  consent->openTermPolicy();
  // With the scene's own link emptied, the same call falls back to the pages.terms setting.
  consent->TermConditionsLink.clear();
  consent->openTermPolicy();
  consent->openPrivacyPolicy();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/terms", "https://example.org/settings-terms",
                                              "https://example.org/privacy"}));
}

TEST_F(BootTest, TheLoadingBarOpensTheMainMenuAfterTheWaitAnd223Steps) {
  SceneManager::loadSceneImmediately(2);
  auto* fill = object("/Fill")->getComponent<platform::ui::Image>();
  frames(1);  // the loader's first frame starts the disclaimer
  const double started = platform::Time::time();
  double menuAt = -1;
  float lastFill = 0;
  // The limit of 600 frames, ten seconds at 60 a second, ends the loop if the menu is never
  // requested; menuAt then stays -1 and the lower bound below fails.
  for (int f = 0; f < 600 && menuAt < 0; ++f) {
    frames(1);
    if (SceneManager::requestedIndex() == 1) menuAt = platform::Time::time() - started;
    else lastFill = fill->fillAmount();
  }
  // 0.5 s of disclaimer, then a step every 0.01 s: the 223rd fills the bar (on the first frame
  // at or after its moment).
  EXPECT_GE(menuAt, 0.5 + 2.23 - 1e-6);
  // The window is one frame wide: from 2.73 s to just under 2.747 s.
  EXPECT_LT(menuAt, 0.5 + 2.23 + 1.0 / 60);
  // lastFill was last written on the frame before the menu was requested, so a bar that fills
  // early and then waits fails here.
  EXPECT_LT(lastFill, 1.0f);
  frames(1);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(BootTest, TheFakeBarFillsIn143FramesAndLoadsNothing) {
  build(R"(
objects:
  - {name: Bar, id: bar, components: [{type: Slider, value: 0}, {type: FakeLoading, slider: "@bar:Slider"}]}
)");
  auto* slider = object("/Bar")->getComponent<platform::ui::Slider>();
  // With an equal step each frame, 142 steps stay below full and 143 reach it, so one step lies
  // between 1/143 (about 0.00699) and 1/142 (about 0.00704).
  frames(142);
  EXPECT_LT(slider->value(), 1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  EXPECT_EQ(SceneManager::requestedIndex(), -1);
}

TEST_F(BootTest, ThePrivacyDialogOnlyClosesItselfAndOpensItsPages) {
  build(R"(
objects:
  - name: Privacy
    components: [{type: ConsentHandler, PrivacyPolicyLink: "https://example.org/p", TermConditionsLink: "https://example.org/t"}]
    children: [{name: Dialog}]
)");
  frames(1);
  auto* h = find<ConsentHandler>();
  h->openPrivacyPolicy();
  h->openTermPolicy();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/p", "https://example.org/t"}));
  h->Yes();
  EXPECT_FALSE(object("/Privacy/Dialog")->activeSelf());
  // Unlike ConsentScript's Yes, this one leaves no stored answer behind.
  EXPECT_TRUE(Store::backend().find("ConsentAccepted") == nullptr);
}

}  // namespace
}  // namespace game::testing
