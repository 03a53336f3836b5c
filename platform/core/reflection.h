#pragma once
// The reflection registry: each component (and each nested record) describes its fields and
// callable methods once. Scene loading, scheduled calls and messages by name, button and
// animation-event bindings and the scenario runner's queries all read this one description.
//
//   static void describe(Describe<LevelManager>& d) {
//     d.field("Objectives", &LevelManager::Objectives).method("GameTimer", &LevelManager::GameTimer);
//   }
#include <yaml-cpp/yaml.h>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class GameObject;
class Component;
class Transform;
struct TypeInfo;

// The one argument of a named message, scheduled call or binding.
using Variant = std::variant<std::monostate, bool, int, float, std::string, vec3>;
std::string variantText(const Variant& v);
const char* variantTypeName(const Variant& v);

// A read-only view of a reflected value, for the scenario runner and dumps.
struct Value {
  enum class Kind { Null, Bool, Number, String, Vector, Object, Component, Array, Record };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  bool integral = false;
  std::string text;
  std::vector<float> vector;
  GameObject* object = nullptr;
  Component* component = nullptr;
  std::vector<Value> items;
  const TypeInfo* record = nullptr;
  const void* recordData = nullptr;

  static Value null() { return {}; }
  static Value of(bool b) { Value v; v.kind = Kind::Bool; v.boolean = b; return v; }
  static Value of(double n, bool integral = false) {
    Value v; v.kind = Kind::Number; v.number = n; v.integral = integral; return v;
  }
  static Value of(std::string s) { Value v; v.kind = Kind::String; v.text = std::move(s); return v; }
  static Value ofObject(GameObject* o) { Value v; if (o) { v.kind = Kind::Object; v.object = o; } return v; }
  static Value ofComponent(Component* c) { Value v; if (c) { v.kind = Kind::Component; v.component = c; } return v; }
  // Text for messages and dumps: numbers as numbers, texts quoted, objects by path.
  std::string describe() const;
};

// Thrown by a field loader; the scene loader adds file, line, object, component and field.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& what, YAML::Mark mark = YAML::Mark::null_mark())
      : std::runtime_error(what), mark(mark) {}
  YAML::Mark mark;
};

// Reached through a reference field: either an object (component null) or a component on one.
using RefBinder = std::function<void(GameObject* object, Component* component)>;

// What a field loader needs from the scene loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // References resolve after the whole file (or template copy) is built.
  virtual void deferReference(const YAML::Node& node, RefBinder bind) = 0;
  // Asset handles: "clip:click", "sprite:coin", "material:cat_1", "template:gangster".
  virtual const void* asset(std::string_view kind, std::string_view name, const YAML::Node& node) = 0;
  // Marks the nested field or list item being loaded ("FXAudioSource", "[2]"), so a reference
  // resolved later is reported at "SFX_Elements.FXAudioSource" rather than at the outer field.
  virtual void enterField(std::string_view /*name*/) {}
  virtual void exitField() {}
};

