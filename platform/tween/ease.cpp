/*
 * Maps an ease id and a linear fraction to eased progress with closed-form curves, keeping no
 * state between calls. evaluate settles the end points and the Unset id first, then picks one
 * formula. The quad to quint families share the three power helpers, and the bounce family is
 * built from outBounce alone. The enumNames overloads pair the enumerators with their numbers for
 * lookup by name.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace platform::tween {

// The argument only selects the overload. The table is static, so the returned span stays valid;
// its numbers must follow the enumerator order in ease.h.
std::span<const EnumName> enumNames(Ease) {
  static const EnumName names[] = {
      {"Unset", 0},       {"Linear", 1},      {"InSine", 2},       {"OutSine", 3},     {"InOutSine", 4},
      {"InQuad", 5},      {"OutQuad", 6},     {"InOutQuad", 7},    {"InCubic", 8},     {"OutCubic", 9},
      {"InOutCubic", 10}, {"InQuart", 11},    {"OutQuart", 12},    {"InOutQuart", 13}, {"InQuint", 14},
      {"OutQuint", 15},   {"InOutQuint", 16}, {"InExpo", 17},      {"OutExpo", 18},    {"InOutExpo", 19},
      {"InCirc", 20},     {"OutCirc", 21},    {"InOutCirc", 22},   {"InElastic", 23},  {"OutElastic", 24},
      {"InOutElastic", 25}, {"InBack", 26},   {"OutBack", 27},     {"InOutBack", 28},  {"InBounce", 29},
      {"OutBounce", 30},  {"InOutBounce", 31},
  };
  return names;
}

std::span<const EnumName> enumNames(LoopType) {
  static const EnumName names[] = {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}};
  return names;
}

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four parabolas of equal curvature, each shifted to its own low point. For t = 0.5 the second
// applies: 0.5 - 0.5455 = -0.0455, squared times 7.5625 is 0.0156, plus 0.75 gives 0.7656.
float outBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float inPow(float t, int p) { return std::pow(t, static_cast<float>(p)); }
float outPow(float t, int p) { return 1 - std::pow(1 - t, static_cast<float>(p)); }
// The factor 2^(p-1) makes both halves meet at 0.5: with p = 2, t = 0.5 gives 1 - 1/2, and the
// first half approaches 2 * 0.25.
float inOutPow(float t, int p) {
  return t < 0.5f ? std::pow(2.0f, static_cast<float>(p - 1)) * std::pow(t, static_cast<float>(p))
                  : 1 - std::pow(-2 * t + 2, static_cast<float>(p)) / 2;
}
}  // namespace

float evaluate(Ease ease, float t) {
  // Exact ends matter: the InExpo formula gives about 0.001 at 0, and InCirc would take the root
  // of a negative number past 1.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease == Ease::Unset ? kDefaultEase : ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return inPow(t, 2);
    case Ease::OutQuad: return outPow(t, 2);
    case Ease::InOutQuad: return inOutPow(t, 2);
    case Ease::InCubic: return inPow(t, 3);
    case Ease::OutCubic: return outPow(t, 3);
    case Ease::InOutCubic: return inOutPow(t, 3);
    case Ease::InQuart: return inPow(t, 4);
    case Ease::OutQuart: return outPow(t, 4);
    case Ease::InOutQuart: return inOutPow(t, 4);
    case Ease::InQuint: return inPow(t, 5);
    case Ease::OutQuint: return outPow(t, 5);
    case Ease::InOutQuint: return inOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    // The phase offset puts the sine at -1 when t = 1, so the curve lands on 1.
    case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      const float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                      : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
    }
    // Dips below 0 before rising: t = 0.5 gives about -0.088.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: { float u = t - 1; return 1 + (kBack + 1) * u * u * u + kBack * u * u; }
    case Ease::InOutBack: {
      const float c = kBack * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    // OutBounce run backwards and flipped.
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached by a number outside the enumerators, which plays as linear.
  return t;
}

}  // namespace platform::tween
