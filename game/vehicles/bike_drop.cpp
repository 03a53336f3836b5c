#include "game/vehicles/bike_drop.h"

#include "game/mission/level_manager.h"
#include "platform/packages/bike/bike_camera.h"

namespace game {

namespace {
void show(const platform::Ref<platform::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void BikeDrop::onEnable() { GetIn(); }

void BikeDrop::showMounted(bool on) {
  show(BikeCamera, on);
  if (!BikeRider.empty()) show(BikeRider[0], on);
  show(VehcileControls, on);
}

void BikeDrop::GetIn() {
  // A mount right after a dismount wins over the dismount's last step, which would otherwise
  // hide the bike a frame after the rider got back on.
  if (out_) {
    stopRoutine(out_);
    out_ = {};
  }
  startRoutine(In());
}

platform::Routine BikeDrop::In() {
  showMounted(true);
  // The on-foot controls are not the rider's: left up, they lie under the pedals and a thumb on
  // the throttle fires the gun. The switch back on foot brings them again.
  if (LevelManager* lm = LevelManager::Instance()) {
    if (lm->fpsControls) lm->fpsControls->setActive(false);
    if (lm->fpsobj) lm->fpsobj->setActive(false);  // the crosshair and ammunition count
  }
  // The one bike camera of the scene rides behind whichever bike is mounted.
  if (BikeCamera)
    if (auto* follow = BikeCamera->getComponent<platform::bike::BikeCamera>())
      if (follow->target.get() != &transform()) follow->setTarget(&transform());
  co_await platform::seconds(0.75);
}

platform::Routine BikeDrop::Act() {
  if (opened || temp) co_return;
  GetIn();
  opened = true;
  temp = true;
  co_await platform::seconds(waitTime);
  temp = false;
}

void BikeDrop::BikeExitbtn() {
  out_ = startRoutine(Out());
  opened = false;
  temp = false;
}

void BikeDrop::GetOut() { out_ = startRoutine(Out()); }

platform::Routine BikeDrop::Out() {
  showMounted(false);
  co_await platform::nextFrame();
  out_ = {};
  show(bikeenter, false);
  show(VehcileControls, false);
  gameObject().setActive(false);
}

void BikeDrop::describe(platform::Describe<BikeDrop>& d) {
  d.field("BikeRider", &BikeDrop::BikeRider)
      .field("BikeCamera", &BikeDrop::BikeCamera)
      .field("bikeenter", &BikeDrop::bikeenter)
      .field("opened", &BikeDrop::opened)
      .field("waitTime", &BikeDrop::waitTime)
      .field("temp", &BikeDrop::temp)
      .field("VehcileControls", &BikeDrop::VehcileControls)
      .method("GetIn", &BikeDrop::GetIn)
      .method("Act", &BikeDrop::Act)
      .method("BikeExitbtn", &BikeDrop::BikeExitbtn)
      .method("GetOut", &BikeDrop::GetOut);
}

}  // namespace game
