// precinct-texsynth OUTDIR     writes every shipped texture as OUTDIR/<name>.png
// precinct-texsynth --list     prints the textures' names, sizes and what each is for
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/texsynth/texsynth.h"

int main(int argc, char** argv) {
  using namespace precinct::texsynth;
  if (argc != 2) {
    std::fprintf(stderr, "usage: precinct-texsynth OUTDIR | --list\n");
    return 2;
  }
  std::string arg = argv[1];
  if (arg == "--list") {
    for (const TextureSpec& t : textures()) std::printf("%-22s %4d  %s\n", t.name, t.size, t.about);
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(arg, ec);
  if (ec) {
    std::fprintf(stderr, "precinct-texsynth: cannot create %s: %s\n", arg.c_str(), ec.message().c_str());
    return 1;
  }
  for (const TextureSpec& t : textures()) {
    std::string file = (std::filesystem::path(arg) / (std::string(t.name) + ".png")).string();
    if (!writePng(file, paint(t.name))) {
      std::fprintf(stderr, "precinct-texsynth: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
