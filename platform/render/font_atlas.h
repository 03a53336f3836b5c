#pragma once
// Glyphs rendered by SDL2_ttf (DejaVu Sans, which also has the ★ ✓ ◄ ► icon symbols) into
// one GL texture atlas. Glyphs are rasterised at a few fixed sizes and scaled to the size a
// text asks for, so a counting animation does not fill the atlas with every in-between size.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class FontAtlas {
 public:
  struct Glyph {
    // The glyph's cell covers the line from the ascent down to the descent; uvMin is its
    // top-left corner in the atlas, uvMax its bottom-right.
    vec2 uvMin{0}, uvMax{0};
    vec2 size{0};  // pixels at the raster size
    float advance = 0;
    bool visible = false;  // spaces and missing glyphs draw nothing
  };
  struct Metrics {
    float ascent = 0, descent = 0, lineHeight = 0;
  };

  FontAtlas() = default;
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // The default font file (DejaVu Sans from fonts-dejavu-core) unless the setting
  // "ui.font" names another.
  static std::string defaultFontFile();
  // False with the reason in error() when the font cannot be opened.
  bool init(const std::string& fontFile, int atlasSize = 1024);
  const std::string& error() const { return error_; }

  // The raster size used for text of `pixelSize`, and the factor to scale it by.
  static int rasterSize(float pixelSize);
  const Glyph& glyph(char32_t codepoint, int rasterSize);
  Metrics metrics(int rasterSize);
  // Uploads glyphs added since the last call; binds nothing.
  void upload();
  unsigned texture() const { return texture_; }
  int size() const { return atlasSize_; }

 private:
  TTF_Font* font(int rasterSize);
  std::string file_, error_;
  int atlasSize_ = 0;
  std::map<int, TTF_Font*> fonts_;
  std::map<std::pair<int, char32_t>, Glyph> glyphs_;
  std::vector<uint8_t> pixels_;  // alpha, atlasSize_ squared
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  bool dirty_ = false;
  unsigned texture_ = 0;
  bool ttfStarted_ = false;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

enum class TextAnchorH { Left, Centre, Right };
enum class TextAnchorV { Upper, Middle, Lower };

struct TextLayoutOptions {
  float fontSize = 14;     // in the units of `box`
  float pixelsPerUnit = 1;  // how big a unit is on screen, for the raster size
  float lineSpacing = 1;
  bool wrap = true;
  TextAnchorH horizontal = TextAnchorH::Left;
  TextAnchorV vertical = TextAnchorV::Upper;
};

struct GlyphQuad {
  vec2 min, max;      // in the box's units, y up
  vec2 uvMin, uvMax;  // uvMin at the top-left corner (max.y), uvMax at the bottom-right
};

// Lays `text` out inside the rectangle [boxMin, boxMax] (y up); lines that do not fit are
// still laid out (overflowing), as a designer would see them.
std::vector<GlyphQuad> layoutText(FontAtlas& atlas, std::string_view text, vec2 boxMin, vec2 boxMax, const TextLayoutOptions& o);

}  // namespace platform
