/*
 * Reads scene files in YAML and turns them into game objects. Reading comes first: parseObject()
 * and the functions round it check the tree and expand templates and includes into ObjectSpec
 * values, while problems gather in a Reporter. Then a Builder makes an object from each spec and,
 * once they all exist, resolve() binds the references between them. FileSceneJob cuts this into
 * steps and holds the objects outside every scene until commit(), so a file with a problem does
 * not reach the scene. install() hands the engine the two entry points it calls.
 */
#include "platform/scene_file/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/bounded_yaml.h"

namespace fs = std::filesystem;

namespace platform {

// Friend of the engine: moves staged roots in and out of the active scene.
class SceneBuilder {
 public:
  // A staged object belongs to no scene until it is committed, so nothing in it wakes.
  static void unroot(GameObject* o) {
    Engine::current().removeRoot(o);
    Engine::current().setSceneRecursive(o, 0);
  }
  static void root(GameObject* o) {
    Engine& e = Engine::current();
    e.addRoot(o, e.scenes_.activeHandle);
    e.setSceneRecursive(o, e.scenes_.activeHandle);
    e.refreshActive(*o);
  }
  static void discard(GameObject* o) { Engine::current().destroyNow(o); }
  static void setSceneId(GameObject* o, std::string id) { o->sceneId_ = std::move(id); }
  static void setActiveSelf(GameObject* o, bool on) { o->activeSelf_ = on; }
};

namespace scene_file {

// Builds one line such as "scenes/a.yaml:12:5: object /Root/Lamp, component Light, field range:
// expected a number". Parts that are empty are left out, and a line of 0 means that no position is
// known.
std::string Diagnostic::text() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
  s += ":";
  std::string where;
  if (!object.empty()) where += "object " + object;
  if (!component.empty()) where += (where.empty() ? "component " : ", component ") + component;
  if (!field.empty()) where += (where.empty() ? "field " : ", field ") + field;
  if (!where.empty()) s += " " + where + ":";
  return s + " " + message;
}

static std::string joinDiagnostics(const std::vector<Diagnostic>& d) {
  std::string s;
  for (auto& x : d) s += (s.empty() ? "" : "\n") + x.text();
  return s;
}

// The base class is initialised before the member, so the text is joined from `d` before `d` is
// moved away.
SceneFileError::SceneFileError(std::vector<Diagnostic> d) : std::runtime_error(joinDiagnostics(d)), diagnostics_(std::move(d)) {}

namespace {

struct Where {
  std::string file;
  YAML::Mark mark = YAML::Mark::null_mark();
};

// The value stays a YAML node until the component's own field loader reads it, so its type is not
// checked while the file is parsed. Copies of the node share one tree and keep it alive.
struct FieldSpec {
  std::string name;
  YAML::Node value;
  Where where;
};

struct ComponentSpec {
  std::string type;
  Where where;
  std::optional<bool> enabled;
  std::vector<FieldSpec> fields;
};

// One object as the file describes it, with its template already merged in. Optional members tell
// "not given" from a value equal to the default, which mergeInto() needs so that it overrides only
// what was written; name and id use an empty string for that.
struct ObjectSpec {
  std::string name;
  std::string id;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<vec3> position, rotation, scale;
  Where where;
  std::vector<ComponentSpec> components;
  std::vector<ObjectSpec> children;
};

// Collects problems as it goes so one run reports all of them.
class Reporter {
 public:
  void add(const Where& w, std::string object, std::string component, std::string field, std::string message) {
    Diagnostic d;
    d.file = w.file;
    if (!w.mark.is_null()) {
      d.line = w.mark.line + 1;
      d.column = w.mark.column + 1;
    }
    d.object = std::move(object);
    d.component = std::move(component);
    d.field = std::move(field);
    d.message = std::move(message);
    list.push_back(std::move(d));
  }
  std::vector<Diagnostic> list;
};

Where at(const std::string& file, const YAML::Node& n) { return {file, n.Mark()}; }

// ---------------------------------------------------------------- parsing into descs

const std::set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position", "rotation",
                                           "scale", "rect", "components", "children", "template"};

// Gives nothing both when the key is missing and when the value is bad, but only a bad value is
// reported. A list such as [1, x, 3] makes as<float>() throw, and the empty catch lets it fall
// through to the same message as a list of the wrong length.
std::optional<vec3> readVec3(const YAML::Node& n, const std::string& file, const std::string& path, const char* key,
                             Reporter& r) {
  if (!n[key]) return std::nullopt;
  YAML::Node v = n[key];
  if (v.IsSequence() && v.size() == 3) {
    try {
      return vec3{v[0].as<float>(), v[1].as<float>(), v[2].as<float>()};
    } catch (const YAML::Exception&) {
    }
  }
  r.add(at(file, v), path, "", key, "expected a list of 3 numbers, found " + detail::describeNode(v));
  return std::nullopt;
}

void mergeInto(ObjectSpec& base, ObjectSpec&& over);

// What one file or template copy may grow to. Aliases and templates repeat subtrees, so a
// short file can ask for millions of objects, or for an object inside itself.
constexpr std::size_t kMaxObjects = 20000;
constexpr std::size_t kMaxObjectDepth = 64;
constexpr int kMaxTemplateDepth = 16;

// A template read once in a file, then copied for each further use.
struct ReadTemplate {
  ObjectSpec tree;
  std::size_t objects = 0;  // its root and everything under it
  // A failed reading is stored too, so later uses of the template neither read it nor report it
  // again.
  bool ok = false;
};

// State shared by the whole reading of one document, across its templates and included files, so
// the bounds count everything together. `open`, `reading` and `including` are stacks that show the
// way down to the current node; `templates` and `included` only gather.
struct Expansion {
  std::size_t objects = 0;
  int templateDepth = 0;
  // The object nodes being read, outermost first: an alias can make one its own descendant.
  std::vector<YAML::Node> open;
  std::map<std::string, ReadTemplate> templates;
  std::vector<std::string> reading;  // templates being read, outermost first
  std::vector<std::string> including;  // files being included, outermost first
  std::vector<std::string> included;   // every file read through an include
  bool stopped = false;  // a bound was crossed and reported: read no further
};

constexpr std::size_t kMaxIncludeDepth = 8;

// With `stopped` set, parseObject() and parseObjectList() start no further objects, so the bound
// is reported once and not again for each object that follows.
void tooManyObjects(const Where& where, const std::string& path, Reporter& r, Expansion& x) {
  r.add(where, path, "", "",
        "the file builds more than " + std::to_string(kMaxObjects) + " objects (aliases or templates repeating a subtree?)");
  x.stopped = true;
}

bool parseObject(const YAML::Node& n, const std::string& file, const std::string& parentPath, ObjectSpec& out,
                 Reporter& r, Expansion& x);
void parseObjectList(const YAML::Node& list, const std::string& file, const std::string& parentPath,
                     std::vector<ObjectSpec>& out, Reporter& r, Expansion& x);
std::string readFile(const std::string& file, Reporter& r);
YAML::Node parseYaml(std::string_view text, const std::string& file, Reporter& r);

// Fills `out` with the template's tree, over which the caller then merges its own keys. The first
// use parses the template and stores the result with its object count; later uses copy it and only
// add that count. With a template of 5 objects, the naming object has brought the count to 1, the
// decrement takes it to 0 and the template adds 5, so the total is 5 and not 6.
bool parseTemplateBase(const std::string& name, const YAML::Node& where, const std::string& file, const std::string& path,
                       ObjectSpec& out, Reporter& r, Expansion& x) {
  const Template* tpl = Assets::templ(name);
  if (!tpl) {
    r.add(at(file, where), path, "", "template", "no template named '" + name + "' in templates/");
    return false;
  }
  --x.objects;  // the template's root is the object that names it, counted already
  if (auto it = x.templates.find(name); it != x.templates.end()) {
    if (!it->second.ok) return false;  // reported at its first use
    x.objects += it->second.objects;
    if (x.objects > kMaxObjects) {
      tooManyObjects(at(file, where), path, r, x);
      return false;
    }
    out = ObjectSpec(it->second.tree);  // `out` is empty: its fields are copied, never assigned
    return true;
  }
  if (x.templateDepth >= kMaxTemplateDepth) {
    r.add(at(file, where), path, "", "template",
          "templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep");
    return false;
  }
  // A name still on the stack is being read further up, so reading it again would not end. The
  // lookup above does not find it, because a result is stored only after its parse returns.
  if (std::find(x.reading.begin(), x.reading.end(), name) != x.reading.end()) {
    r.add(at(file, where), path, "", "template", "template '" + name + "' includes itself");
    return false;
  }
  ++x.templateDepth;
  x.reading.push_back(name);
  std::size_t before = x.objects;
  bool ok = parseObject(tpl->root(), tpl->file(), "", out, r, x);
  x.reading.pop_back();
  --x.templateDepth;
  x.templates.emplace(name, ReadTemplate{out, x.objects - before, ok});
  return ok;
}

// Reads one object with its components and children into `out`. It returns false only when there
// is no object to use; a bad key or value is reported and reading goes on, so one run finds
// further problems. The caller must therefore look at the Reporter before it builds anything. The
// template is read into `desc`, this node's own keys into `own`, and the two are merged at the
// end.
bool parseObject(const YAML::Node& n, const std::string& file, const std::string& parentPath, ObjectSpec& out,
                 Reporter& r, Expansion& x) {
  if (x.stopped) return false;
  if (!n.IsMap()) {
    r.add(at(file, n), parentPath, "", "", "expected an object (a mapping with name, components, children), found " +
                                               detail::describeNode(n));
    return false;
  }
  // is() compares node identity, not content, so two equal objects written out are fine, and so is
  // an alias used twice side by side. Only an alias to an object still being read would recurse
  // without end.
  for (const YAML::Node& o : x.open)
    if (o.is(n)) {
      r.add(at(file, n), parentPath, "", "children",
            "the object contains itself (an alias in its children refers back to it)");
      x.stopped = true;
      return false;
    }
  if (x.open.size() >= kMaxObjectDepth) {
    r.add(at(file, n), parentPath, "", "children", "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep");
    x.stopped = true;
    return false;
  }
  if (++x.objects > kMaxObjects) {
    tooManyObjects(at(file, n), parentPath, r, x);
    return false;
  }
  x.open.push_back(n);
  // The destructor pops the node however the function is left, an exception included.
  struct Close {
    Expansion& x;
    ~Close() { x.open.pop_back(); }
  } close{x};
  std::string guessName = n["name"] && n["name"].IsScalar() ? n["name"].Scalar() : "";
  std::string path = parentPath + "/" + (guessName.empty() ? "?" : guessName);
  ObjectSpec desc;
  if (n["template"]) {
    if (!n["template"].IsScalar()) {
      r.add(at(file, n["template"]), path, "", "template", "expected a template name");
    } else {
      std::string t = n["template"].Scalar();
      if (t.rfind("template:", 0) == 0) t = t.substr(9);
      // The result is not looked at: after a failed template `desc` may be empty, but the object's
      // own keys are still checked. An object without a name is shown in messages by its template,
      // until the name of the template's root is known.
      parseTemplateBase(t, n["template"], file, path == parentPath + "/?" ? parentPath + "/(template " + t + ")" : path, desc, r, x);
    }
    if (guessName.empty()) path = parentPath + "/" + desc.name;
  }
  ObjectSpec own;
  own.where = at(file, n);
  for (auto it = n.begin(); it != n.end(); ++it) {
    std::string key = it->first.Scalar();
    if (!kObjectKeys.count(key))
      r.add(at(file, it->first), path, "", key,
            "unknown key '" + key + "' (an object has name, id, tag, layer, active, position, rotation, scale, rect, "
            "components, children, template)");
  }
  if (n["name"]) {
    if (!n["name"].IsScalar() || n["name"].Scalar().empty()) r.add(at(file, n["name"]), path, "", "name", "expected a name");
    else own.name = n["name"].Scalar();
  } else if (!n["template"]) {
    r.add(at(file, n), path, "", "name", "every object needs a name");
  }
  if (n["id"]) own.id = n["id"].as<std::string>("");
  if (n["tag"]) own.tag = n["tag"].as<std::string>("");
  if (n["layer"]) {
    try {
      int l = n["layer"].as<int>();
      if (l < 0 || l > 31) throw YAML::Exception(n["layer"].Mark(), "range");
      own.layer = l;
    } catch (const YAML::Exception&) {
      r.add(at(file, n["layer"]), path, "", "layer", "expected a layer number 0..31, found " + detail::describeNode(n["layer"]));
    }
  }
  if (n["active"]) {
    std::string a = n["active"].IsScalar() ? n["active"].Scalar() : "";
    if (a == "true" || a == "false") own.active = a == "true";
    else r.add(at(file, n["active"]), path, "", "active", "expected true or false, found " + detail::describeNode(n["active"]));
  }
  own.position = readVec3(n, file, path, "position", r);
  own.rotation = readVec3(n, file, path, "rotation", r);
  own.scale = readVec3(n, file, path, "scale", r);
  // `rect` is short for a RectTransform component. It goes in before the listed components, so it
  // is created before them.
  if (n["rect"]) {
    ComponentSpec rect;
    rect.type = "RectTransform";
    rect.where = at(file, n["rect"]);
    if (!n["rect"].IsMap()) {
      r.add(at(file, n["rect"]), path, "RectTransform", "rect", "expected a mapping of RectTransform fields");
    } else {
      for (auto it = n["rect"].begin(); it != n["rect"].end(); ++it)
        rect.fields.push_back({it->first.Scalar(), it->second, at(file, it->first)});
    }
    own.components.push_back(std::move(rect));
  }
  if (n["components"]) {
    YAML::Node list = n["components"];
    if (!list.IsSequence()) {
      r.add(at(file, list), path, "", "components", "expected a list of components, found " + detail::describeNode(list));
    } else {
      for (auto c : list) {
        ComponentSpec cs;
        cs.where = at(file, c);
        if (!c.IsMap() || !c["type"] || !c["type"].IsScalar()) {
          r.add(at(file, c), path, "", "", "each component needs 'type: Name'");
          continue;
        }
        cs.type = c["type"].Scalar();
        for (auto it = c.begin(); it != c.end(); ++it) {
          std::string key = it->first.Scalar();
          if (key == "type") continue;
          if (key == "enabled") {
            std::string v = it->second.IsScalar() ? it->second.Scalar() : "";
            if (v == "true" || v == "false") cs.enabled = v == "true";
            else r.add(at(file, it->second), path, cs.type, "enabled", "expected true or false");
            continue;
          }
          cs.fields.push_back({key, it->second, at(file, it->first)});
        }
        own.components.push_back(std::move(cs));
      }
    }
  }
  if (n["children"]) {
    YAML::Node list = n["children"];
    if (!list.IsSequence()) {
      r.add(at(file, list), path, "", "children", "expected a list of objects, found " + detail::describeNode(list));
    } else {
      parseObjectList(list, file, path, own.children, r, x);
    }
  }
  if (n["template"]) {
    mergeInto(desc, std::move(own));
    out = std::move(desc);
  } else {
    out = std::move(own);
  }
  return true;
}

// `- include: levels/chapter_1/level_1.yaml` in a list of objects stands for the objects of that
// file (a list of objects, `objects:` and a list, or one object), in its place. The name is a
// path inside the content folder, so a file included from anywhere reads the same. One scene,
// one namespace: ids and paths of included objects resolve against the whole scene.
bool isInclude(const YAML::Node& n) { return n.IsMap() && n["include"]; }

fs::path contentRoot(const std::string& includingFile) {
  if (!Assets::contentDir().empty()) return Assets::contentDir();
  // Without loaded content (a tool on loose files) the folder above the including file's stands
  // in: a scene in scenes/ or a level in levels/ names its includes from the content folder.
  return fs::path(includingFile).parent_path().parent_path();
}

void parseInclude(const YAML::Node& n, const std::string& file, const std::string& parentPath,
                  std::vector<ObjectSpec>& out, Reporter& r, Expansion& x) {
  for (auto it = n.begin(); it != n.end(); ++it)
    if (it->first.Scalar() != "include")
      r.add(at(file, it->first), parentPath, "", it->first.Scalar(),
            "unknown key '" + it->first.Scalar() + "' beside include (an include names one file and nothing else)");
  YAML::Node name = n["include"];
  if (!name.IsScalar() || name.Scalar().empty()) {
    r.add(at(file, name), parentPath, "", "include", "expected a file inside the content folder, found " + detail::describeNode(name));
    return;
  }
  // Normalising first folds the inner dots, so "levels/../../x" becomes "../x" and is refused,
  // while "levels/a/../b.yaml" becomes "levels/b.yaml". It also makes such spellings equal for the
  // search through `including`.
  fs::path rel = fs::path(name.Scalar()).lexically_normal();
  if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
    r.add(at(file, name), parentPath, "", "include",
          "'" + name.Scalar() + "' is not inside the content folder (name it from there: levels/…)");
    return;
  }
  std::string target = (contentRoot(file) / rel).string();
  if (std::find(x.including.begin(), x.including.end(), target) != x.including.end()) {
    r.add(at(file, name), parentPath, "", "include", "'" + name.Scalar() + "' includes itself");
    return;
  }
  if (x.including.size() >= kMaxIncludeDepth) {
    r.add(at(file, name), parentPath, "", "include", "includes nest more than " + std::to_string(kMaxIncludeDepth) + " deep");
    return;
  }
  // readFile() reports without a line, so its message goes to a throwaway Reporter, and the one
  // passed on points at the include that named the file.
  Reporter local;
  std::string text = readFile(target, local);
  if (!local.list.empty()) {
    r.add(at(file, name), parentPath, "", "include", "cannot open the included file " + target);
    return;
  }
  std::size_t before = r.list.size();
  YAML::Node root = parseYaml(text, target, r);
  if (r.list.size() != before) return;  // reported with the included file's line
  // Made, never assigned: assigning a node writes through into the one it refers to.
  const bool wrapped = root.IsMap() && root["objects"];
  YAML::Node list = wrapped ? root["objects"] : root;
  if (wrapped) {
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it->first.Scalar() != "objects")
        r.add(at(target, it->first), parentPath, "", it->first.Scalar(), "unknown top-level key (an included file has 'objects:')");
  } else if (root.IsMap()) {
    // A mapping without `objects` is one object. The stack is pushed round the parse so that a
    // nested include of the same file is caught, while two includes of it side by side are
    // allowed.
    ObjectSpec one;
    x.included.push_back(target);
    x.including.push_back(target);
    if (parseObject(root, target, parentPath, one, r, x)) out.push_back(std::move(one));
    x.including.pop_back();
    return;
  } else if (root.IsNull()) {
    x.included.push_back(target);
    return;  // an empty file adds nothing
  }
  if (!list.IsSequence()) {
    r.add(at(target, list), parentPath, "", "", "expected a list of objects, found " + detail::describeNode(list));
    return;
  }
  x.included.push_back(target);
  x.including.push_back(target);
  parseObjectList(list, target, parentPath, out, r, x);
  x.including.pop_back();
}

