/*
 * Fills and serves one process-wide table of clips, sprites, materials and templates. load() reads
 * assets.yaml first and then the templates folder, turning each entry into a struct that the add
 * functions store by name; the lookups return pointers into that table. Errors take two routes:
 * bad clips, sprites, YAML syntax or unreadable files throw and stop the load, while a bad
 * material field is logged, recorded in the problems list and replaced by a fallback. Entries stay
 * at their address until they are replaced or cleared.
 */
#include "platform/core/assets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/bounded_yaml.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Each entry sits behind a unique_ptr, so a pointer handed out survives the move of that
// unique_ptr and the growth of the map. std::less<> lets find() take a string_view without
// building a std::string.
struct Table {
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
  std::string contentDir;
  std::vector<std::string> problems;
};

Table& table() {
  static Table t;
  return t;
}

[[noreturn]] void fail(const std::string& file, const YAML::Mark& m, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) + ": " + what);
}

// An absent key gives the fallback, but a key that is present with the wrong type stops the load.
// The type to convert to is that of the fallback, so a call has to pass 0.0f rather than 0 to read
// a float.
template <class F>
F read(const std::string& file, const YAML::Node& n, const char* key, F fallback) {
  if (!n[key]) return fallback;
  try {
    return n[key].as<F>();
  } catch (const YAML::Exception&) {
    fail(file, n[key].Mark(), std::string("field ") + key + " has the wrong type");
  }
}

Colour readColour(const std::string& file, const YAML::Node& n, Colour fallback) {
  if (!n["colour"]) return fallback;
  // The colour loader takes a LoadContext for references and assets. Nothing is resolved for a
  // colour here, so both hooks are stubs.
  struct NoRefs final : LoadContext {
    void deferReference(const YAML::Node&, RefBinder) override {}
    const void* asset(std::string_view, std::string_view, const YAML::Node&) override { return nullptr; }
  } ctx;
  try {
    Colour c;
    FieldTraits<Colour>::load(c, n["colour"], ctx);
    return c;
  } catch (const FieldError& e) {
    fail(file, n["colour"].Mark(), std::string("colour: ") + e.what());
  }
}

std::string markText(const std::string& file, const YAML::Mark& m) {
  return file + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1);
}

// A material field that cannot be read is reported with its place and the material keeps its
// fallback: a wrong look costs less than a level that does not start.
void materialProblem(const std::string& file, const YAML::Node& n, const std::string& material, const char* field,
                     const std::string& what) {
  std::string line = markText(file, n.Mark()) + ": material " + material + ", field " + field + ": " + what;
  log::errorf("{}", line);
  table().problems.push_back(line);
}

// Returns an empty name when the field is absent or refused. `at` is written only together with a
// usable name, so a filled `at` means there is a texture to report about.
std::string readTextureName(const std::string& file, const YAML::Node& entry, const std::string& material, const char* field,
                            std::string& at) {
  YAML::Node n = entry[field];
  if (!n) return "";
  // A key with nothing after it is a null node, not a scalar, so it is reported here too.
  if (!n.IsScalar() || n.Scalar().empty()) {
    materialProblem(file, n, material, field, "expected a texture name, drawing without it");
    return "";
  }
  const std::string& name = n.Scalar();
  // Names only: a texture is a file the texture tool writes, never a path out of its folder.
  if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    materialProblem(file, n, material, field, "'" + name + "' is not a texture name (no folders), drawing without it");
    return "";
  }
  at = markText(file, n.Mark());
  return name;
}

// One number fills both axes: 2 gives {2, 2}, and [2, 3] gives {2, 3}. Whatever else is present,
// such as [2, 0], a list of three or text, falls through to the single report at the end and
// yields the fallback; the empty catch is there to reach that report.
vec2 readPair(const std::string& file, const YAML::Node& entry, const std::string& material, const char* field, vec2 fallback) {
  YAML::Node n = entry[field];
  if (!n) return fallback;
  try {
    if (n.IsScalar()) {
      float f = n.as<float>();
      if (f > 0) return {f, f};
    } else if (n.IsSequence() && n.size() == 2) {
      vec2 v{n[0].as<float>(), n[1].as<float>()};
      if (v.x > 0 && v.y > 0) return v;
    }
  } catch (const YAML::Exception&) {
  }
  materialProblem(file, n, material, field, "expected a number above 0 or [x, y] above 0, using the default");
  return fallback;
}

// Reads a colour the way readColour() does, but a bad value is reported and replaced by the
// fallback instead of stopping the load.
Colour readMaterialColour(const std::string& file, const YAML::Node& entry, const std::string& material, const char* field,
                          Colour fallback) {
  YAML::Node n = entry[field];
  if (!n) return fallback;
  struct NoRefs final : LoadContext {
    void deferReference(const YAML::Node&, RefBinder) override {}
    const void* asset(std::string_view, std::string_view, const YAML::Node&) override { return nullptr; }
  } ctx;
  try {
    Colour c;
    FieldTraits<Colour>::load(c, n, ctx);
    return c;
  } catch (const FieldError& e) {
    materialProblem(file, n, material, field, std::string(e.what()) + ", using the fallback colour");
    return fallback;
  }
}

}  // namespace

