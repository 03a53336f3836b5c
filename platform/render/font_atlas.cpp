/*
 * Rasterises glyphs on demand with SDL_ttf into a single-channel image in memory, mirrors it in a
 * GL texture, and lays UTF-8 text out as quads that refer to it. layoutText() chooses a raster
 * size, splits the text into lines and asks glyph() for each character; glyph() caches by size and
 * code point and packs new bitmaps in rows. New glyphs reach the texture only at upload(), so that
 * has to run between layout and drawing. Positions are in the caller's box units, with y upwards.
 */
#include "platform/render/font_atlas.h"

#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/app/settings.h"
#include "platform/core/log.h"

namespace platform {

// Fonts must close before TTF_Quit(), and deleting the texture needs its GL context current.
FontAtlas::~FontAtlas() {
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  if (texture_) glDeleteTextures(1, &texture_);
  if (ttfStarted_) TTF_Quit();
}

std::string FontAtlas::defaultFontFile() {
  return Settings::getString("ui.font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

bool FontAtlas::init(const std::string& fontFile, int atlasSize) {
  if (TTF_Init() != 0) {
    error_ = std::string("SDL_ttf does not start: ") + TTF_GetError();
    return false;
  }
  // Set before the font is tried, so the destructor balances TTF_Init() even when opening fails.
  ttfStarted_ = true;
  file_ = fontFile;
  atlasSize_ = atlasSize;
  if (!font(32)) {
    error_ = "cannot open the font " + fontFile + ": " + TTF_GetError();
    return false;
  }
  pixels_.assign(static_cast<std::size_t>(atlasSize) * static_cast<std::size_t>(atlasSize), 0);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize, atlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

// Snaps to a few sizes so that nearby requests share glyphs, allowing 10 percent of enlargement:
// 17 uses 16 (limit 17.6), 18 uses 20, and anything beyond the list uses 128.
int FontAtlas::rasterSize(float pixelSize) {
  static const int sizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};
  for (int s : sizes)
    if (pixelSize <= static_cast<float>(s) * 1.1f) return s;
  return 128;
}

TTF_Font* FontAtlas::font(int rasterSize) {
  if (auto it = fonts_.find(rasterSize); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file_.c_str(), rasterSize);
  if (f) fonts_[rasterSize] = f;
  return f;
}

FontAtlas::Metrics FontAtlas::metrics(int rasterSize) {
  TTF_Font* f = font(rasterSize);
  if (!f) return {};
  // SDL_ttf reports descent as a negative number; it is negated so that ascent plus descent is a
  // height.
  return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)), static_cast<float>(TTF_FontLineSkip(f))};
}

// The reference holds only until a later call restarts a full atlas, which clears glyphs_, so read
// it before asking for another glyph.
const FontAtlas::Glyph& FontAtlas::glyph(char32_t cp, int size) {
  auto key = std::make_pair(size, cp);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = font(size);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) && TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) == 0) {
    g.advance = static_cast<float>(advance);
    SDL_Surface* s = (cp == U' ') ? nullptr : TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
    if (s) {
      // In ARGB8888 the coverage is the top byte of each pixel, which the copy loop takes with a
      // shift of 24.
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      if (rgba) {
        int w = rgba->w, h = rgba->h;
        // Starts a new row when the glyph would not fit: pen 500, width 12 and an atlas of 512
        // give 513. The one-pixel gaps keep linear filtering from picking up neighbours.
        if (penX_ + w + 1 >= atlasSize_) penX_ = 1, penY_ += rowHeight_ + 1, rowHeight_ = 0;
        if (penY_ + h + 1 >= atlasSize_) {
          // Full: start over; glyphs in use come back as they are asked for.
          log::warn("the glyph atlas is full; starting it afresh");
          glyphs_.clear();
          std::fill(pixels_.begin(), pixels_.end(), 0);
          penX_ = penY_ = 1;
          rowHeight_ = 0;
        }
        SDL_LockSurface(rgba);
        for (int y = 0; y < h; ++y) {
          auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
          for (int x = 0; x < w; ++x)
            pixels_[static_cast<std::size_t>((penY_ + y) * atlasSize_ + penX_ + x)] = static_cast<uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(rgba);
        float inv = 1.0f / static_cast<float>(atlasSize_);
        g.uvMin = vec2(static_cast<float>(penX_), static_cast<float>(penY_)) * inv;
        g.uvMax = vec2(static_cast<float>(penX_ + w), static_cast<float>(penY_ + h)) * inv;
        g.size = {static_cast<float>(w), static_cast<float>(h)};
        g.visible = true;
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
        dirty_ = true;
        SDL_FreeSurface(rgba);
      }
    }
  } else if (f && cp != U'\uFFFD') {
    // A character the font lacks borrows the replacement glyph. The test on cp ends the recursion
    // when the font lacks that one too, and an empty glyph is cached for it.
    return glyph(U'\uFFFD', size);
  }
  return glyphs_[key] = g;
}