// An object that cannot be read is reported and left out, and the list goes on unless a bound was
// crossed. An include adds its objects at its own place, so `out` keeps the order of the file.
void parseObjectList(const YAML::Node& list, const std::string& file, const std::string& parentPath,
                     std::vector<ObjectSpec>& out, Reporter& r, Expansion& x) {
  for (auto c : list) {
    if (x.stopped) return;
    if (isInclude(c)) {
      parseInclude(c, file, parentPath, out, r, x);
      continue;
    }
    ObjectSpec s;
    if (parseObject(c, file, parentPath, s, r, x)) out.push_back(std::move(s));
  }
}

// Points `dst` at `src`'s node. Assigning one YAML::Node to another writes the value through
// into the node `dst` refers to (the template's own tree), so descs never assign nodes: they
// rebind, and their vectors only ever grow (growth moves by construction, never by assignment).
void rebind(YAML::Node& dst, const YAML::Node& src) {
  // Ending the old Node and constructing a new one in its place avoids the assignment. `src` must
  // not be `dst` itself, since it would then be read after its destructor ran.
  dst.~Node();
  new (&dst) YAML::Node(src);
}

// Template overrides: scalar properties replace; components merge by type (fields override,
// new types append); children merge by name (new ones append).
void mergeInto(ObjectSpec& base, ObjectSpec&& over) {
  if (!over.name.empty()) base.name = over.name;
  if (!over.id.empty()) base.id = over.id;
  if (over.tag) base.tag = over.tag;
  if (over.layer) base.layer = over.layer;
  if (over.active) base.active = over.active;
  if (over.position) base.position = over.position;
  if (over.rotation) base.rotation = over.rotation;
  if (over.scale) base.scale = over.scale;
  // From here on, messages about the object point at the place that uses the template, not at the
  // template's file; each field keeps its own position.
  base.where = over.where;
  // Take a template whose Light has intensity 1 and range 5: an object that lists Light with
  // intensity 3 ends with intensity 3 and range 5. The first base component of the type takes the
  // overrides.
  for (auto& oc : over.components) {
    auto it = std::find_if(base.components.begin(), base.components.end(), [&](auto& c) { return c.type == oc.type; });
    if (it == base.components.end()) {
      base.components.push_back(std::move(oc));
      continue;
    }
    if (oc.enabled) it->enabled = oc.enabled;
    for (auto& f : oc.fields) {
      auto fit = std::find_if(it->fields.begin(), it->fields.end(), [&](auto& x) { return x.name == f.name; });
      if (fit == it->fields.end()) {
        it->fields.push_back(std::move(f));
      } else {
        fit->where = f.where;
        rebind(fit->value, f.value);
      }
    }
  }
  for (auto& och : over.children) {
    auto it = std::find_if(base.children.begin(), base.children.end(), [&](auto& c) { return c.name == och.name; });
    if (it == base.children.end()) base.children.push_back(std::move(och));
    else mergeInto(*it, std::move(och));
  }
}

