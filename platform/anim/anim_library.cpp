/*
 * Resolves rig, clip set and graph names to parsed definitions held in one process-wide cache. A
 * graph lookup parses its file and asks for clip sets through a callback; a clip set parses the
 * clips in its folder, which in turn ask for rigs, so one call can fill all three maps. Parse
 * failures travel as AnimDataError and end up as a log line and a null result, or as entries in
 * the list that check returns. check borrows the same cache, so it sets the live contents aside
 * first and puts them back at the end.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/anim/anim_data.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace platform::anim {
namespace {

// Owns what the lookups hand out as raw pointers, so those pointers last until the entry is
// erased. The std::less<> comparators let find take a string_view without building a string.
struct Library {
  std::string root;
  bool rootSet = false;
  // A name that failed keeps its null entry, so its error is logged once.
  std::map<std::string, std::unique_ptr<RigDef>, std::less<>> rigs;
  std::map<std::string, std::unique_ptr<ClipSet>, std::less<>> clipSets;
  std::map<std::string, std::unique_ptr<GraphDef>, std::less<>> graphs;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> colours;
};

Library& library() {
  static Library l;
  return l;
}

// Names come from scene data: they stay inside the anims folder.
bool safeName(std::string_view name) {
  // Dots, backslashes and colons also fail the character test below, so a name carries no file
  // extension; a slash inside it is fine, as in "creatures/wolf".
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    // The cast matters because isalnum is undefined for negative values, which a signed char gives
    // for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/';
  });
}

std::string readText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AnimDataError(file, 0, 0, "file", "cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const char* kRigSuffix = ".rig.yaml";
const char* kClipSuffix = ".clip.yaml";
const char* kGraphSuffix = ".graph.yaml";

// The name must already have passed endsWith for the same suffix, since the length is simply
// subtracted: "walk.clip.yaml" has 14 characters, less 10 leaves "walk".
std::string stemOf(const fs::path& p, const char* suffix) {
  std::string f = p.filename().string();
  return f.substr(0, f.size() - std::string(suffix).size());
}

bool endsWith(const fs::path& p, const char* suffix) { return p.filename().string().ends_with(suffix); }

void report(const std::string& kind, std::string_view name, const std::string& why) {
  log::errorf("anim: {} '{}' did not load: {}", kind, name, why);
}

// Throws only when the set as a whole fails: no folder, or no clip that loaded. Trouble with a
// single clip goes to `problems` when given, otherwise to the log.
std::unique_ptr<ClipSet> loadClipSet(std::string_view name, std::vector<AnimDataError>* problems) {
  fs::path dir = fs::path(AnimLibrary::root()) / std::string(name);
  if (!fs::is_directory(dir)) throw AnimDataError(dir.string(), 0, 0, "clip set " + std::string(name), "no such folder");
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && endsWith(e.path(), kClipSuffix)) files.push_back(e.path());
  // Directory order is unspecified. Sorting fixes which clip decides the set's rig and which of
  // two clips with one name is kept: the first by path.
  std::sort(files.begin(), files.end());
  auto set = std::make_unique<ClipSet>();
  set->name = name;
  for (auto& f : files) {
    try {
      auto clip = parseClip(readText(f.string()), f.string(), stemOf(f, kClipSuffix),
                            [](const std::string& r) { return AnimLibrary::rig(r); });
      if (set->rig && clip->rig != set->rig)
        throw AnimDataError(f.string(), 0, 0, "clip " + clip->name + ", rig",
                            "the clips of one set share a rig; this set's is " + set->rig->name);
      if (set->find(clip->name))
        throw AnimDataError(f.string(), 0, 0, "clip " + clip->name + ", name", "a second clip of that name in the set");
      // Assigned only after both checks, so a rejected clip never decides the rig that later clips
      // are held to.
      set->rig = clip->rig;
      set->clips.push_back(std::move(clip));
    } catch (const AnimDataError& e) {
      // One bad clip costs that clip, not the whole set.
      if (problems) problems->push_back(e);
      else report("clip", f.filename().string(), e.what());
    }
  }
  if (!set->rig) throw AnimDataError(dir.string(), 0, 0, "clip set " + std::string(name), "holds no clip that loaded");
  return set;
}

}  // namespace

void AnimLibrary::setRoot(std::string dir) {
  // Entries cached under the old root would otherwise keep answering for the new one.
  clear();
  library().root = std::move(dir);
  library().rootSet = true;
}

std::string AnimLibrary::root() {
  if (library().rootSet) return library().root;
  return (fs::path(Assets::contentDir()) / "anims").string();
}

// Pointers returned earlier by rig, clipSet and graph dangle after this. The three maps go
// together because graphs point to clip sets and clip sets to rigs.
void AnimLibrary::clear() {
  auto& l = library();
  l.rigs.clear();
  l.clipSets.clear();
  l.graphs.clear();
  // Colour materials stay: renderers of live figures point at them.
}

const RigDef* AnimLibrary::rig(std::string_view name) {
  auto& l = library();
  if (auto it = l.rigs.find(name); it != l.rigs.end()) return it->second.get();
  // The entry is made before any check, so a refused or failed name is found as null next time and
  // not tried again until clear. The reference stays valid while loading, as std::map inserts do
  // not move other elements.
  auto& slot = l.rigs[std::string(name)];
  if (!safeName(name)) {
    report("rig", name, "a rig name is a path inside content/anims of letters, digits, _ - and /");
    return nullptr;
  }
  std::string file = (fs::path(root()) / (std::string(name) + kRigSuffix)).string();
  try {
    slot = parseRig(readText(file), file, std::string(name));
  } catch (const AnimDataError& e) {
    report("rig", name, e.what());
  }
  return slot.get();
}

const ClipSet* AnimLibrary::clipSet(std::string_view name) {
  auto& l = library();
  if (auto it = l.clipSets.find(name); it != l.clipSets.end()) return it->second.get();
  auto& slot = l.clipSets[std::string(name)];
  if (!safeName(name)) {
    report("clip set", name, "a clip set name is a folder inside content/anims of letters, digits, _ - and /");
    return nullptr;
  }
  try {
    slot = loadClipSet(name, nullptr);
  } catch (const AnimDataError& e) {
    report("clip set", name, e.what());
  }
  return slot.get();
}

const GraphDef* AnimLibrary::graph(std::string_view name) {
  auto& l = library();
  if (auto it = l.graphs.find(name); it != l.graphs.end()) return it->second.get();
  auto& slot = l.graphs[std::string(name)];
  if (!safeName(name)) {
    report("graph", name, "a graph name is a path inside content/anims of letters, digits, _ - and /");
    return nullptr;
  }
  std::string file = (fs::path(root()) / (std::string(name) + kGraphSuffix)).string();
  try {
    slot = parseGraph(readText(file), file, std::string(name), [](const std::string& s) { return AnimLibrary::clipSet(s); });
  } catch (const AnimDataError& e) {
    report("graph", name, e.what());
  }
  return slot.get();
}

const Material* AnimLibrary::colourMaterial(const Colour& c) {
  // Colours are keyed by their rounded 8-bit channels: (1, 0.5, 0, 1) gives 255, 128, 0, 255 and
  // so "#ff8000ff". Colours that round alike share one material, which holds the exact values of
  // the first one asked for.
  auto channel = [](float v) { return static_cast<int>(std::lround(math::clamp01(v) * 255)); };
  std::string name = fmt::format("#{:02x}{:02x}{:02x}{:02x}", channel(c.r), channel(c.g), channel(c.b), channel(c.a));
  auto& slot = library().colours[name];
  if (!slot) slot = std::make_unique<Material>(Material{name, c});
  return slot.get();
}

std::vector<AnimDataError> AnimLibrary::check(const std::string& dir) {
  std::vector<AnimDataError> problems;
  if (!fs::is_directory(dir)) return problems;
  // The check reads into a library of its own: what figures of a running game point at stays.
  Library& live = library();
  Library saved;
  // Swapping maps moves no elements, so pointers into the live definitions stay valid throughout.
  // The colours are left in place, since clear does not touch them.
  std::swap(saved.root, live.root);
  std::swap(saved.rootSet, live.rootSet);
  std::swap(saved.rigs, live.rigs);
  std::swap(saved.clipSets, live.clipSets);
  std::swap(saved.graphs, live.graphs);
  setRoot(dir);
  // Every file is read afresh and on its own, so each problem is found at its own file.
  std::map<std::string, std::unique_ptr<RigDef>, std::less<>> rigs;
  std::vector<fs::path> files;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // Gives the name a lookup would use: "creatures/wolf.rig.yaml" under `dir` becomes
  // "creatures/wolf", with forward slashes on every platform.
  auto relativeName = [&](const fs::path& p, const char* suffix) {
    std::string rel = fs::relative(p, dir).generic_string();
    return rel.substr(0, rel.size() - std::string(suffix).size());
  };
  std::vector<std::string> sets;
  for (auto& f : files) {
    try {
      if (endsWith(f, kRigSuffix)) {
        parseRig(readText(f.string()), f.string(), relativeName(f, kRigSuffix));
      } else if (endsWith(f, kGraphSuffix)) {
        std::string name = relativeName(f, kGraphSuffix);
        parseGraph(readText(f.string()), f.string(), name, [&](const std::string& s) -> const ClipSet* {
          // The set's own problems are reported by its clip files below.
          try {
            // Graphs naming the same set share one load. A set that throws leaves its slot null,
            // so the next graph naming it tries again.
            auto& slot = library().clipSets[s];
            std::vector<AnimDataError> reportedBelow;
            if (!slot) slot = loadClipSet(s, &reportedBelow);
            return slot.get();
          } catch (const AnimDataError&) {
            return nullptr;
          }
        });
      } else if (endsWith(f, kClipSuffix)) {
        // Clip files are only noted by folder here and parsed in the loop below, because the rules
        // on a shared rig and unique names need the whole set.
        std::string set = fs::relative(f.parent_path(), dir).generic_string();
        if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
      }
    } catch (const AnimDataError& e) {
      problems.push_back(e);
    }
  }
  for (auto& s : sets) {
    try {
      loadClipSet(s, &problems);
    } catch (const AnimDataError& e) {
      // Such a set has already listed a problem for each of its clips, so this would only repeat
      // them. The text must stay equal to the one loadClipSet throws.
      if (std::string(e.message) != "holds no clip that loaded") problems.push_back(e);
    }
  }
  // Must come before the swaps back: it drops what the check loaded, whereas afterwards it would
  // destroy the live definitions.
  clear();
  std::swap(saved.root, live.root);
  std::swap(saved.rootSet, live.rootSet);
  std::swap(saved.rigs, live.rigs);
  std::swap(saved.clipSets, live.clipSets);
  std::swap(saved.graphs, live.graphs);
  return problems;
}

}  // namespace platform::anim
