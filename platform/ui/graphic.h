#pragma once
// What an interface element draws: its colour, and whether it takes the pointer. Image and
// Text derive from it. `tint` is the state colour a Button or Toggle lays over the graphic;
// it multiplies `colour` when drawn, so colour tweens and state tints never fight.
// A type deriving from Graphic names it with d.base<Graphic>() in its describe(): hit-testing
// finds graphics through the reflection registry.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

// A number kept to 0..1 however it is set, from code or from a scene file.
struct Fraction {
  float value = 1;
  Fraction() = default;
  Fraction(float v) : value(math::clamp01(v)) {}
  operator float() const { return value; }
};

class Graphic : public Behaviour {
 public:
  Colour colour{1, 1, 1, 1};
  bool raycastTarget = true;
  // Canvas units added on every side of the area that takes the pointer: a touch button whose
  // reach is larger than its drawing.
  float raycastPadding = 0;
  Colour tint{1, 1, 1, 1};

  void setColour(const Colour& c) { colour = c; }
  float alpha() const { return colour.a; }
  void setAlpha(float a) { colour.a = a; }
  // The colour as drawn: own colour, state tint and every enclosing canvas group's alpha.
  Colour drawColour() const;

  RectTransform* rectTransform() const { return getComponent<RectTransform>(); }

  static void describe(Describe<Graphic>& d);
};

}  // namespace platform::ui

namespace platform {
template <>
struct FieldTraits<ui::Fraction> {
  static std::string name() { return "a number from 0 to 1"; }
  static void load(ui::Fraction& f, const YAML::Node& n, LoadContext& ctx) {
    float v = 0;
    FieldTraits<float>::load(v, n, ctx);
    f = ui::Fraction(v);
  }
  static Value get(const ui::Fraction& f) { return Value::of(static_cast<double>(f.value)); }
  static void copy(const ui::Fraction& s, ui::Fraction& d, const CloneContext&) { d = s; }
};
}  // namespace platform
