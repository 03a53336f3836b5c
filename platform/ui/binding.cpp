/*
 * Turns scene data into method calls on components. The field traits at the bottom load and copy a
 * binding's target and argument; the target is filled in by a deferred callback, so a binding can
 * be called only once references are resolved. callBinding then picks the component, converts the
 * argument text to the method's parameter type and makes the call. Problems with the binding
 * itself are thrown, for the caller to contain as Event::invoke does.
 */
#include "platform/ui/binding.h"

#include <charconv>

#include "platform/core/game_object.h"

namespace platform::ui {

namespace {
// The whole text has to be consumed: "3" parses, while "3.5" and "3 " stop early and fail.
bool parseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// stof throws both on text without a number and on a value out of range; either becomes a plain
// false.
bool parseFloat(const std::string& s, float& out) {
  try {
    std::size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

// The scene's argument text read as the parameter the method takes.
Variant argumentFor(const MethodInfo& m, const Binding& b, const Variant& value) {
  // A method without parameters gets nothing, even when the scene or the widget supplies a value.
  if (m.arity == 0) return {};
  if (!b.argument.set) return value;
  const std::string& t = b.argument.text;
  if (m.argType == "int") {
    int i;
    if (parseInt(t, i)) return i;
  } else if (m.argType == "float") {
    float f;
    if (parseFloat(t, f)) return f;
  } else if (m.argType == "bool") {
    if (t == "true" || t == "True") return true;
    if (t == "false" || t == "False") return false;
  } else if (m.argType == "string") {
    return t;
  } else {
    // For other parameter types the text decides: "3" becomes an int, "3.5" a float, "true" a
    // bool, and the rest stays text. The int attempt has to come first, since parseFloat would
    // accept "3" too.
    int i;
    float f;
    if (parseInt(t, i)) return i;
    if (parseFloat(t, f)) return f;
    if (t == "true") return true;
    if (t == "false") return false;
    return t;
  }
  throw BadArgument("binding " + b.method + ": argument '" + t + "' is not a " + m.argType);
}
}  // namespace

void callBinding(const Binding& b, const Variant& value) {
  Component* target = b.target.component.get();
  const MethodInfo* m = nullptr;
  if (target) {
    m = target->typeInfo().findMethod(b.method);
    if (!m) throw BadArgument(target->typeInfo().name + " has no method " + b.method);
  } else if (GameObject* o = b.target.object.get()) {
    // The first match also becomes the target, because the call at the end needs the component and
    // not its object.
    for (auto& c : o->components())
      if ((m = c->typeInfo().findMethod(b.method))) {
        target = c.get();
        break;
      }
    if (!m && b.method == "SetActive") {
      // Panels are shown and hidden by the buttons that open and close them, as scene data.
      const std::string& t = b.argument.text;
      if (!b.argument.set || (t != "true" && t != "false"))
        throw BadArgument("binding SetActive on " + o->path() + ": argument must be true or false");
      o->setActive(t == "true");
      return;
    }
    if (!m) throw BadArgument("no component of " + o->path() + " has a method " + b.method);
  } else {
    throw MissingReference("binding " + b.method + ": target " +
                           (b.target.object.unset() && b.target.component.unset() ? "is not set" : "has been destroyed"));
  }
  m->call(target, argumentFor(*m, b, value));
}

void Binding::describe(Describe<Binding>& d) {
  d.field("target", &Binding::target).field("method", &Binding::method).field("argument", &Binding::argument);
}

}  // namespace platform::ui

namespace platform {

void FieldTraits<ui::BindingTarget>::load(ui::BindingTarget& f, const YAML::Node& n, LoadContext& ctx) {
  f = {};
  if (n.IsNull()) return;
  if (!n.IsScalar()) throw FieldError("expected " + name() + ", found " + detail::describeNode(n), n.Mark());
  ui::BindingTarget* target = &f;
  // The callback writes through a raw pointer, so the field must stay at its address until
  // references are resolved.
  ctx.deferReference(n, [target](GameObject* o, Component* c) {
    target->object = c ? detail::objectOf(c) : o;
    target->component = c;
  });
}

Value FieldTraits<ui::BindingTarget>::get(const ui::BindingTarget& f) {
  if (Component* c = f.component.get()) return Value::ofComponent(c);
  return Value::ofObject(f.object.get());
}

void FieldTraits<ui::BindingTarget>::copy(const ui::BindingTarget& s, ui::BindingTarget& d, const CloneContext& ctx) {
  // An unset or destroyed reference is copied as null and never reaches remap.
  GameObject* o = s.object.get();
  Component* c = s.component.get();
  d.object = o ? static_cast<GameObject*>(ctx.remap(o)) : nullptr;
  d.component = c ? static_cast<Component*>(ctx.remap(c)) : nullptr;
}

void FieldTraits<ui::BindingArgument>::load(ui::BindingArgument& f, const YAML::Node& n, LoadContext&) {
  if (n.IsNull()) {
    f = {};
    return;
  }
  if (!n.IsScalar()) throw FieldError("expected " + name() + ", found " + detail::describeNode(n), n.Mark());
  // Recorded apart from the text, so an empty string still counts as an argument and the widget's
  // own value isn't passed instead.
  f.set = true;
  f.text = n.Scalar();
}

}  // namespace platform