// Destroys the entries, so every pointer or Asset handle taken from the table before this call
// dangles afterwards. The content folder's name is kept.
void Assets::clear() {
  auto& t = table();
  t.clips.clear();
  t.sprites.clear();
  t.materials.clear();
  t.templates.clear();
  t.problems.clear();
}

namespace {

// The text of a regular file. The reason it cannot be read names the file: start-up stops on
// it, and "Permission denied" alone does not say where to look.
std::string readText(const fs::path& file) {
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  if (ec) throw std::runtime_error(file.string() + ": cannot be read: " + ec.message());
  // Checked before opening, because opening a named pipe, for instance, could block start-up until
  // something writes to it.
  if (!fs::is_regular_file(st)) throw std::runtime_error(file.string() + ": cannot be read: not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read: " + std::strerror(errno));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(file.string() + ": cannot be read: " + std::strerror(errno));
  return text;
}

// Asset and template files come from outside, so they load with the alias bounds scene files have.
YAML::Node loadYaml(const fs::path& file) {
  std::string text = readText(file);
  try {
    return loadBounded(text);
  } catch (const YAML::Exception& e) {
    // Syntax errors and crossed alias bounds both arrive as YAML exceptions with a mark; this puts
    // the file name and position in front of the message.
    fail(file.string(), e.mark, e.msg);
  }
}

// Walks depth first and appends to `out`. A folder that fails part way contributes none of its own
// entries, only a line in `unreadable`, and the walk goes on with its siblings, so the caller
// decides whether that is fatal.
void collectYaml(const fs::path& dir, YamlListing& out) {
  std::error_code ec;
  std::vector<std::pair<fs::path, bool>> entries;  // path, is a folder (not through a link)
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    // symlink_status() describes the link itself, so a link to a folder is not entered and a link
    // to a parent cannot make the recursion endless. If the type cannot be read, the entry counts
    // as no folder.
    bool folder = it->symlink_status(typeError).type() == fs::file_type::directory;
    entries.emplace_back(it->path(), folder);
  }
  if (ec) {
    out.unreadable.push_back({dir.string(), ec.message()});
    return;
  }
  // The order a directory iterator gives is unspecified. Sorting makes the result the same on each
  // machine, which matters where a later file replaces an earlier one of the same name.
  std::sort(entries.begin(), entries.end());
  for (auto& [path, folder] : entries) {
    if (folder) collectYaml(path, out);
    else if (path.extension() == ".yaml") out.files.push_back(path.string());
  }
}

}  // namespace

YamlListing listYamlFiles(const std::string& dir) {
  YamlListing out;
  collectYaml(dir, out);
  return out;
}

