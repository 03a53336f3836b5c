#pragma once
// The game's textures, painted from seeded lattice noise and simple shapes so every build
// produces the same bytes and no outside art has to ship. Each texture tiles: its left edge
// joins its right edge and its top its bottom.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace precinct::texsynth {

struct TextureSpec {
  const char* name;
  int size;  // square, pixels
  const char* about;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

// Every shipped texture, in a fixed order.
std::span<const TextureSpec> textures();
const TextureSpec* findTexture(std::string_view name);

// The pixels of a texture; empty for an unknown name.
Picture paint(std::string_view name);

// Writes an RGBA PNG; false on failure.
bool writePng(const std::string& file, const Picture& picture);

}  // namespace precinct::texsynth