// ---------------------------------------------------------------- building

struct PendingRef {
  // What a reference needs once the objects exist: the binder, and copies of the place names,
  // since the Builder's current ones have moved on by then.
  YAML::Node node;
  RefBinder bind;
  Where where;
  std::string object, component, field;
};

// Turns specs into objects and serves as the LoadContext that field loaders call back. References
// are looked up by id and path only after the objects are built, so they may point forward in the
// file; resolve() must therefore run after the last buildOne().
class Builder final : public LoadContext {
 public:
  explicit Builder(Reporter& r) : r_(r) {}

  GameObject* build(const ObjectSpec& desc, Transform* parent, const std::string& parentPath) {
    std::string path;
    GameObject* o = buildOne(desc, parent, parentPath, path);
    for (auto& child : desc.children) build(child, &o->transform(), path);
    return o;
  }

  // The object itself, without its children; `path` receives its path in the file.
  GameObject* buildOne(const ObjectSpec& desc, Transform* parent, const std::string& parentPath, std::string& path) {
    GameObject* o = GameObject::create(desc.name, parent);
    path = parentPath + "/" + desc.name;
    built_.push_back(o);
    if (!parent) roots_.push_back(o);
    paths_.emplace(path, o);
    if (!desc.id.empty()) {
      // A repeated id is reported and the later object takes it over; the report makes the load
      // fail in the end.
      if (ids_.count(desc.id)) r_.add(desc.where, path, "", "id", "id '" + desc.id + "' is used twice in this file");
      ids_[desc.id] = o;
      SceneBuilder::setSceneId(o, desc.id);
    }
    if (desc.tag) o->setTag(*desc.tag);
    if (desc.layer) o->setLayer(*desc.layer);
    if (desc.active) SceneBuilder::setActiveSelf(o, *desc.active);
    Transform& t = o->transform();
    if (desc.position) t.setLocalPosition(*desc.position);
    if (desc.rotation) t.setLocalEulerAngles(*desc.rotation);
    if (desc.scale) t.setLocalScale(*desc.scale);
    for (auto& cs : desc.components) addComponent(*o, cs, path);
    return o;
  }