void FontAtlas::upload() {
  if (!dirty_ || !texture_) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Texels are single bytes, so GL's default four-byte row alignment would misread widths not
  // divisible by four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlasSize_, atlasSize_, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
  dirty_ = false;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0f, giving 2, then 130, then
    // 8364, which is U+20AC.
    char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(ok ? cp : U'\uFFFD');
    // After a bad sequence only one byte is skipped, so a valid character right behind it is not
    // swallowed.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

std::vector<GlyphQuad> layoutText(FontAtlas& atlas, std::string_view text, vec2 boxMin, vec2 boxMax, const TextLayoutOptions& o) {
  std::vector<GlyphQuad> quads;
  if (o.fontSize <= 0) return quads;
  int raster = FontAtlas::rasterSize(o.fontSize * o.pixelsPerUnit);
  // Size 20 at 1.5 pixels per unit asks for 30, rasterises at 32 and scales by 0.625.
  float scale = o.fontSize / static_cast<float>(raster);  // raster pixels to box units
  FontAtlas::Metrics m = atlas.metrics(raster);
  float width = boxMax.x - boxMin.x;

  // Break into lines: explicit newlines, then words that overflow the width when wrapping.
  std::u32string all = decodeUtf8(text);
  std::vector<std::u32string> lines(1);
  auto advanceOf = [&](const std::u32string& s) {
    float a = 0;
    for (char32_t c : s) a += atlas.glyph(c, raster).advance * scale;
    return a;
  };
  std::u32string word;
  // A word carries its leading space, so the width test includes the gap and a wrapped word can
  // shed it. A word wider than the box is not split; it overflows its line.
  auto flushWord = [&]() {
    if (word.empty()) return;
    std::u32string& line = lines.back();
    if (o.wrap && !line.empty() && advanceOf(line) + advanceOf(word) > width) {
      while (!line.empty() && line.back() == U' ') line.pop_back();
      lines.emplace_back();
      std::size_t start = word.find_first_not_of(U' ');
      lines.back() = start == std::u32string::npos ? U"" : word.substr(start);
    } else {
      line += word;
    }
    word.clear();
  };
  for (char32_t c : all) {
    if (c == U'\n') {
      flushWord();
      lines.emplace_back();
    } else if (c == U' ') {
      flushWord();
      word = U" ";
    } else {
      word += c;
    }
  }
  flushWord();

  float lineHeight = m.lineHeight * scale * o.lineSpacing;
  // Three lines of height 20 with ascent plus descent of 18 make 2 * 20 + 18 = 58; centred in a
  // box from 0 to 100 the top is 79, leaving 21 on either side.
  float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + (m.ascent + m.descent) * scale;
  float top = o.vertical == TextAnchorV::Upper    ? boxMax.y
              : o.vertical == TextAnchorV::Middle ? (boxMin.y + boxMax.y + blockHeight) * 0.5f
                                                  : boxMin.y + blockHeight;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    float lineWidth = advanceOf(lines[li]);
    float x = o.horizontal == TextAnchorH::Left     ? boxMin.x
              : o.horizontal == TextAnchorH::Centre ? (boxMin.x + boxMax.x - lineWidth) * 0.5f
                                                    : boxMax.x - lineWidth;
    float lineTop = top - lineHeight * static_cast<float>(li);
    for (char32_t c : lines[li]) {
      const FontAtlas::Glyph& g = atlas.glyph(c, raster);
      if (g.visible) {
        // Each rendered glyph surface covers the line from ascent (top) to descent.
        vec2 qMax(x + g.size.x * scale, lineTop);
        vec2 qMin(x, lineTop - g.size.y * scale);
        quads.push_back({qMin, qMax, {g.uvMin.x, g.uvMin.y}, {g.uvMax.x, g.uvMax.y}});
      }
      x += g.advance * scale;
    }
  }
  return quads;
}

}  // namespace platform
