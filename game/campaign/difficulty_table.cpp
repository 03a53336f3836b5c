/*
 * Reads difficulty tables from YAML and throws at the first fault, with the file, the line where
 * known and the reason in the message. load() checks the top-level keys and the chapter, then
 * takes the rows in order, leaving type and range checks to RowReader. shipped() puts a cache in
 * front of load() for the current content folder, while check() runs load() on the tables of a
 * folder and gathers the messages instead of stopping.
 */
#include "game/campaign/difficulty_table.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "platform/core/assets.h"

namespace game::campaign {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& file, const YAML::Mark& mark, const std::string& what) {
  std::string where = file;
  if (mark.line >= 0) where += ":" + std::to_string(mark.line + 1);
  throw std::runtime_error(where + ": " + what);
}

const char* const kRowFields[] = {"level",          "enemyHealth", "enemyDamage", "enemyInaccuracy",
                                  "enemySight",     "enemyAttackRate", "timeLimit"};

// Holds references to the file name and the node, so a reader must not outlive either.
struct RowReader {
  const std::string& file;
  const YAML::Node& row;
  std::string who;  // "level 3" once the number is known

  std::string prefix() const { return who.empty() ? "" : who + ": "; }

  // Callers make sure the key exists first, because asking a missing node for its type throws
  // yaml-cpp's own exception instead of one from fail().
  YAML::Node scalar(const char* key) const {
    YAML::Node n = row[key];
    if (!n.IsScalar()) fail(file, n.Mark(), prefix() + "field \"" + key + "\" must be a value");
    return n;
  }
  int whole(const char* key, int min, int max) const {
    YAML::Node n = scalar(key);
    int v = 0;
    try {
      v = n.as<int>();
    } catch (const YAML::Exception&) {
      fail(file, n.Mark(), prefix() + "field \"" + key + "\" must be a whole number, found \"" + n.Scalar() + "\"");
    }
    if (v < min || v > max)
      fail(file, n.Mark(), prefix() + "field \"" + key + "\" must be from " + std::to_string(min) + " to " +
                               std::to_string(max) + ", found " + n.Scalar());
    return v;
  }
  // A number above zero, or at least zero when `zeroAllowed`.
  std::optional<float> number(const char* key, bool zeroAllowed) const {
    // A missing key gives nullopt, but a key written with no value is defined and null, so it goes
    // on to scalar() and is rejected there.
    if (!row[key]) return std::nullopt;
    YAML::Node n = scalar(key);
    float v = 0;
    try {
      v = n.as<float>();
    } catch (const YAML::Exception&) {
      fail(file, n.Mark(), prefix() + "field \"" + key + "\" must be a number, found \"" + n.Scalar() + "\"");
    }
    // YAML can spell .nan and .inf as numbers, and NaN would pass both comparisons, hence the
    // isfinite test.
    if (!std::isfinite(v) || v < 0 || (!zeroAllowed && v == 0))
      fail(file, n.Mark(), prefix() + "field \"" + key + "\" must be " + (zeroAllowed ? "at least 0" : "above 0") +
                               ", found " + n.Scalar());
    return v;
  }
};

}  // namespace

// The pointer leads into `levels`, so it holds only while the table lives and that vector is not
// changed.
const LevelDifficulty* DifficultyTable::row(int number) const {
  for (const LevelDifficulty& r : levels)
    if (r.level == number) return &r;
  return nullptr;
}

