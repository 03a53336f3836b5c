#pragma once
// The textures the texture tool writes: PNG files decoded with stb_image, looked up by name in
// the texture folder (a setting, beside the executable, or the build tree's).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

// Decodes a PNG (or any format stb_image reads) to RGBA; false with the reason in `error`.
bool decodeImage(const std::string& file, Image& out, std::string& error);

// Where textures are read from: the setting render.texture_dir, else a "textures" folder beside
// the executable, else the build tree's.
std::string textureDirectory();
// Overrides the folder (tests); an empty string goes back to the default lookup.
void setTextureDirectory(std::string dir);

}  // namespace platform
