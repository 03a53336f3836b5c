/*
 * Decodes image files to RGBA pixels and picks the folder textures come from.
 */
#include "platform/render/texture_image.h"

#include <stb_image.h>

#include <filesystem>

#include "platform/app/settings.h"

namespace platform {
namespace {

// A function-local static is made on first use, so an override set from another file's static
// initialiser still finds a live string.
std::string& overrideDir() {
  static std::string dir;
  return dir;
}

}  // namespace

bool decodeImage(const std::string& file, Image& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The 4 makes stb_image return four bytes a pixel whatever channels the file has, so a 2 by 3
  // image gives 2 * 3 * 4 = 24 bytes.
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = why ? why : "unreadable";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

std::string textureDirectory() {
  if (!overrideDir().empty()) return overrideDir();
  std::string configured = Settings::getString("render.texture_dir", "");
  if (!configured.empty()) return configured;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && std::filesystem::is_directory(exe.parent_path() / "textures")) return (exe.parent_path() / "textures").string();
  return PRECINCT_TEXTURE_DIR;
}

void setTextureDirectory(std::string dir) { overrideDir() = std::move(dir); }

}  // namespace platform
