#pragma once
// A call a widget makes when it is used, set in scene data:
//   onClick: [{target: "@menu", method: PlayBtn}, {target: "/Canvas/Rate:RateUsHandler", method: StarsButton, argument: 3}]
// The target is an object (the first of its components that describes the method answers) or
// one component on it. The argument is a scalar; it is read as the method's parameter type
// (integer, number, true/false or text). Without an argument, a widget that has a value of
// its own (a slider's number, a toggle's state) passes that to a method taking one.
// `SetActive` with true or false on an object that has no component answering it shows or
// hides the object: {target: "@pause_panel", method: SetActive, argument: true}.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace platform::ui {

struct BindingTarget {
  Ref<GameObject> object;
  Ref<Component> component;
};

struct BindingArgument {
  bool set = false;
  std::string text;
};

struct Binding {
  BindingTarget target;
  std::string method;
  BindingArgument argument;

  static void describe(Describe<Binding>& d);
};

// Scene bindings plus listeners added from code; calls run inside the engine's callback
// boundary, so a failing handler is logged and the others still run.
template <class... A>
class Event {
 public:
  std::vector<Binding> bindings;

  int addListener(std::function<void(A...)> fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
  }
  void removeListener(int id) { std::erase_if(listeners_, [id](auto& l) { return l.first == id; }); }
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // `site` names the event in error lines ("onClick"); `value` is offered to bound methods
  // that take one and have no argument of their own.
  void invoke(const Component& owner, const char* site, const Variant& value, A... args);

 private:
  std::vector<std::pair<int, std::function<void(A...)>>> listeners_;
  int nextId_ = 0;
};

// Calls one scene binding; throws on a missing target, method or unreadable argument.
void callBinding(const Binding& b, const Variant& value);

}  // namespace platform::ui

namespace platform {
template <>
struct FieldTraits<ui::BindingTarget> {
  static std::string name() { return "a reference to an object or a component (\"@id\", \"/path\", \"@id:Type\")"; }
  static void load(ui::BindingTarget& f, const YAML::Node& n, LoadContext& ctx);
  static Value get(const ui::BindingTarget& f);
  static void copy(const ui::BindingTarget& s, ui::BindingTarget& d, const CloneContext& ctx);
};
template <class... A>
struct FieldTraits<ui::Event<A...>> {
  static std::string name() { return FieldTraits<std::vector<ui::Binding>>::name(); }
  static void load(ui::Event<A...>& f, const YAML::Node& n, LoadContext& ctx) {
    FieldTraits<std::vector<ui::Binding>>::load(f.bindings, n, ctx);
  }
  static Value get(const ui::Event<A...>& f) { return FieldTraits<std::vector<ui::Binding>>::get(f.bindings); }
  // Listeners belong to the code that added them; a copy keeps the scene's bindings only.
  static void copy(const ui::Event<A...>& s, ui::Event<A...>& d, const CloneContext& ctx) {
    FieldTraits<std::vector<ui::Binding>>::copy(s.bindings, d.bindings, ctx);
  }
};
template <>
struct FieldTraits<ui::BindingArgument> {
  static std::string name() { return "a scalar argument (number, true/false or text)"; }
  static void load(ui::BindingArgument& f, const YAML::Node& n, LoadContext& ctx);
  static Value get(const ui::BindingArgument& f) { return f.set ? Value::of(f.text) : Value::null(); }
  static void copy(const ui::BindingArgument& s, ui::BindingArgument& d, const CloneContext&) { d = s; }
};
}  // namespace platform

#include "platform/core/engine.h"

namespace platform::ui {
template <class... A>
void Event<A...>::invoke(const Component& owner, const char* site, const Variant& value, A... args) {
  Ref<Component> self(const_cast<Component*>(&owner));
  // Copies: a handler may add or remove listeners, or destroy the widget.
  auto bound = bindings;
  auto code = listeners_;
  for (const Binding& b : bound) {
    // One site per bound method, so each broken binding is reported once.
    std::string where = std::string(site) + " " + b.method;
    Engine::current().guard(self.get(), where.c_str(), [&] { callBinding(b, value); });
  }
  for (auto& [id, fn] : code) {
    Engine::current().guard(self.get(), site, [&] { fn(args...); });
  }
}
}  // namespace platform::ui
