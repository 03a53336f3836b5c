/*
 * Turns reflected values into text, searches type descriptions and fills instances from YAML.
 * loadFields() matches each key to a field found along the base chain and runs that field's
 * loader, which for a nested record comes back into loadFields(). Failures travel up as
 * FieldError, each level adding its own field name. describe() goes the other way, reading records
 * through the same field descriptions. The name registry is the shared state here; it holds
 * pointers to descriptions it does not own.
 */
#include "platform/core/reflection.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdio>
#include <map>

#include "platform/core/game_object.h"

namespace platform {

std::string variantText(const Variant& v) {
  struct V {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return fmt::format("{}", f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const vec3& p) const { return fmt::format("[{}, {}, {}]", p.x, p.y, p.z); }
  };
  return std::visit(V{}, v);
}

const char* variantTypeName(const Variant& v) {
  // Indexed by the variant's alternative, so the order must follow the declaration of Variant.
  static const char* names[] = {"nothing", "bool", "int", "float", "string", "vec3"};
  return names[v.index()];
}

static std::string numberText(double n, bool integral) {
  // Integers are held as doubles in a Value; the cast prints them without a fraction or exponent.
  if (integral) return std::to_string(static_cast<long long>(n));
  std::string s = fmt::format("{}", n);
  return s;
}

// Arrays and records recurse. Objects, components and records are reached through plain pointers,
// so what they point at must still exist when this runs.
std::string Value::describe() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return boolean ? "true" : "false";
    case Kind::Number: return numberText(number, integral);
    case Kind::String: return "\"" + text + "\"";
    case Kind::Vector: {
      std::string s = "[";
      for (std::size_t i = 0; i < vector.size(); ++i) s += (i ? ", " : "") + fmt::format("{}", vector[i]);
      return s + "]";
    }
    case Kind::Object: return object->path();
    case Kind::Component: return component->gameObject().path() + ":" + component->typeInfo().name;
    case Kind::Array: {
      std::string s = "[";
      for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i].describe();
      return s + "]";
    }
    case Kind::Record: {
      std::string s = "{";
      bool first = true;
      for (const FieldInfo* f : record->allFields()) {
        // Fields are read from the record now, not when the Value was made, so the text shows
        // their current contents.
        s += (first ? "" : ", ") + f->name + ": " + f->get(recordData).describe();
        first = false;
      }
      return s + "}";
    }
  }
  return "?";
}

// Searches from the type itself towards its bases, so a derived field hides a base field of the
// same name.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool TypeInfo::isA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  // Walking goes from derived to base; inserting at the front turns that round so base fields come
  // first.
  for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : chain)
    for (auto& f : t->fields) out.push_back(&f);
  return out;
}

namespace detail {

std::string describeNode(const YAML::Node& n) {
  switch (n.Type()) {
    case YAML::NodeType::Null: return "nothing";
    case YAML::NodeType::Scalar: return "'" + n.Scalar() + "'";
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Map: return "a mapping";
    default: return "nothing";
  }
}

std::string typeDisplayName(const std::type_info& t) {
  int status = 0;
  char* raw = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string s = status == 0 && raw ? raw : t.name();
  // The demangler allocates with malloc, so the buffer is released with free once copied; freeing
  // null after a failure does nothing.
  std::free(raw);
  if (s.rfind("std::__cxx11::basic_string", 0) == 0) return "string";
  // Drop namespaces but keep template arguments readable.
  auto lt = s.find('<');
  // Searching back from the first '<' ignores any '::' inside template arguments: a::List<b::Item>
  // becomes List<b::Item>. Without a '<' the whole name is searched.
  auto colon = s.rfind("::", lt);
  if (colon != std::string::npos) s = s.substr(colon + 2);
  return s;
}

// Accepts minCount to count numbers and writes only as many as the list holds, so the caller must
// preset the optional ones. A bad item throws after earlier ones have already been written.
void loadFloats(float* out, int count, int minCount, const YAML::Node& n, const char* what) {
  if (!n.IsSequence() || static_cast<int>(n.size()) < minCount || static_cast<int>(n.size()) > count)
    throw FieldError(std::string("expected ") + what + ", found " + describeNode(n), n.Mark());
  for (int i = 0; i < static_cast<int>(n.size()); ++i) {
    try {
      out[i] = n[static_cast<std::size_t>(i)].as<float>();
    } catch (const YAML::Exception&) {
      throw FieldError(std::string("expected ") + what + ", found " + describeNode(n[static_cast<std::size_t>(i)]) +
                           " in it",
                       n[static_cast<std::size_t>(i)].Mark());
    }
  }
}

}  // namespace detail

void FieldTraits<Colour>::load(Colour& f, const YAML::Node& n, LoadContext&) {
  if (n.IsScalar() && !n.Scalar().empty() && n.Scalar()[0] == '#') {
    const std::string& s = n.Scalar();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int got = 0;
    // The length picks the format, so short forms such as #fff leave got at 0 and are refused.
    // "#ff8000" reads 255, 128, 0 and yields (1, 0.502, 0) with alpha 1.
    if (s.size() == 7) got = std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b);
    else if (s.size() == 9) got = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a);
    if (got < 3) throw FieldError("expected " + name() + ", found '" + s + "'", n.Mark());
    f = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  // A list of three numbers leaves alpha at this 1.
  float v[4] = {1, 1, 1, 1};
  detail::loadFloats(v, 4, 3, n, "a colour ([r, g, b, a] or \"#rrggbbaa\")");
  f = {v[0], v[1], v[2], v[3]};
}

// Fields are set in file order, and those not mentioned keep the value they had. An error stops
// the loop with the earlier fields already changed.
void loadFields(const TypeInfo& type, void* self, const YAML::Node& n, LoadContext& ctx) {
  for (auto it = n.begin(); it != n.end(); ++it) {
    std::string key = it->first.Scalar();
    const FieldInfo* f = type.findField(key);
    if (!f) {
      std::string known;
      for (const FieldInfo* k : type.allFields()) known += (known.empty() ? "" : ", ") + k->name;
      throw FieldError("unknown field '" + key + "' of " + type.name + (known.empty() ? " (it has no fields)" : " (fields: " + known + ")"),
                       it->first.Mark());
    }
    FieldScope nested(ctx, key);
    try {
      f->load(self, it->second, ctx);
    } catch (const FieldError& e) {
      // Each level prefixes its name, giving texts like "field A: field B: expected a number". The
      // innermost known position is kept, since it points closest to the mistake.
      throw FieldError("field " + key + ": " + e.what(), e.mark.is_null() ? it->second.Mark() : e.mark);
    }
  }
}

namespace registry {
namespace {
// The transparent comparison lets find() search by string_view without building a string; the
// ordered map makes all() return types sorted by registered name.
std::map<std::string, TypeInfo*, std::less<>>& table() {
  static std::map<std::string, TypeInfo*, std::less<>> t;
  return t;
}
}  // namespace

// A later type registered under the same name takes the entry over.
void add(TypeInfo& info) { table()[info.name] = &info; }

TypeInfo* find(std::string_view name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> all() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : table()) out.push_back(t);
  return out;
}
}  // namespace registry

}  // namespace platform
