#pragma once
// Calling a clip event's method on the components of the clip's object: shared by the clip
// player and the animator's states.
#include <string>
#include <vector>

#include "platform/anim/animation.h"

namespace platform::anim {

// Calls `event.method` on every component of `object` that has it, converting the argument to
// what the method takes. A method nobody answers is logged once per clip and method (`warned`
// remembers which); a bad argument is reported at the callback boundary.
void fireClipEvent(GameObject& object, const AnimationEvent& event, const std::string& clipName,
                   std::vector<std::string>& warned);

}  // namespace platform::anim
