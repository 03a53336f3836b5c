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

struct Table {
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
  std::string contentDir;
};

Table& table() {
  static Table t;
  return t;
}

[[noreturn]] void fail(const std::string& file, const YAML::Mark& m, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) + ": " + what);
}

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

}  // namespace

void Assets::clear() {
  auto& t = table();
  t.clips.clear();
  t.sprites.clear();
  t.materials.clear();
  t.templates.clear();
}

namespace {

// The text of a regular file. The reason it cannot be read names the file: start-up stops on
// it, and "Permission denied" alone does not say where to look.
std::string readText(const fs::path& file) {
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  if (ec) throw std::runtime_error(file.string() + ": cannot be read: " + ec.message());
  if (!fs::is_regular_file(st)) throw std::runtime_error(file.string() + ": cannot be read: not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read: " + std::strerror(errno));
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
    fail(file.string(), e.mark, e.msg);
  }
}

void collectYaml(const fs::path& dir, YamlListing& out) {
  std::error_code ec;
  std::vector<std::pair<fs::path, bool>> entries;  // path, is a folder (not through a link)
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    bool folder = it->symlink_status(typeError).type() == fs::file_type::directory;
    entries.emplace_back(it->path(), folder);
  }
  if (ec) {
    out.unreadable.push_back({dir.string(), ec.message()});
    return;
  }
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

void Assets::load(const std::string& contentDir) {
  auto& t = table();
  t.contentDir = contentDir;
  std::error_code ec;
  fs::directory_iterator contents(contentDir, ec);
  if (ec)
    throw std::runtime_error("the content folder " + contentDir + " cannot be read: " + ec.message());
  std::string file = (fs::path(contentDir) / "assets.yaml").string();
  if (fs::status(file, ec).type() != fs::file_type::not_found) {  // one we may not read says so below
    YAML::Node root = loadYaml(file);
    for (auto it : root["clips"]) {
      AudioClip c;
      c.name = it.first.Scalar();
      c.length = read<float>(file, it.second, "length", 0.0f);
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
      m.colour = readColour(file, it.second, m.colour);
      addMaterial(std::move(m));
    }
  }
  fs::path templates = fs::path(contentDir) / "templates";
  fs::file_type type = fs::status(templates, ec).type();
  if (type == fs::file_type::directory || (ec && type != fs::file_type::not_found)) {
    YamlListing listing = listYamlFiles(templates.string());
    if (!listing.unreadable.empty())
      throw std::runtime_error("the template folder " + listing.unreadable.front().folder + " cannot be read: " +
                               listing.unreadable.front().why);
    for (const std::string& tfile : listing.files) addTemplate(fs::path(tfile).stem().string(), tfile, loadYaml(tfile));
  }
}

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

const std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Assets::clips() { return table().clips; }
const std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& Assets::sprites() { return table().sprites; }
const std::map<std::string, std::unique_ptr<Template>, std::less<>>& Assets::templates() { return table().templates; }
const std::string& Assets::contentDir() { return table().contentDir; }

}  // namespace platform