  // Splits a reference at its first colon: "@boss:Light" gives the id "boss" and the type "Light",
  // while "/Root/Boss" is a path with no type. Ids are searched in this build alone; a path that
  // is not in it is looked for among live objects. Without a type, the binder gets the object and
  // a null component.
  void resolve() {
    for (auto& p : pending_) {
      if (!p.node.IsScalar()) continue;
      std::string text = p.node.Scalar();
      std::string target = text, typeName;
      auto colon = text.find(':');
      if (colon != std::string::npos) {
        target = text.substr(0, colon);
        typeName = text.substr(colon + 1);
      }
      GameObject* o = nullptr;
      if (!target.empty() && target[0] == '@') {
        auto it = ids_.find(target.substr(1));
        if (it != ids_.end()) o = it->second;
      } else if (!target.empty() && target[0] == '/') {
        auto it = paths_.find(target);
        if (it != paths_.end()) o = it->second;
        // Objects kept from earlier scenes (the sound manager, the ad manager) are found too.
        else if (GameObject* live = findLive(target)) o = live;
      } else {
        r_.add(p.where, p.object, p.component, p.field,
               "expected a reference \"@id\" or \"/path\" (optionally \":Type\"), found '" + text + "'");
        continue;
      }
      if (!o) {
        r_.add(p.where, p.object, p.component, p.field, "dangling reference '" + text + "': no such object in this scene");
        continue;
      }
      Component* c = nullptr;
      if (!typeName.empty()) {
        c = o->getComponent(typeName);
        if (!c) {
          r_.add(p.where, p.object, p.component, p.field, "reference '" + text + "': " + o->path() + " has no " + typeName);
          continue;
        }
      }
      try {
        p.bind(o, c);
      } catch (const FieldError& e) {
        r_.add(p.where, p.object, p.component, p.field, e.what());
      }
    }
    pending_.clear();
  }

