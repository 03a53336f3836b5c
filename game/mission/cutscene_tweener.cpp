/*
 * Runs the camera tour as a chain of callbacks around the shared index. onEnable cuts to segment 0
 * and calls ChangeCamera, whose tween starts NextCamera on completion; that routine advances
 * index, waits, cuts and calls ChangeCamera again. update turns the sky separately from this
 * chain.
 */
#include "game/mission/cutscene_tweener.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/render_settings.h"
#include "platform/tween/tween.h"

namespace game {

namespace {
void setPose(platform::Transform& t, const platform::vec3& position, const platform::quat& rotation) {
  t.setPosition(position);
  t.setRotation(rotation);
}
}  // namespace

void TransitionTween::describe(platform::Describe<TransitionTween>& d) {
  d.field("startingTransform", &TransitionTween::startingTransform)
      .field("endingTransform", &TransitionTween::endingTransform)
      .field("tweenDuration", &TransitionTween::tweenDuration);
}

void CutsceneTweener::cutToStart() {
  // index must be valid here: onEnable rejects an empty list and NextCamera wraps before calling.
  const TransitionTween& segment = CameraTransform[static_cast<std::size_t>(index)];
  if (cameraObject && segment.startingTransform)
    setPose(*cameraObject, segment.startingTransform->position(), segment.startingTransform->rotation());
}

void CutsceneTweener::onEnable() {
  // Set before the empty-list exit because update reads it even when there is nothing to fly; the
  // sky then starts at angle 0.
  shownAt_ = platform::Time::time();
  if (CameraTransform.empty()) {
    platform::log::errorf("{}: CutsceneTweener has no segments to fly", gameObject().path());
    return;
  }
  index = 0;
  cutToStart();
  ChangeCamera();
}

void CutsceneTweener::update() {
  platform::RenderSettings::skybox().setFloat("_Rotation", 0.4f * (platform::Time::time() - shownAt_));
}

// Flies from wherever the camera stands, so the callers here cut to the segment's start first. A
// segment without an end node starts no tween, and the chain stops there.
void CutsceneTweener::ChangeCamera() {
  if (CameraTransform.empty() || !cameraObject) return;
  const TransitionTween& segment = CameraTransform[static_cast<std::size_t>(index)];
  if (!segment.endingTransform) return;
  platform::Ref<CutsceneTweener> self = this;
  platform::tween::sequence()
      .append(platform::tween::move(*cameraObject, segment.endingTransform->position(), segment.tweenDuration))
      .join(platform::tween::rotate(*cameraObject, segment.endingTransform->eulerAngles(), segment.tweenDuration))
      .onComplete([self] {
        // The component may be gone or hidden when the flight ends. In either case the chain ends
        // here, and a later onEnable restarts it from segment 0.
        if (self && self->gameObject().activeInHierarchy()) self->startRoutine(self->NextCamera());
      });
}

platform::Routine CutsceneTweener::NextCamera() {
  // With three segments index runs 0, 1, 2, 0. It moves on before the pause, so during the hold it
  // already names the next segment.
  index += 1;
  if (index >= static_cast<int>(CameraTransform.size())) index = 0;
  co_await platform::realSeconds(1);
  cutToStart();
  ChangeCamera();
}

void CutsceneTweener::describe(platform::Describe<CutsceneTweener>& d) {
  d.field("cameraObject", &CutsceneTweener::cameraObject)
      .field("CameraTransform", &CutsceneTweener::CameraTransform)
      .field("index", &CutsceneTweener::index)
      .method("ChangeCamera", &CutsceneTweener::ChangeCamera)
      .method("NextCamera", &CutsceneTweener::NextCamera);
}

}  // namespace game
