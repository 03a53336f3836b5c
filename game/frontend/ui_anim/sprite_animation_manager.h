#pragma once
// A flip-book of sprites on the element's image, for as long as the element is shown.
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"

namespace game {

class SpriteAnimationManager : public platform::Behaviour {
 public:
  std::vector<platform::Asset<platform::Sprite>> sprites;
  platform::Ref<platform::ui::Image> targetImage;

  void onEnable() override;

  static void describe(platform::Describe<SpriteAnimationManager>& d);

 private:
  platform::Routine Animate();
};

}  // namespace game
