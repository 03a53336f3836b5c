#pragma once
// The standard ease set. Ids are fixed (scene files may give an ease by number):
//   0 Unset (the default ease, OutQuad), 1 Linear,
//   2-4 InSine OutSine InOutSine,      5-7 InQuad OutQuad InOutQuad,
//   8-10 InCubic OutCubic InOutCubic,  11-13 InQuart OutQuart InOutQuart,
//   14-16 InQuint OutQuint InOutQuint, 17-19 InExpo OutExpo InOutExpo,
//   20-22 InCirc OutCirc InOutCirc,    23-25 InElastic OutElastic InOutElastic,
//   26-28 InBack OutBack InOutBack,    29-31 InBounce OutBounce InOutBounce.
#include <span>

#include "platform/core/reflection.h"

namespace platform::tween {

enum class Ease {
  Unset, Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// What Unset (and a tween that sets no ease) plays as.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

std::span<const EnumName> enumNames(Ease);

// Eased progress for t in 0..1 (0 at 0 and 1 at 1; elastic and back overshoot in between).
float evaluate(Ease ease, float t);

// Restart: every pass runs from the start value to the end value. Yoyo: passes alternate
// forwards and backwards. Incremental: each pass continues from where the last one ended.
enum class LoopType { Restart, Yoyo, Incremental };
std::span<const EnumName> enumNames(LoopType);

}  // namespace platform::tween
