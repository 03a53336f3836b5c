#include "platform/ui/module.h"

#include "platform/core/reflection.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<RectTransform>();
  registerType<Canvas>();
}

}  // namespace platform::ui