// Enters a nested field for as long as it lives.
class FieldScope {
 public:
  FieldScope(LoadContext& ctx, std::string_view name) : ctx_(ctx) { ctx_.enterField(name); }
  ~FieldScope() { ctx_.exitField(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  LoadContext& ctx_;
};

// Maps objects of a cloned subtree to their copies, so references inside it follow the copy.
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  virtual Object* remap(Object* original) const = 0;
};

struct FieldInfo {
  std::string name;
  std::string type;  // as said in error messages: "integer", "reference to Text", "list of float"
  std::function<void(void* self, const YAML::Node&, LoadContext&)> load;
  std::function<Value(const void* self)> get;
  std::function<void(const void* src, void* dst, const CloneContext&)> copy;
};

class BadArgument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MethodInfo {
  std::string name;
  int arity = 0;
  std::string argType;  // "" when arity is 0
  std::function<void(void* self, const Variant& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Set for component types registered by name: adds one to a scene object.
  std::function<Component*(GameObject&)> create;
  // Copies every described field (base first) from one instance to another.
  std::function<void(const void* src, void* dst, const CloneContext&)> copyAll;

  const FieldInfo* findField(std::string_view n) const;
  const MethodInfo* findMethod(std::string_view n) const;
  bool isA(const TypeInfo& other) const;
  bool isA(std::string_view typeName) const;
  // Every field including the bases', base first.
  std::vector<const FieldInfo*> allFields() const;
};

// Names of an enumeration for scene files and queries. Specialise through ADL:
//   inline std::span<const EnumName> enumNames(PlayerType) { static const EnumName n[] = {{"RFPS", 0}, ...}; return n; }
struct EnumName {
  const char* name;
  int value;
};

template <class T>
concept DescribedEnum = std::is_enum_v<T> && requires(T e) {
  { enumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
};

template <class T>
class Describe;

template <class T>
concept Record = requires(Describe<T>& d) { T::describe(d); } && std::is_class_v<T>;

template <class T>
TypeInfo& typeInfoOf();

// Helpers the templates below call without needing the full object model.
namespace detail {
Component* attachNew(GameObject& object, Component* owned, const TypeInfo& type);
Component* componentOfType(GameObject* object, const TypeInfo& type);
Component* componentMatching(GameObject* object, bool (*match)(Component*));
GameObject* objectOf(Component* c);
Transform* transformOf(GameObject* o);
std::string pathOf(GameObject* o);
std::string describeNode(const YAML::Node& n);
std::string typeDisplayName(const std::type_info& t);
}  // namespace detail

// ---- Field traits: how one field type loads from YAML, reads as a Value and clones. ----

template <class F, class Enable = void>
struct FieldTraits;

#define PRECINCT_SCALAR_TRAITS(TYPE, NAME, VALUE_EXPR, INTEGRAL)                                            \
  template <>                                                                                               \
  struct FieldTraits<TYPE> {                                                                                \
    static std::string name() { return NAME; }                                                              \
    static void load(TYPE& f, const YAML::Node& n, LoadContext&) {                                          \
      if (!n.IsScalar()) throw FieldError(std::string("expected ") + NAME + ", found " + detail::describeNode(n), n.Mark()); \
      try {                                                                                                 \
        f = n.as<TYPE>();                                                                                   \
      } catch (const YAML::Exception&) {                                                                    \
        throw FieldError(std::string("expected ") + NAME + ", found " + detail::describeNode(n), n.Mark()); \
      }                                                                                                     \
    }                                                                                                       \
    static Value get(const TYPE& f) { return VALUE_EXPR; }                                                  \
    static void copy(const TYPE& s, TYPE& d, const CloneContext&) { d = s; }                                \
  };

PRECINCT_SCALAR_TRAITS(int, "an integer", Value::of(static_cast<double>(f), true), true)
PRECINCT_SCALAR_TRAITS(float, "a number", Value::of(static_cast<double>(f)), false)
PRECINCT_SCALAR_TRAITS(double, "a number", Value::of(f), false)
PRECINCT_SCALAR_TRAITS(std::string, "a text", Value::of(f), false)
#undef PRECINCT_SCALAR_TRAITS

template <>
struct FieldTraits<bool> {
  static std::string name() { return "true or false"; }
  static void load(bool& f, const YAML::Node& n, LoadContext&) {
    if (n.IsScalar()) {
      const std::string& s = n.Scalar();
      if (s == "true" || s == "True" || s == "yes") { f = true; return; }
      if (s == "false" || s == "False" || s == "no") { f = false; return; }
    }
    throw FieldError("expected true or false, found " + detail::describeNode(n), n.Mark());
  }
  static Value get(const bool& f) { return Value::of(f); }
  static void copy(const bool& s, bool& d, const CloneContext&) { d = s; }
};

namespace detail {
void loadFloats(float* out, int count, int minCount, const YAML::Node& n, const char* what);
}

template <>
struct FieldTraits<vec2> {
  static std::string name() { return "a list of 2 numbers"; }
  static void load(vec2& f, const YAML::Node& n, LoadContext&) { detail::loadFloats(&f.x, 2, 2, n, "a list of 2 numbers"); }
  static Value get(const vec2& f) { Value v; v.kind = Value::Kind::Vector; v.vector = {f.x, f.y}; return v; }
  static void copy(const vec2& s, vec2& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<vec3> {
  static std::string name() { return "a list of 3 numbers"; }
  static void load(vec3& f, const YAML::Node& n, LoadContext&) { detail::loadFloats(&f.x, 3, 3, n, "a list of 3 numbers"); }
  static Value get(const vec3& f) { Value v; v.kind = Value::Kind::Vector; v.vector = {f.x, f.y, f.z}; return v; }
  static void copy(const vec3& s, vec3& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<vec4> {
  static std::string name() { return "a list of 4 numbers"; }
  static void load(vec4& f, const YAML::Node& n, LoadContext&) { detail::loadFloats(&f.x, 4, 4, n, "a list of 4 numbers"); }
  static Value get(const vec4& f) { Value v; v.kind = Value::Kind::Vector; v.vector = {f.x, f.y, f.z, f.w}; return v; }
  static void copy(const vec4& s, vec4& d, const CloneContext&) { d = s; }
};
// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Colour> {
  static std::string name() { return "a colour ([r, g, b, a] or \"#rrggbbaa\")"; }
  static void load(Colour& f, const YAML::Node& n, LoadContext&);
  static Value get(const Colour& f) { Value v; v.kind = Value::Kind::Vector; v.vector = {f.r, f.g, f.b, f.a}; return v; }
  static void copy(const Colour& s, Colour& d, const CloneContext&) { d = s; }
};
// A rotation given in a scene file as Euler angles in degrees.
template <>
struct FieldTraits<quat> {
  static std::string name() { return "Euler angles in degrees ([x, y, z])"; }
  static void load(quat& f, const YAML::Node& n, LoadContext&) {
    vec3 e;
    detail::loadFloats(&e.x, 3, 3, n, "Euler angles in degrees ([x, y, z])");
    f = math::euler(e);
  }
  static Value get(const quat& f) { return FieldTraits<vec3>::get(math::eulerAngles(f)); }
  static void copy(const quat& s, quat& d, const CloneContext&) { d = s; }
};

template <DescribedEnum E>
struct FieldTraits<E> {
  static std::string name() {
    std::string s = "one of";
    for (auto& e : enumNames(E{})) s += std::string(" ") + e.name;
    return s;
  }
  static void load(E& f, const YAML::Node& n, LoadContext&) {
    if (n.IsScalar()) {
      for (auto& e : enumNames(E{}))
        if (n.Scalar() == e.name) { f = static_cast<E>(e.value); return; }
      try {
        int v = n.as<int>();
        for (auto& e : enumNames(E{}))
          if (e.value == v) { f = static_cast<E>(v); return; }
      } catch (const YAML::Exception&) {
      }
    }
    throw FieldError("expected " + name() + ", found " + detail::describeNode(n), n.Mark());
  }
  static Value get(const E& f) {
    for (auto& e : enumNames(E{}))
      if (e.value == static_cast<int>(f)) return Value::of(std::string(e.name));
    return Value::of(static_cast<double>(static_cast<int>(f)), true);
  }
  static void copy(const E& s, E& d, const CloneContext&) { d = s; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string name() { return "a list of " + FieldTraits<T>::name(); }
  static void load(std::vector<T>& f, const YAML::Node& n, LoadContext& ctx) {
    if (!n.IsSequence() && !n.IsNull()) throw FieldError("expected " + name() + ", found " + detail::describeNode(n), n.Mark());
    f.clear();
    if (n.IsNull()) return;
    f.resize(n.size());
    // Element addresses must stay put while references are pending, so size first, then fill.
    for (std::size_t i = 0; i < n.size(); ++i) {
      FieldScope item(ctx, "[" + std::to_string(i) + "]");
      try {
        FieldTraits<T>::load(f[i], n[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what(), e.mark.is_null() ? n[i].Mark() : e.mark);
      }
    }
  }
  static Value get(const std::vector<T>& f) {
    Value v;
    v.kind = Value::Kind::Array;
    v.items.reserve(f.size());
    for (auto& e : f) v.items.push_back(FieldTraits<T>::get(e));
    return v;
  }
  static void copy(const std::vector<T>& s, std::vector<T>& d, const CloneContext& ctx) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(s[i], d[i], ctx);
  }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct FieldTraits<Ref<T>> {
  static std::string name() { return "a reference to " + refTarget(); }
  static std::string refTarget() {
    if constexpr (std::is_same_v<T, GameObject>) return "an object";
    else if constexpr (std::is_same_v<T, Transform>) return "an object (its Transform)";
    else return "a " + typeInfoOf<T>().name;
  }
  static void load(Ref<T>& f, const YAML::Node& n, LoadContext& ctx) {
    if (n.IsNull()) { f.reset(); return; }
    if (!n.IsScalar()) throw FieldError("expected " + name() + " (\"@id\" or \"/path\"), found " + detail::describeNode(n), n.Mark());
    Ref<T>* target = &f;
    YAML::Mark mark = n.Mark();
    ctx.deferReference(n, [target, mark](GameObject* o, Component* c) {
      if constexpr (std::is_same_v<T, GameObject>) {
        *target = c ? detail::objectOf(c) : o;
      } else if constexpr (std::is_same_v<T, Transform>) {
        *target = detail::transformOf(c ? detail::objectOf(c) : o);
      } else {
        Component* found = c ? (dynamic_cast<T*>(c) ? c : nullptr)
                             : detail::componentMatching(o, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        if (!found)
          throw FieldError("expected a reference to " + refTarget() + "; " + detail::pathOf(c ? detail::objectOf(c) : o) +
                               " has none",
                           mark);
        *target = static_cast<T*>(found);
      }
    });
  }
  static Value get(const Ref<T>& f) {
    T* p = f.get();
    if constexpr (std::is_same_v<T, GameObject>) return Value::ofObject(p);
    else return Value::ofComponent(p);
  }
  static void copy(const Ref<T>& s, Ref<T>& d, const CloneContext& ctx) {
    T* p = s.get();
    d = p ? static_cast<T*>(ctx.remap(p)) : nullptr;
  }
};

template <Record R>
  requires(!std::is_base_of_v<Object, R>)
struct FieldTraits<R> {
  static std::string name() { return "a " + typeInfoOf<R>().name + " record"; }
  static void load(R& f, const YAML::Node& n, LoadContext& ctx);
  static Value get(const R& f) {
    Value v;
    v.kind = Value::Kind::Record;
    v.record = &typeInfoOf<R>();
    v.recordData = &f;
    return v;
  }
  static void copy(const R& s, R& d, const CloneContext& ctx) { typeInfoOf<R>().copyAll(&s, &d, ctx); }
};

// Loads a mapping of field values onto one described instance (used for records and components).
void loadFields(const TypeInfo& type, void* self, const YAML::Node& n, LoadContext& ctx);

template <Record R>
  requires(!std::is_base_of_v<Object, R>)
void FieldTraits<R>::load(R& f, const YAML::Node& n, LoadContext& ctx) {
  if (!n.IsMap() && !n.IsNull()) throw FieldError("expected " + name() + " (a mapping of fields), found " + detail::describeNode(n), n.Mark());
  if (n.IsMap()) loadFields(typeInfoOf<R>(), &f, n, ctx);
}

// ---- Method argument conversion ----
template <class A>
A fromVariant(const Variant& v) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  } else if constexpr (std::is_same_v<D, int>) {
    if (auto* i = std::get_if<int>(&v)) return *i;
  } else if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
  } else if constexpr (std::is_same_v<D, vec3>) {
    if (auto* p = std::get_if<vec3>(&v)) return *p;
  } else if constexpr (std::is_same_v<D, Variant>) {
    return v;
  } else {
    static_assert(sizeof(D) == 0, "unsupported method argument type");
  }
  throw BadArgument(std::string("expected ") + detail::typeDisplayName(typeid(D)) + ", got " + variantTypeName(v));
}

// Hook for methods returning a routine: the engine starts it on the component.
class Routine;
namespace detail {
void startRoutineOn(void* self, const TypeInfo& type, Routine&& r);
}

template <class T>
class Describe {
 public:
  explicit Describe(TypeInfo& info) : info_(info) {}

  template <class F>
  Describe& field(std::string name, F T::*member) {
    FieldInfo fi;
    fi.name = std::move(name);
    fi.type = FieldTraits<F>::name();
    fi.load = [member](void* self, const YAML::Node& n, LoadContext& ctx) {
      FieldTraits<F>::load(static_cast<T*>(self)->*member, n, ctx);
    };
    fi.get = [member](const void* self) { return FieldTraits<F>::get(static_cast<const T*>(self)->*member); };
    fi.copy = [member](const void* src, void* dst, const CloneContext& ctx) {
      FieldTraits<F>::copy(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member, ctx);
    };
    info_.fields.push_back(std::move(fi));
    return *this;
  }

  template <class R, class... A>
  Describe& method(std::string name, R (T::*fn)(A...)) {
    return addMethod<R, A...>(std::move(name), [fn](T* t, auto&&... a) -> R { return (t->*fn)(std::forward<decltype(a)>(a)...); });
  }
  // Queries (const methods) are callable by name too; their result is dropped.
  template <class R, class... A>
  Describe& method(std::string name, R (T::*fn)(A...) const) {
    return addMethod<R, A...>(std::move(name), [fn](T* t, auto&&... a) -> R { return (t->*fn)(std::forward<decltype(a)>(a)...); });
  }

  // Includes a described base class's fields and methods (looked up through the base).
  template <class B>
  Describe& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = &typeInfoOf<B>();
    return *this;
  }

 private:
  template <class R, class... A, class F>
  Describe& addMethod(std::string name, F invokeOn) {
    static_assert(sizeof...(A) <= 1, "methods callable by name take at most one argument");
    MethodInfo mi;
    mi.name = std::move(name);
    mi.arity = sizeof...(A);
    if constexpr (sizeof...(A) == 1) mi.argType = (detail::typeDisplayName(typeid(std::decay_t<A>)), ...);
    TypeInfo* info = &info_;
    mi.call = [invokeOn, info](void* self, const Variant& arg) {
      T* t = static_cast<T*>(self);
      auto invoke = [&]() -> R {
        if constexpr (sizeof...(A) == 0) return invokeOn(t);
        else return invokeOn(t, fromVariant<A...>(arg));
      };
      if constexpr (std::is_same_v<R, void>) invoke();
      else if constexpr (std::is_same_v<R, Routine>) detail::startRoutineOn(self, *info, invoke());
      else (void)invoke();
    };
    info_.methods.push_back(std::move(mi));
    return *this;
  }

  TypeInfo& info_;
};

// The description of T, built once on first use from T::describe when it has one.
template <class T>
TypeInfo& typeInfoOf() {
  static TypeInfo* info = [] {
    auto* ti = new TypeInfo;  // lives for the program, like the type itself
    ti->name = detail::typeDisplayName(typeid(T));
    ti->type = typeid(T);
    if constexpr (requires(Describe<T>& d) { T::describe(d); }) {
      Describe<T> d(*ti);
      T::describe(d);
    }
    if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      ti->create = [ti](GameObject& go) -> Component* { return detail::attachNew(go, new T(), *ti); };
    }
    ti->copyAll = [ti](const void* src, void* dst, const CloneContext& ctx) {
      for (const FieldInfo* f : ti->allFields()) f->copy(src, dst, ctx);
    };
    return ti;
  }();
  return *info;
}

// Registration by name: scene files name component types and records by this name.
namespace registry {
void add(TypeInfo& info);
TypeInfo* find(std::string_view name);
std::vector<const TypeInfo*> all();
}  // namespace registry

// Registers T under `name` (default: its class name without namespaces). Idempotent.
template <class T>
TypeInfo& registerType(std::string name = {}) {
  TypeInfo& ti = typeInfoOf<T>();
  if (!name.empty()) ti.name = std::move(name);
  registry::add(ti);
  return ti;
}

}  // namespace platform
