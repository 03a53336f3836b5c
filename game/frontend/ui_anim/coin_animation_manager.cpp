/*
 * Launches a marker from the touch point and tweens it onto this component's own node. SpawnCoins
 * picks the start point from the canvas's render mode, instantiates the prefab under the canvas,
 * then reparents the marker here and animates its anchored position to zero. awake stores the
 * object in the static instance, so code going through that needs awake to have run first.
 */
#include "game/frontend/ui_anim/coin_animation_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace game {

platform::Ref<CoinAnimationManager> CoinAnimationManager::instance;

void CoinAnimationManager::awake() { instance = this; }

void CoinAnimationManager::SpawnCoins(platform::vec3 p) {
  using platform::ui::RenderMode;
  // The argument remains the start point when neither canvas branch below replaces it, for example
  // in camera mode with no camera set.
  finalPos = p;
  platform::vec2 pointer = platform::Input::mousePosition();
  if (_canvas->renderMode == RenderMode::ScreenSpaceOverlay) {
    finalPos = platform::vec3(pointer, 0);
  } else if (_canvas->renderMode == RenderMode::ScreenSpaceCamera) {
    // The camera's world point of the touch at the canvas's plane distance along its view.
    if (platform::Camera* cam = _canvas->worldCamera.get()) {
      platform::Ray ray = cam->screenPointToRay(pointer);
      float along = glm::dot(ray.direction, cam->transform().forward());
      // planeDistance is measured along the camera's forward axis, but the ray is slanted, so it
      // must travel further: distance 10 with a cosine of 0.8 gives 12.5. The threshold avoids
      // dividing by zero and skips rays pointing backwards.
      if (along > 1e-6f) finalPos = ray.origin + ray.direction * (_canvas->planeDistance / along);
    }
  }
  if (!markerPrefab) {
    platform::log::warnf("{}: CoinAnimationManager has no markerPrefab", gameObject().path());
    return;
  }
  platform::GameObject* marker =
      platform::instantiate(*markerPrefab, finalPos, platform::quat(1, 0, 0, 0), &_canvas->transform());
  if (!marker) return;
  // Fly: into this counter's node, then to its middle.
  marker->transform().setParent(&transform());
  // The callback runs a second later, so it holds a Ref and tests it in case the marker has gone
  // by then.
  platform::Ref<platform::GameObject> flying = marker;
  if (auto* rect = marker->getComponent<platform::ui::RectTransform>()) {
    rect->updateLayout();  // its anchored position now says where the finger is from the counter
    platform::tween::anchorPos(*rect, platform::vec2(0), 1.0f).onComplete([flying] {
      if (flying) flying->setActive(false);
    });
  }
}

void CoinAnimationManager::describe(platform::Describe<CoinAnimationManager>& d) {
  d.field("markerPrefab", &CoinAnimationManager::markerPrefab)
      .field("_canvas", &CoinAnimationManager::_canvas)
      .field("finalPos", &CoinAnimationManager::finalPos)
      .method("SpawnCoins", &CoinAnimationManager::SpawnCoins);
}

}  // namespace game
