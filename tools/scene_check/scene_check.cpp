// scene-check [--content DIR] [FILE|DIR...]: validates scene and template files the way the game
// loads them, and the rigs, clips and graphs of content/anims the way figures load them, and
// prints every problem with its file, line, object, component and field; a content folder's
// difficulty tables (content/difficulty) are read the way the level controller reads them.
// Exits 1 when anything is wrong, 2 on bad arguments.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "game/campaign/difficulty_table.h"
#include "platform/anim/anim_data.h"
#include "platform/app/game_process.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene_file/scene_loader.h"
#include "tools/texsynth/texsynth.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Rigs, clips and graphs are not scene files; the anim library checks them.
bool isAnimFile(const fs::path& p) {
  std::string f = p.filename().string();
  return f.ends_with(".rig.yaml") || f.ends_with(".clip.yaml") || f.ends_with(".graph.yaml");
}

// Materials that name a texture the texture tool does not paint: the renderer would only find out
// when a windowed run first draws them. Material names come from assets.yaml itself, since the
// asset table is looked up by name.
std::vector<std::string> unknownTextures(const std::string& content) {
  std::vector<std::string> out;
  fs::path file = fs::path(content) / "assets.yaml";
  if (!fs::exists(file)) return out;
  YAML::Node materials;
  try {
    materials = YAML::LoadFile(file.string())["materials"];
  } catch (const std::exception&) {
    return out;  // Assets::load has reported the file already
  }
  if (!materials.IsMap()) return out;
  for (auto it = materials.begin(); it != materials.end(); ++it) {
    const Material* m = Assets::material(it->first.as<std::string>());
    if (!m) continue;
    auto check = [&](const std::string& texture, const std::string& at, const char* field) {
      if (!texture.empty() && !precinct::texsynth::findTexture(texture))
        out.push_back(at + ": material " + m->name + ", field " + field + ": no texture named '" + texture +
                      "' (precinct-texsynth --list names them)");
    };
    check(m->texture, m->textureAt, "texture");
    check(m->emissiveTexture, m->emissiveTextureAt, "emissiveTexture");
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = PRECINCT_SOURCE_CONTENT;
  std::vector<std::string> targets;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--help") {
      std::cout << "usage: scene-check [--content DIR] [FILE|DIR...]   (default: the content folder)\n";
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "scene-check: unknown option " << a << "\n";
      return 2;
    } else {
      targets.push_back(a);
    }
  }
  if (targets.empty()) targets.push_back(content);

  log::setEcho(false);  // what components log while being built is not the report
  precinct::registerModules();
  Engine engine;
  scene_file::install();
  try {
    Assets::load(content);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }

  // A file or folder that cannot be read is a problem of the check, not the end of it.
  std::vector<std::string> files;
  std::vector<std::string> levelFolders;  // content/levels of each content folder checked
  bool checkAnims = false;
  int unreadable = 0;
  auto cannotRead = [&](const std::string& path, const std::string& why) {
    std::cout << path << ": cannot be read: " << why << "\n";
    ++unreadable;
  };
  for (auto& t : targets) {
    std::error_code ec;
    fs::file_status st = fs::status(t, ec);
    if (st.type() == fs::file_type::not_found) {
      std::cerr << "scene-check: no such file or folder: " << t << "\n";
      return 2;
    }
    if (ec) {
      cannotRead(t, ec.message());
    } else if (fs::is_directory(st)) {
      // A content folder holds other YAML too (physics layers, animation files): only its scenes
      // and templates are scene files, and its rigs, clips and graphs go to the anim library.
      // Any other folder is all scene files (and anim files).
      YamlListing all = listYamlFiles(t);
      for (auto& u : all.unreadable) cannotRead(u.folder, u.why);
      std::vector<std::string> roots;
      for (const char* sub : {"scenes", "templates"})
        if (std::error_code subError; fs::is_directory(fs::path(t) / sub, subError)) roots.push_back((fs::path(t) / sub).string() + "/");
      if (std::error_code subError; fs::is_directory(fs::path(t) / "levels", subError) && !roots.empty())
        levelFolders.push_back((fs::path(t) / "levels").string());
      for (auto& f : all.files) {
        std::string name = fs::path(f).filename().string();
        bool inRoot = roots.empty() || std::any_of(roots.begin(), roots.end(), [&](const std::string& r) { return f.starts_with(r); });
        if (isAnimFile(f)) checkAnims = true;
        else if (inRoot && name != "build.yaml" && name != "assets.yaml") files.push_back(f);
      }
      if (!roots.empty())
        for (auto& p : game::campaign::DifficultyTable::check(t)) {
          std::cout << p << "\n";
          ++unreadable;
        }
      if (fs::exists(fs::path(t) / "scenes" / "build.yaml", ec)) {
        try {
          for (auto& entry : scene_file::readBuildList(t))
            if (!entry.file.empty() && !fs::exists(entry.file, ec)) {
              std::cout << entry.file << ": listed in the build as '" << entry.name << "' but "
                        << (ec ? "cannot be read: " + ec.message() : std::string("missing")) << "\n";
              ++unreadable;
            }
        } catch (const std::exception& e) {
          std::cout << e.what() << "\n";
          ++unreadable;
        }
      }
    } else if (isAnimFile(t)) {
      checkAnims = true;
    } else {
      files.push_back(t);
    }
  }
  std::sort(files.begin(), files.end());
  int problems = unreadable, checked = 0;
  std::vector<std::string> included;
  for (auto& f : files) {
    ++checked;
    for (auto& d : scene_file::checkFile(f, &included)) {
      std::cout << d.text() << "\n";
      ++problems;
    }
  }
  // Levels are checked with the scenes that include them; one that no scene includes was
  // written and never listed under its chapter.
  for (const std::string& folder : levelFolders) {
    std::set<fs::path> reached;
    for (auto& i : included) reached.insert(fs::weakly_canonical(i));
    for (auto& f : listYamlFiles(folder).files) {
      if (reached.count(fs::weakly_canonical(f))) continue;
      std::string name = fs::relative(f, fs::path(folder).parent_path()).string();
      std::cout << f << ": no scene includes it (list '- include: " << name << "' in the scene that holds it)\n";
      ++problems;
    }
  }
  // The content folder's materials: the fields Assets::load reported and went on past, and
  // texture names the texture tool does not paint.
  for (auto& p : Assets::problems()) {
    std::cout << p << "\n";
    ++problems;
  }
  for (auto& p : unknownTextures(content)) {
    std::cout << p << "\n";
    ++problems;
  }
  if (checkAnims) {
    std::string anims = (fs::path(content) / "anims").string();
    for (auto& e : anim::AnimLibrary::check(anims)) {
      std::cout << e.what() << "\n";
      ++problems;
    }
    ++checked;
  }
  std::cout << "scene-check: " << checked << " files, " << problems << " problems\n";
  return problems ? 1 : 0;
}