  const std::vector<GameObject*>& roots() const { return roots_; }
  const std::vector<GameObject*>& built() const { return built_; }

  // LoadContext
  void deferReference(const YAML::Node& node, RefBinder bind) override {
    // Joins nested parts into one name for messages: "waves", "[2]" and "prefab" give
    // "waves[2].prefab".
    std::string field = currentField_;
    for (const std::string& part : nestedField_) field += (part.front() == '[' ? "" : ".") + part;
    pending_.push_back({node, std::move(bind), {currentFile_, node.Mark()}, currentObject_, currentComponent_, field});
  }
  void enterField(std::string_view name) override { nestedField_.emplace_back(name); }
  void exitField() override {
    if (!nestedField_.empty()) nestedField_.pop_back();
  }
  // The text must name the kind the field wants: for "sprite", the text "sprite:coin" looks up
  // "coin", while "coin" alone or "clip:coin" throws. A kind outside the four below finds nothing
  // and throws as well. addComponent() turns a FieldError that leaves a field's loader into a
  // diagnostic.
  const void* asset(std::string_view kind, std::string_view text, const YAML::Node& node) override {
    auto colon = text.find(':');
    std::string gotKind = colon == std::string_view::npos ? "" : std::string(text.substr(0, colon));
    std::string name = colon == std::string_view::npos ? std::string(text) : std::string(text.substr(colon + 1));
    if (gotKind != kind)
      throw FieldError("expected an asset \"" + std::string(kind) + ":NAME\", found '" + std::string(text) + "'", node.Mark());
    const void* a = nullptr;
    if (kind == "clip") a = Assets::clip(name);
    else if (kind == "sprite") a = Assets::sprite(name);
    else if (kind == "material") a = Assets::material(name);
    else if (kind == "template") a = Assets::templ(name);
    if (!a) {
      std::string where = kind == "template" ? "templates/" : "assets.yaml";
      throw FieldError("no " + std::string(kind) + " named '" + name + "' in " + where, node.Mark());
    }
    return a;
  }