// Adds to whatever the table already holds: an equal name is replaced and other entries stay, so
// call clear() first for a fresh start. When it throws, the entries added up to then remain.
void Assets::load(const std::string& contentDir) {
  auto& t = table();
  t.contentDir = contentDir;
  std::error_code ec;
  // Opened only as a probe. Without it a missing content folder would look like one that merely
  // has no assets.yaml, which is allowed.
  fs::directory_iterator contents(contentDir, ec);
  if (ec)
    throw std::runtime_error("the content folder " + contentDir + " cannot be read: " + ec.message());
  std::string file = (fs::path(contentDir) / "assets.yaml").string();
  if (fs::status(file, ec).type() != fs::file_type::not_found) {  // one we may not read says so below
    YAML::Node root = loadYaml(file);
    // A section that is absent from the file simply loops zero times.
    for (auto it : root["clips"]) {
      AudioClip c;
      c.name = it.first.Scalar();
      c.length = read<float>(file, it.second, "length", 0.0f);
      // The fallback length is 0, so a clip that leaves its length out fails here just like one
      // with a zero or negative length.
      if (c.length <= 0) fail(file, it.second.Mark(), "clip " + c.name + ": length must be above 0");
      c.frequency = read<int>(file, it.second, "frequency", 44100);
      c.file = read<std::string>(file, it.second, "file", "");
      addClip(std::move(c));
    }
    for (auto it : root["sprites"]) {
      Sprite s;
      s.name = it.first.Scalar();
      if (it.second["size"]) {
        auto sz = it.second["size"];
        if (!sz.IsSequence() || sz.size() != 2) fail(file, sz.Mark(), "sprite " + s.name + ": size must be [width, height]");
        s.size = {sz[0].as<float>(), sz[1].as<float>()};
      }
      // The shape is checked against the fixed set here, so a misspelt one stops the load with its
      // place in the file.
      s.shape = read<std::string>(file, it.second, "shape", "rect");
      if (s.shape != "rect" && s.shape != "rounded" && s.shape != "circle" && s.shape != "glyph")
        fail(file, it.second["shape"].Mark(), "sprite " + s.name + ": shape must be rect, rounded, circle or glyph");
      s.cornerRadius = read<float>(file, it.second, "radius", 0.0f);
      s.glyph = read<std::string>(file, it.second, "glyph", "");
      s.colour = readColour(file, it.second, s.colour);
      addSprite(std::move(s));
    }
    for (auto it : root["materials"]) {
      Material m;
      m.name = it.first.Scalar();
      // The field lookups below need a map. Any other entry is still added under its name with the
      // default look, so lookups by that name find a material.
      if (!it.second.IsMap()) {
        materialProblem(file, it.second, m.name, "(entry)", "expected a map of fields, drawing it white");
        addMaterial(std::move(m));
        continue;
      }
      // Grey when the colour cannot be read: plainly wrong on screen, never invisible.
      m.colour = readMaterialColour(file, it.second, m.name, "colour", it.second["colour"] ? Colour{0.5f, 0.5f, 0.5f, 1} : m.colour);
      m.texture = readTextureName(file, it.second, m.name, "texture", m.textureAt);
      // Without an emissive colour the default is black, which adds no light.
      m.emissive = readMaterialColour(file, it.second, m.name, "emissive", m.emissive);
      m.emissiveTexture = readTextureName(file, it.second, m.name, "emissiveTexture", m.emissiveTextureAt);
      // An emissive map alone lights its texels white.
      if (!m.emissiveTexture.empty() && !it.second["emissive"]) m.emissive = {1, 1, 1, 1};
      m.tiling = readPair(file, it.second, m.name, "tiling", m.tiling);
      m.tileSize = readPair(file, it.second, m.name, "tileSize", m.tileSize);
      // Catches misspelt keys: "color" would otherwise be skipped silently and leave the material
      // white. The material is still added. A new field has to go into this list as well as into
      // the reads above.
      for (auto field : it.second) {
        static const char* known[] = {"colour", "texture", "emissive", "emissiveTexture", "tiling", "tileSize"};
        std::string key = field.first.Scalar();
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
          materialProblem(file, field.first, m.name, key.c_str(), "unknown field (known: colour, texture, emissive, emissiveTexture, tiling, tileSize)");
      }
      addMaterial(std::move(m));
    }
  }
  fs::path templates = fs::path(contentDir) / "templates";
  fs::file_type type = fs::status(templates, ec).type();
  // A missing templates folder is fine, and so is a plain file of that name, which is ignored. Any
  // other failure to get the status goes on to the listing, which can give the reason.
  if (type == fs::file_type::directory || (ec && type != fs::file_type::not_found)) {
    YamlListing listing = listYamlFiles(templates.string());
    // One unreadable subfolder is enough to stop the load; the message names the first.
    if (!listing.unreadable.empty())
      throw std::runtime_error("the template folder " + listing.unreadable.front().folder + " cannot be read: " +
                               listing.unreadable.front().why);
    // The name is the file name without its extension, and subfolders do not count:
    // templates/street/car.yaml becomes "car". Of two files with the same stem, the later in path
    // order stays.
    for (const std::string& tfile : listing.files) addTemplate(fs::path(tfile).stem().string(), tfile, loadYaml(tfile));
  }
}

// Gives nullptr for an unknown name, as the three lookups below do; the caller has to check.
const AudioClip* Assets::clip(std::string_view name) {
  auto it = table().clips.find(name);
  return it == table().clips.end() ? nullptr : it->second.get();
}
const Sprite* Assets::sprite(std::string_view name) {
  auto it = table().sprites.find(name);
  return it == table().sprites.end() ? nullptr : it->second.get();
}
const Material* Assets::material(std::string_view name) {
  auto it = table().materials.find(name);
  return it == table().materials.end() ? nullptr : it->second.get();
}
const Template* Assets::templ(std::string_view name) {
  auto it = table().templates.find(name);
  return it == table().templates.end() ? nullptr : it->second.get();
}

// The slot is looked up before `c` is moved from, since its name is the key. Adding a name that
// exists destroys the old entry, so pointers to that one dangle. The other add functions replace
// in the same way.
AudioClip& Assets::addClip(AudioClip c) {
  auto& slot = table().clips[c.name];
  slot = std::make_unique<AudioClip>(std::move(c));
  return *slot;
}
Sprite& Assets::addSprite(Sprite s) {
  auto& slot = table().sprites[s.name];
  slot = std::make_unique<Sprite>(std::move(s));
  return *slot;
}
Material& Assets::addMaterial(Material m) {
  auto& slot = table().materials[m.name];
  slot = std::make_unique<Material>(std::move(m));
  return *slot;
}
const Template& Assets::addTemplate(std::string name, std::string file, YAML::Node root) {
  auto& slot = table().templates[name];
  slot = std::make_unique<Template>(name, std::move(file), std::move(root));
  return *slot;
}

// These accessors return references to the live table, so later add, load and clear calls show
// through them; copy what has to outlast a change.
const std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Assets::clips() { return table().clips; }
const std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& Assets::sprites() { return table().sprites; }
const std::map<std::string, std::unique_ptr<Template>, std::less<>>& Assets::templates() { return table().templates; }
const std::string& Assets::contentDir() { return table().contentDir; }
const std::vector<std::string>& Assets::problems() { return table().problems; }

}  // namespace platform
