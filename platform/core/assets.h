#pragma once
// Assets named in scene files: "clip:click", "sprite:coin", "material:cat_1", "template:gangster".
// The asset table (content/assets.yaml and content/templates/) is loaded once and lives for the
// program; a handle is a pointer into it.
#include <yaml-cpp/yaml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace platform {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds at pitch 1
  int frequency = 44100;
  int channels = 1;
  std::string file;  // the rendered WAV, when there is one
  int samples() const { return static_cast<int>(length * static_cast<float>(frequency)); }
};

struct Sprite {
  std::string name;
  vec2 size{64, 64};  // native size in pixels
  std::string shape = "rect";  // rect, rounded, circle, glyph
  Colour colour{1, 1, 1, 1};
  float cornerRadius = 0;
  std::string glyph;  // for shape glyph: the text drawn (DejaVu covers ★ ✓ ◄ ►)
};

// A surface look. The colour tints the base texture (or is the surface colour without one); the
// emissive colour, times the emissive texture where there is one, shines without light (lit
// windows). Texture names are PNG files the texture tool writes ("brick" -> brick.png). UVs repeat
// `tiling` times across each face, or every `tileSize` metres (x, y) when that is set, so a facade
// or a road keeps its texel size on boxes of any size.
struct Material {
  std::string name;
  Colour colour{1, 1, 1, 1};
  std::string texture;
  Colour emissive{0, 0, 0, 1};
  std::string emissiveTexture;
  vec2 tiling{1, 1};
  vec2 tileSize{0, 0};
  // Where each texture was named ("content/assets.yaml:40:12"), for reports about its file.
  std::string textureAt, emissiveTextureAt;
};

// An object tree kept as parsed scene-file data; instantiate() builds a fresh copy each time.
class Template {
 public:
  Template(std::string name, std::string file, YAML::Node root) : name_(std::move(name)), file_(std::move(file)), root_(std::move(root)) {}
  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  const YAML::Node& root() const { return root_; }

 private:
  std::string name_;
  std::string file_;
  YAML::Node root_;
};

inline const std::string& assetName(const AudioClip& a) { return a.name; }
inline const std::string& assetName(const Sprite& a) { return a.name; }
inline const std::string& assetName(const Material& a) { return a.name; }
inline const std::string& assetName(const Template& a) { return a.name(); }

template <class A>
struct AssetKind;
template <> struct AssetKind<AudioClip> { static constexpr const char* name = "clip"; };
template <> struct AssetKind<Sprite> { static constexpr const char* name = "sprite"; };
template <> struct AssetKind<Material> { static constexpr const char* name = "material"; };
template <> struct AssetKind<Template> { static constexpr const char* name = "template"; };

template <class A>
class Asset {
 public:
  Asset() = default;
  Asset(const A* a) : a_(a) {}
  const A* get() const { return a_; }
  const A* operator->() const { return a_; }
  const A& operator*() const { return *a_; }
  explicit operator bool() const { return a_ != nullptr; }
  friend bool operator==(const Asset&, const Asset&) = default;

 private:
  const A* a_ = nullptr;
};

template <class A>
struct FieldTraits<Asset<A>> {
  static std::string name() { return std::string("an asset \"") + AssetKind<A>::name + ":NAME\""; }
  static void load(Asset<A>& f, const YAML::Node& n, LoadContext& ctx) {
    if (n.IsNull()) { f = {}; return; }
    if (!n.IsScalar()) throw FieldError("expected " + name() + ", found " + detail::describeNode(n), n.Mark());
    f = static_cast<const A*>(ctx.asset(AssetKind<A>::name, n.Scalar(), n));
  }
  static Value get(const Asset<A>& f) { return f ? Value::of(std::string(AssetKind<A>::name) + ":" + assetName(*f)) : Value::null(); }
  static void copy(const Asset<A>& s, Asset<A>& d, const CloneContext&) { d = s; }
};

// Every .yaml file under `dir` and its subfolders (not through links to folders), in path
// order, and the folders that could not be read with the reason.
struct YamlListing {
  struct Unreadable {
    std::string folder;
    std::string why;
  };
  std::vector<std::string> files;
  std::vector<Unreadable> unreadable;
};
YamlListing listYamlFiles(const std::string& dir);

// The program's asset table.
class Assets {
 public:
  // Reads assets.yaml and templates/**/*.yaml under `contentDir` (both through the bounded YAML
  // loader); throws std::runtime_error with file and line on bad data, and naming the folder
  // or file that cannot be read.
  static void load(const std::string& contentDir);
  static void clear();
  static const AudioClip* clip(std::string_view name);
  static const Sprite* sprite(std::string_view name);
  static const Material* material(std::string_view name);
  static const Template* templ(std::string_view name);
  // For tests and tools: add entries directly.
  static AudioClip& addClip(AudioClip c);
  static Sprite& addSprite(Sprite s);
  static Material& addMaterial(Material m);
  static const Template& addTemplate(std::string name, std::string file, YAML::Node root);
  static const std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& clips();
  static const std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& sprites();
  static const std::map<std::string, std::unique_ptr<Template>, std::less<>>& templates();
  static const std::string& contentDir();
  // Material and texture problems found by load() that it reported and went on past (each
  // "file:line:column: what"); the drawing falls back to a plain colour for them.
  static const std::vector<std::string>& problems();
};

}  // namespace platform