 private:
  static GameObject* findLive(const std::string& path) {
    GameObject* found = nullptr;
    detail::forEachObject(true, [&](GameObject& o) {
      if (o.path() == path) found = &o;
      return found == nullptr;
    });
    return found;
  }

  // The Transform is already there, so its fields are loaded into the existing one; other types
  // are created through the registry. An unknown type is reported and its fields are skipped.
  void addComponent(GameObject& o, const ComponentSpec& cs, const std::string& path) {
    Component* c = nullptr;
    if (cs.type == "Transform") {
      c = &o.transform();
    } else {
      TypeInfo* type = registry::find(cs.type);
      if (!type || !type->create) {
        r_.add(cs.where, path, cs.type, "", "unknown component type '" + cs.type + "'");
        return;
      }
      c = type->create(o);
    }
    if (cs.enabled) {
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->setEnabled(*cs.enabled);
      else r_.add(cs.where, path, cs.type, "enabled", cs.type + " cannot be enabled or disabled");
    }
    const TypeInfo& type = c->typeInfo();
    for (auto& f : cs.fields) {
      const FieldInfo* fi = type.findField(f.name);
      if (!fi) {
        std::string known;
        for (const FieldInfo* k : type.allFields()) known += (known.empty() ? "" : ", ") + k->name;
        r_.add(f.where, path, cs.type, f.name,
               "unknown field '" + f.name + "'" + (known.empty() ? " (it has no fields)" : " (fields: " + known + ")"));
        continue;
      }
      // A field loader may call deferReference() while it runs, and that reads these names, so
      // they are set before each load. `nestedField_` is cleared because a loader that threw may
      // not have left the fields it entered.
      currentFile_ = f.where.file;
      currentObject_ = path;
      currentComponent_ = cs.type;
      currentField_ = f.name;
      nestedField_.clear();
      try {
        fi->load(c, f.value, *this);
      } catch (const FieldError& e) {
        Where w = f.where;
        if (!e.mark.is_null()) w.mark = e.mark;
        r_.add(w, path, cs.type, f.name, e.what());
      } catch (const std::exception& e) {
        r_.add(f.where, path, cs.type, f.name, e.what());
      }
    }
  }

  Reporter& r_;
  std::vector<GameObject*> roots_, built_;
  std::map<std::string, GameObject*> ids_;
  std::multimap<std::string, GameObject*> paths_;
  std::vector<PendingRef> pending_;
  std::string currentFile_, currentObject_, currentComponent_, currentField_;
  std::vector<std::string> nestedField_;
};

// Top level: `objects: [...]` or one object.
std::vector<ObjectSpec> parseDocument(const YAML::Node& root, const std::string& file, Reporter& r,
                                      std::vector<std::string>* included = nullptr) {
  std::vector<ObjectSpec> out;
  Expansion x;
  // Hands over the included files on each way out, also when the parse found problems, so
  // checkFile() can list them for a broken scene.
  struct Report {
    Expansion& x;
    std::vector<std::string>* to;
    ~Report() {
      if (to) to->insert(to->end(), x.included.begin(), x.included.end());
    }
  } report{x, included};
  YAML::Node list;
  if (root.IsMap() && root["objects"]) {
    list = root["objects"];
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it->first.Scalar() != "objects" && it->first.Scalar() != "scene")
        r.add(at(file, it->first), "", "", it->first.Scalar(), "unknown top-level key (a scene file has 'objects:')");
  } else if (root.IsMap()) {
    ObjectSpec s;
    if (parseObject(root, file, "", s, r, x)) out.push_back(std::move(s));
    return out;
  } else if (root.IsSequence()) {
    list = root;
  } else if (root.IsNull()) {
    return out;
  } else {
    r.add(at(file, root), "", "", "", "expected a scene (a mapping with 'objects:')");
    return out;
  }
  if (!list.IsSequence()) {
    r.add(at(file, list), "", "", "objects", "expected a list of objects");
    return out;
  }
  parseObjectList(list, file, "", out, r, x);
  return out;
}

