/*
 * Adds 0.007 to the slider on each update, so filling from 0 takes about 143 frames.
 */
#include "game/frontend/boot/fake_loading.h"

namespace game {

void FakeLoading::update() {
  if (slider && slider->value() < 1.0f) slider->setValue(slider->value() + 0.007f);
}

void FakeLoading::describe(platform::Describe<FakeLoading>& d) { d.field("slider", &FakeLoading::slider); }

}  // namespace game
