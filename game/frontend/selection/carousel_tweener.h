#pragma once
// A self-running carousel: each panel slides into the middle, stays two seconds, leaves to the
// right, and the next one comes in from the left.
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/rect_transform.h"

namespace game {

class CarouselTweener : public platform::Behaviour {
 public:
  enum class Position { Left = 0, Middle = 1, Right = 2 };

  std::vector<platform::Ref<platform::ui::RectTransform>> carouselObjects;
  platform::Ref<platform::ui::RectTransform> leftMostTransform;
  platform::Ref<platform::ui::RectTransform> middleTransform;
  platform::Ref<platform::ui::RectTransform> rightMostTransform;

  void onEnable() override;

  static void describe(platform::Describe<CarouselTweener>& d);

 private:
  platform::Routine Run();
  void BringToMiddle(int index);
  int position_ = 0;
};

inline std::span<const platform::EnumName> enumNames(CarouselTweener::Position) {
  static const platform::EnumName names[] = {{"Left", 0}, {"Middle", 1}, {"Right", 2}};
  return names;
}

}  // namespace game