// Gives an empty node on bad YAML, which would pass for an empty file, so callers look at the
// Reporter first.
YAML::Node parseYaml(std::string_view text, const std::string& file, Reporter& r) {
  try {
    return loadBounded(text);
  } catch (const YAML::Exception& e) {
    r.add({file, e.mark}, "", "", "", "bad YAML: " + e.msg);
    return {};
  }
}

std::string readFile(const std::string& file, Reporter& r) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.add({file, YAML::Mark::null_mark()}, "", "", "", "cannot open the file");
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Built objects wait outside every scene, so nothing in them wakes; on any problem they go.
struct Staged {
  std::vector<Ref<GameObject>> roots;
  bool committed = false;
  ~Staged() {
    if (committed || !Engine::exists()) return;
    for (auto& r : roots)
      if (GameObject* o = r.get()) SceneBuilder::discard(o);
  }
};

// Counts an object with everything below it, so a root with two childless children gives 3.
// parse() uses the sum for the slice size and the progress.
std::size_t countObjects(const ObjectSpec& s) {
  std::size_t n = 1;
  for (auto& c : s.children) n += countObjects(c);
  return n;
}

// Reading and checking the file (templates expanded) is this share of the work before a scene
// can be committed; building its objects is the rest. Measured on the city by
// bench/scene_load_bench (release): 29 ms to read and check, 7 ms more to build 2 158 objects.
constexpr float kParseShare = 0.8f;
// The objects one step builds: a tenth of the scene, and no fewer than this many, so a big scene
// shows ten steps of progress and a small one loads in a step or two.
constexpr std::size_t kSlices = 10;
constexpr std::size_t kMinObjectsPerSlice = 200;

// A scene file built a slice at a time: the first step reads and checks it, the next ones build
// its objects depth first in file order (the order a whole build takes, so the result is the
// same), the last resolves the references. Every problem is collected and reported at the end,
// as a whole build reports them.
class FileSceneJob final : public SceneLoadJob {
 public:
  // `haveText` tells an empty text that was passed in from one still to be read from `file`.
  FileSceneJob(std::string file, std::string text = {}, bool haveText = false)
      : file_(std::move(file)), text_(std::move(text)), haveText_(haveText) {}

  // Called until it returns true; a problem ends the job with a SceneFileError. The first call
  // only reads and checks, and each later one builds at most `perSlice_` objects.
  bool step() override {
    if (done_) return true;
    if (!parsed_) {
      parse();
      return done_;
    }
    Engine& e = Engine::current();
    e.beginBatch();
    std::size_t made = 0;
    while (!work_.empty() && made < perSlice_) {
      // Taken off by value before the children are pushed, because push_back() may move the
      // vector's storage. `object` stays valid, since `descs_` does not change after parse().
      Item item = std::move(work_.back());
      work_.pop_back();
      Transform* parent = nullptr;
      if (item.hasParent) {
        GameObject* p = item.parent.get();
        if (!p) continue;  // cannot happen: nothing outside the job reaches staged objects
        parent = &p->transform();
      }
      std::string path;
      GameObject* o = builder_.buildOne(*item.object, parent, item.parentPath, path);
      if (!parent) {
        SceneBuilder::unroot(o);  // with what this slice put under it
        staged_->roots.emplace_back(o);
      }
      // Pushed last to first, so the first child is popped next: for children A and B the order is
      // A, everything under A, then B.
      for (auto it = item.object->children.rbegin(); it != item.object->children.rend(); ++it)
        work_.push_back({&*it, Ref<GameObject>(o), true, path});
      ++made;
      ++built_;
    }
    // Only now does the whole scene exist, so references are bound in the same step that builds
    // the last object.
    if (work_.empty()) builder_.resolve();
    e.endBatch();  // staged roots are out of every scene, so nothing wakes
    if (work_.empty()) {
      if (!reporter_.list.empty()) throw SceneFileError(reporter_.list);  // `staged_` discards its objects
      done_ = true;
    }
    return done_;
  }

  float progress() const override {
    if (done_) return 1;
    if (!parsed_) return 0;
    // With 1 079 of 2 158 objects built this gives 0.8 + 0.2 * 0.5 = 0.9. The divisor is at least
    // 1, so a total of 0 cannot divide by zero.
    return kParseShare + (1 - kParseShare) * static_cast<float>(built_) / static_cast<float>(std::max<std::size_t>(total_, 1));
  }

  void commit() override {
    if (!done_) throw std::logic_error("the scene " + file_ + " is not built yet");
    staged_->committed = true;
    for (auto& ref : staged_->roots)
      if (GameObject* o = ref.get()) SceneBuilder::root(o);
  }

  const std::vector<Ref<GameObject>>& roots() const { return staged_->roots; }
  const std::vector<Diagnostic>& problems() const { return reporter_.list; }

  // When set, receives every file the parse read through an include.
  std::vector<std::string>* included = nullptr;

 private:
  struct Item {
    const ObjectSpec* object;
    Ref<GameObject> parent;
    bool hasParent;
    std::string parentPath;
  };

