// precinct-synth OUTDIR      writes every shipped clip as OUTDIR/<name>.wav
// precinct-synth --yaml      prints the clips: entries of content/assets.yaml
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/synth/synth.h"

int main(int argc, char** argv) {
  using namespace precinct::synth;
  if (argc != 2) {
    std::fprintf(stderr, "usage: precinct-synth OUTDIR | --yaml\n");
    return 2;
  }
  std::string arg = argv[1];
  // The option is tested before any folder is made, so it never ends up as the name of an output
  // folder.
  if (arg == "--yaml") {
    std::printf("clips:\n");
    for (const ClipSpec& c : clips()) std::printf("  %s: {length: %g}\n", c.name, static_cast<double>(c.length));
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(arg, ec);
  // A folder that already exists is no error here, so a second run overwrites the clips in place.
  if (ec) {
    std::fprintf(stderr, "precinct-synth: cannot create %s: %s\n", arg.c_str(), ec.message().c_str());
    return 1;
  }
  for (const ClipSpec& c : clips()) {
    std::string file = (std::filesystem::path(arg) / (std::string(c.name) + ".wav")).string();
    // One failed write ends the run: clips written before it stay on disk, later ones are not
    // tried.
    if (!writeWav(file, synthesize(c.name))) {
      std::fprintf(stderr, "precinct-synth: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
