#pragma once
// A coin marker that flies from where the player touched to the counter it belongs to.
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/ui/canvas.h"

namespace game {

class CoinAnimationManager : public platform::Behaviour {
 public:
  static platform::Ref<CoinAnimationManager> instance;

  platform::Asset<platform::Template> markerPrefab;
  platform::Ref<platform::ui::Canvas> _canvas;
  platform::vec3 finalPos{0};

  void SpawnCoins(platform::vec3 p);

  void awake() override;

  static void describe(platform::Describe<CoinAnimationManager>& d);
};

}  // namespace game