  // Looks for problems after opening the file, after the YAML and after the document, since each
  // stage needs the one before it. A problem here throws before any object is built, so messages
  // about references or unknown component types appear only once the file itself reads without
  // one.
  void parse() {
    parsed_ = true;
    if (!haveText_) text_ = readFile(file_, reporter_);
    if (!reporter_.list.empty()) throw SceneFileError(reporter_.list);
    YAML::Node root = parseYaml(text_, file_, reporter_);
    text_.clear();
    if (!reporter_.list.empty()) throw SceneFileError(reporter_.list);
    // `root` ends with this function, but the nodes kept in `descs_` hold on to its tree.
    descs_ = parseDocument(root, file_, reporter_, included);
    if (!reporter_.list.empty()) throw SceneFileError(reporter_.list);
    for (auto& d : descs_) total_ += countObjects(d);
    // The division rounds up: 2 158 objects give (2 158 + 9) / 10 = 216 a step, so ten steps. 500
    // objects would give 50, so the minimum of 200 applies and three steps do it.
    perSlice_ = std::max(kMinObjectsPerSlice, (total_ + kSlices - 1) / kSlices);
    for (auto it = descs_.rbegin(); it != descs_.rend(); ++it) work_.push_back({&*it, Ref<GameObject>(), false, ""});
    if (work_.empty()) done_ = true;
  }

  std::string file_, text_;
  bool haveText_;
  Reporter reporter_;
  std::vector<ObjectSpec> descs_;
  // Holds a reference to this job's `reporter_`, so a job must not be copied; callers share one
  // through a shared_ptr instead.
  Builder builder_{reporter_};
  std::shared_ptr<Staged> staged_ = std::make_shared<Staged>();
  std::vector<Item> work_;  // what is left to build, the next one last
  std::size_t total_ = 0, built_ = 0, perSlice_ = kMinObjectsPerSlice;
  bool parsed_ = false, done_ = false;
};

}  // namespace

std::shared_ptr<SceneLoadJob> beginFile(const std::string& file) { return std::make_shared<FileSceneJob>(file); }

// Does all the work now, so a bad file throws here and not at the commit. The returned function
// keeps the job alive; if it is dropped without being called, the built objects are destroyed with
// the job.
std::function<void()> prepareFile(const std::string& file) {
  auto job = std::make_shared<FileSceneJob>(file);
  while (!job->step()) {
  }
  return [job] { job->commit(); };
}

std::vector<GameObject*> buildFromString(std::string_view yaml, std::string_view fileName) {
  FileSceneJob job{std::string(fileName), std::string(yaml), true};
  while (!job.step()) {
  }
  Engine& e = Engine::current();
  e.beginBatch();
  job.commit();
  std::vector<GameObject*> out;
  for (auto& ref : job.roots())
    if (GameObject* o = ref.get()) out.push_back(o);
  e.endBatch();
  return out;
}

// Builds straight under `parent`, without staging, and relies on the batch instead. Paths in the
// template start at its own root, as in "/Root/Child", whatever `parent` is.
GameObject* instantiateTemplate(const Template& tpl, Transform* parent) {
  Reporter r;
  ObjectSpec desc;
  Expansion x;
  parseObject(tpl.root(), tpl.file(), "", desc, r, x);
  if (!r.list.empty()) throw SceneFileError(r.list);
  Engine& e = Engine::current();
  e.beginBatch();
  Builder b(r);
  GameObject* o = b.build(desc, parent, "");
  b.resolve();
  if (!r.list.empty()) {
    // Destroyed before the batch ends, so an object with unbound references does not come to life.
    SceneBuilder::discard(o);
    e.endBatch();
    throw SceneFileError(r.list);
  }
  e.endBatch();
  return o;
}

// Needs a running engine, as real objects are built; without commit() they go when `job` does. It
// reports either problems of reading or problems of building, not both, because the first kind
// stops the job.
std::vector<Diagnostic> checkFile(const std::string& file, std::vector<std::string>* included) {
  // Built and thrown away: only the problems matter.
  FileSceneJob job{file};
  job.included = included;
  try {
    while (!job.step()) {
    }
  } catch (const SceneFileError& e) {
    return e.diagnostics();
  }
  return {};
}

// Unlike a scene file, the build list stops at its first problem. It may be a bare list or a
// mapping with `scenes`, and its order is kept. Files are named from the scenes folder, and an
// entry without one keeps `file` at its default.
std::vector<BuildEntry> readBuildList(const std::string& contentDir) {
  std::string file = (fs::path(contentDir) / "scenes" / "build.yaml").string();
  std::vector<BuildEntry> out;
  YAML::Node root;
  try {
    root = YAML::LoadFile(file);
  } catch (const YAML::BadFile&) {
    // BadFile derives from YAML::Exception, so it has to be caught first to get its own message.
    throw std::runtime_error(file + ": cannot open the build list");
  } catch (const YAML::Exception& e) {
    throw std::runtime_error(file + ":" + std::to_string(e.mark.line + 1) + ": bad YAML: " + e.msg);
  }
  YAML::Node list = root.IsMap() ? root["scenes"] : root;
  if (!list.IsSequence()) throw std::runtime_error(file + ": expected a list of scenes ({name, file}) in build order");
  for (auto n : list) {
    BuildEntry e;
    if (!n.IsMap() || !n["name"]) {
      throw std::runtime_error(file + ":" + std::to_string(n.Mark().line + 1) + ": each scene needs a name");
    }
    e.name = n["name"].as<std::string>();
    if (n["file"] && !n["file"].IsNull()) e.file = (fs::path(contentDir) / "scenes" / n["file"].as<std::string>()).string();
    out.push_back(std::move(e));
  }
  return out;
}

void install() {
  Engine::current().setSceneBuilder({beginFile, instantiateTemplate});
}

}  // namespace scene_file
}  // namespace platform