DifficultyTable DifficultyTable::load(const std::string& file, std::optional<int> expectedChapter) {
  YAML::Node root;
  try {
    root = YAML::LoadFile(file);
  } catch (const YAML::BadFile&) {
    throw std::runtime_error(file + ": cannot be read");
  } catch (const YAML::ParserException& e) {
    fail(file, e.mark, e.msg);
  }
  if (!root.IsMap()) fail(file, root.Mark(), "expected a mapping with \"chapter\" and \"levels\"");
  // Optional fields make a misspelt key look like an absent one, so unknown keys are errors both
  // here and in the rows.
  for (auto kv : root) {
    const std::string key = kv.first.Scalar();
    if (key != "chapter" && key != "levels")
      fail(file, kv.first.Mark(), "unknown field \"" + key + "\" (a table has \"chapter\" and \"levels\")");
  }
  DifficultyTable table;
  table.file = file;
  if (!root["chapter"]) fail(file, root.Mark(), "missing field \"chapter\" (the chapter index the table is for)");
  // The root mapping is read like a row with an empty `who`, so messages carry no level prefix;
  // the range includes both ends, 0 to 6.
  table.chapter = RowReader{file, root, ""}.whole("chapter", 0, kChapters - 1);
  if (expectedChapter && table.chapter != *expectedChapter)
    fail(file, root["chapter"].Mark(), "the file is named for chapter " + std::to_string(*expectedChapter) +
                                           " but says chapter " + std::to_string(table.chapter));
  YAML::Node list = root["levels"];
  if (!list) fail(file, root.Mark(), "missing field \"levels\" (a list of rows, one per level)");
  if (!list.IsSequence()) fail(file, list.Mark(), "field \"levels\" must be a list of rows");
  std::map<int, int> seen;  // level -> line
  for (const YAML::Node& row : list) {
    if (!row.IsMap()) fail(file, row.Mark(), "each row of \"levels\" must be a mapping");
    RowReader r{file, row, ""};
    for (auto kv : row) {
      const std::string key = kv.first.Scalar();
      bool known = false;
      for (const char* f : kRowFields) known = known || key == f;
      if (!known) fail(file, kv.first.Mark(), "unknown field \"" + key + "\"");
    }
    if (!row["level"]) fail(file, row.Mark(), "missing field \"level\" (the level number, 1 to 10)");
    LevelDifficulty d;
    d.line = row.Mark().line + 1;
    d.level = r.whole("level", 1, kLevelsPerChapter);
    // Set only after the number has passed its check; from here on the row's messages begin with,
    // say, "level 3: ".
    r.who = "level " + std::to_string(d.level);
    if (auto [it, fresh] = seen.emplace(d.level, d.line); !fresh)
      fail(file, row["level"].Mark(), r.who + ": listed twice (first at line " + std::to_string(it->second) + ")");
    d.enemyHealth = r.number("enemyHealth", false);
    // Damage and inaccuracy may be 0; health, sight and attack rate must be above it.
    d.enemyDamage = r.number("enemyDamage", true);
    d.enemyInaccuracy = r.number("enemyInaccuracy", true);
    d.enemySight = r.number("enemySight", false);
    d.enemyAttackRate = r.number("enemyAttackRate", false);
    // The timer counts down a second at a time and ends the level when it reads exactly 0.
    if (row["timeLimit"]) d.timeLimit = r.whole("timeLimit", 1, 24 * 3600);
    table.levels.push_back(d);
  }
  return table;
}

std::string DifficultyTable::fileFor(const std::string& contentDir, int chapter) {
  return (fs::path(contentDir) / "difficulty" / ("chapter_" + std::to_string(chapter) + ".yaml")).string();
}

const DifficultyTable* DifficultyTable::shipped(int chapter) {
  // The folder is part of the key, so a change of content folder gets entries of its own. A
  // chapter without a file is kept as an empty optional, so a table added later in the run is not
  // noticed.
  static std::map<std::pair<std::string, int>, std::optional<DifficultyTable>> cache;
  const std::string dir = platform::Assets::contentDir();
  auto key = std::make_pair(dir, chapter);
  auto it = cache.find(key);
  if (it == cache.end()) {
    const std::string file = fileFor(dir, chapter);
    // With an error code, exists() does not throw, and a failed lookup counts as no table.
    std::error_code ec;
    std::optional<DifficultyTable> table;
    if (fs::exists(file, ec)) table = load(file, chapter);  // a bad file throws and is not kept
    it = cache.emplace(key, std::move(table)).first;
  }
  // Map nodes do not move and nothing erases them, so the returned pointer stays good for later
  // callers.
  return it->second ? &*it->second : nullptr;
}

std::vector<std::string> DifficultyTable::check(const std::string& contentDir) {
  std::vector<std::string> out;
  const fs::path folder = fs::path(contentDir) / "difficulty";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  static const std::regex name(R"(chapter_(\d+)\.yaml)");
  // The set sorts the paths, so messages come out in the same order however the folder lists its
  // entries.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) files.insert(entry.path().string());
  if (ec) out.push_back(folder.string() + ": cannot be read: " + ec.message());
  for (const std::string& f : files) {
    const std::string base = fs::path(f).filename().string();
    if (base == "README.md") continue;
    std::smatch m;
    if (!std::regex_match(base, m, name)) {
      out.push_back(f + ": not a difficulty table (tables are named chapter_<index>.yaml)");
      continue;
    }
    const int chapter = std::stoi(m[1].str());
    if (chapter >= kChapters) {
      out.push_back(f + ": there is no chapter " + std::to_string(chapter) + " (chapters run from 0 to " +
                    std::to_string(kChapters - 1) + ")");
      continue;
    }
    try {
      // The table itself is dropped, since only a throw matters here. load() stops at its first
      // fault, so a file adds at most one message per run.
      load(f, chapter);
    } catch (const std::exception& e) {
      out.push_back(e.what());
    }
  }
  return out;
}

}  // namespace game::campaign
