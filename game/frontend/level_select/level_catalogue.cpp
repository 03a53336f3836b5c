/*
 * Counts the levels of each chapter by reading the gameplay scene's YAML text, without building
 * the scene. levelCount triggers one read, which finds the file, hands its text to parse and keeps
 * the counts in a shared Catalogue. parse walks the object tree, then puts the counts in the
 * controller's chapter order. Any failure leaves the counts empty, which callers see as an absent
 * count.
 */
#include "game/frontend/level_select/level_catalogue.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/assets.h"
#include "platform/core/bounded_yaml.h"
#include "platform/core/log.h"
#include "platform/scene_file/scene_loader.h"

namespace game {

namespace {
// The gameplay scene's place in the build list.
constexpr std::size_t kGameplayScene = 6;

// The state behind the static methods; counts is indexed by chapter and means something only once
// read is true.
struct Catalogue {
  std::string file;  // empty: the build list's gameplay scene
  bool read = false;
  std::vector<int> counts;
};
Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

// "@chapter_0:ChapterScript" -> "chapter_0".
std::string idOf(const std::string& ref) {
  std::string id = ref.rfind('@', 0) == 0 ? ref.substr(1) : ref;
  // Without a colon, find returns npos and substr keeps the whole id.
  return id.substr(0, id.find(':'));
}

// Every object of the tree: the chapters' lists by object id, the controller's chapter list,
// and the chapters in the order they stand (for a scene without a controller list).
// A mapping's entry, or an undefined node (never an invalid one, which throws when asked).
YAML::Node yamlEntry(const YAML::Node& map, const char* key) {
  if (!map.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
  for (const auto& kv : map)
    if (kv.first.IsScalar() && kv.first.Scalar() == key) return kv.second;
  return YAML::Node(YAML::NodeType::Undefined);
}

// Visits each object before its children and adds to the three outputs, so the caller passes them
// in empty.
void walk(const YAML::Node& objects, std::map<std::string, int>& byId, std::vector<std::string>& chapters,
          std::vector<int>& inOrder) {
  if (!objects.IsSequence()) return;
  for (const YAML::Node& o : objects) {
    if (!o.IsMap()) continue;
    const YAML::Node components = yamlEntry(o, "components");
    if (components.IsSequence()) {
      for (const YAML::Node& c : components) {
        const YAML::Node type = yamlEntry(c, "type");
        if (!type.IsScalar()) continue;
        if (type.Scalar() == "ChapterScript") {
          const YAML::Node levels = yamlEntry(c, "levelArray");
          // A chapter without a levelArray still gets an entry, with 0 levels, so the chapters
          // after it keep their index.
          const int n = levels.IsSequence() ? static_cast<int>(levels.size()) : 0;
          inOrder.push_back(n);
          if (const YAML::Node id = yamlEntry(o, "id"); id.IsScalar()) byId[id.Scalar()] = n;
        } else if (const YAML::Node list = yamlEntry(c, "chapters"); type.Scalar() == "LevelManager" && list.IsSequence()) {
          // If the scene has several controllers with a chapter list, the last one visited wins.
          chapters.clear();
          for (const YAML::Node& ref : list) chapters.push_back(ref.IsScalar() ? idOf(ref.Scalar()) : std::string());
        }
      }
    }
    // An object without children yields an undefined node, which the sequence check at the top
    // turns into an immediate return.
    walk(yamlEntry(o, "children"), byId, chapters, inOrder);
  }
}

void readCatalogue() {
  Catalogue& c = catalogue();
  if (c.read) return;
  // Set before the attempt, so a failed read is neither repeated nor logged again on each
  // levelCount call.
  c.read = true;
  std::string file = c.file;
  try {
    if (file.empty()) {
      auto build = platform::scene_file::readBuildList(platform::Assets::contentDir());
      if (build.size() <= kGameplayScene || build[kGameplayScene].file.empty())
        throw std::runtime_error("the build list has no gameplay scene file");
      file = build[kGameplayScene].file;
    }
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    c.counts = LevelCatalogue::parse(text.str(), file, error);
    if (!error.empty()) throw std::runtime_error(error);
  } catch (const std::exception& e) {
    platform::log::warnf("the level cards cannot be matched to the levels: {}; every card is offered", e.what());
    c.counts.clear();
  }
}
}  // namespace

// Accepts either a mapping with an objects entry or a bare list of objects as the root.
std::vector<int> LevelCatalogue::parse(const std::string& text, const std::string& fileName, std::string& error) {
  error.clear();
  YAML::Node root;
  try {
    root = platform::loadBounded(text);
  } catch (const YAML::Exception& e) {
    // The parser counts lines from 0, so 1 is added to match an editor.
    error = fileName + ":" + std::to_string(e.mark.line + 1) + ": bad YAML: " + e.msg;
    return {};
  }
  std::map<std::string, int> byId;
  std::vector<std::string> chapters;
  std::vector<int> inOrder;
  walk(root.IsMap() ? yamlEntry(root, "objects") : root, byId, chapters, inOrder);
  // Without a controller list, the order in which the chapters stand in the file serves as their
  // index.
  if (chapters.empty()) {
    if (inOrder.empty()) error = fileName + ": no chapter lists its levels (no ChapterScript)";
    return inOrder;
  }
  std::vector<int> out;
  for (const std::string& id : chapters) {
    auto it = byId.find(id);
    if (it == byId.end()) {
      error = fileName + ": the level controller's chapter '" + id + "' is no ChapterScript of the scene";
      // One unknown chapter rejects the whole list, because leaving it out would shift every later
      // chapter's count to the wrong index.
      return {};
    }
    // For example, a controller listing chapter_1 then chapter_0, with 5 and 10 levels, gives 5,
    // 10 whatever their order in the tree.
    out.push_back(it->second);
  }
  return out;
}

// An absent count differs from 0: LevelsHandler keeps all cards when it is absent, but hides them
// all at 0.
std::optional<int> LevelCatalogue::levelCount(int chapter) {
  readCatalogue();
  const auto& counts = catalogue().counts;
  if (chapter < 0 || chapter >= static_cast<int>(counts.size())) return std::nullopt;
  return counts[static_cast<std::size_t>(chapter)];
}

void LevelCatalogue::readFrom(const std::string& sceneFile) {
  // Replacing the whole object also drops the old counts and the read mark, so the next levelCount
  // reads the new file.
  catalogue() = Catalogue{};
  catalogue().file = sceneFile;
}

}  // namespace game
