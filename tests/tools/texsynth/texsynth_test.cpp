// The texture tool: the same bytes every time, textures that join across their edges, lit
// windows that match their glow maps, and PNGs the game's decoder reads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/render/texture_image.h"
#include "tools/texsynth/texsynth.h"

using namespace precinct::texsynth;

namespace {

int channel(const Picture& p, int x, int y, int c) {
  return p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)];
}

// Mean absolute difference between two columns (or rows) of a picture.
double lineDifference(const Picture& p, int a, int b, bool columns) {
  double sum = 0;
  for (int i = 0; i < p.width; ++i)
    for (int c = 0; c < 3; ++c)
      sum += std::abs(columns ? channel(p, a, i, c) - channel(p, b, i, c) : channel(p, i, a, c) - channel(p, i, b, c));
  return sum / (p.width * 3);
}

TEST(Texsynth, EveryTextureIsSquareAndPaintsTheSameBytesEachTime) {
  ASSERT_GE(textures().size(), 25u);
  for (const TextureSpec& t : textures()) {
    SCOPED_TRACE(t.name);
    Picture a = paint(t.name);
    ASSERT_EQ(a.width, t.size);
    ASSERT_EQ(a.height, t.size);
    ASSERT_EQ(a.rgba.size(), static_cast<std::size_t>(t.size * t.size * 4));
  }
  for (const char* name : {"asphalt", "facade_brick_glow", "camouflage", "crate"}) EXPECT_EQ(paint(name).rgba, paint(name).rgba) << name;
  EXPECT_TRUE(paint("no such texture").rgba.empty());
}

// The surfaces laid over large areas show no seam where one repeat meets the next.
TEST(Texsynth, SurfacesJoinAcrossTheirEdges) {
  for (const char* name : {"asphalt", "concrete", "kerb", "grass", "water", "roof", "metal", "leaves", "bark", "camouflage", "skin_medium"}) {
    SCOPED_TRACE(name);
    Picture a = paint(name);
    // Across the wrap seam the texture changes no more than between neighbouring lines inside it.
    int n = a.width;
    double inside = (lineDifference(a, n / 2, n / 2 + 1, true) + lineDifference(a, n / 2, n / 2 + 1, false)) / 2;
    EXPECT_LE(lineDifference(a, n - 1, 0, true), inside * 3 + 12);
    EXPECT_LE(lineDifference(a, n - 1, 0, false), inside * 3 + 12);
  }
}

TEST(Texsynth, LitWindowsAreBrightInTheFacadeAndOnlyThereInItsGlowMap) {
  for (const char* facade : {"facade_office", "facade_brick", "facade_concrete"}) {
    SCOPED_TRACE(facade);
    Picture base = paint(facade), glow = paint(std::string(facade) + "_glow");
    int lit = 0, dark = 0;
    // Sample the middle of each of the 4 x 4 windows.
    for (int bay = 0; bay < 4; ++bay)
      for (int floor = 0; floor < 4; ++floor) {
        int x = base.width * (bay * 2 + 1) / 8, y = base.height * (floor * 2 + 1) / 8;
        int g = channel(glow, x, y, 0) + channel(glow, x, y, 1) + channel(glow, x, y, 2);
        int b = channel(base, x, y, 0) + channel(base, x, y, 1) + channel(base, x, y, 2);
        if (g > 300) {
          ++lit;
          EXPECT_GT(b, 450);  // warm and bright in daylight too
        } else {
          ++dark;
          EXPECT_EQ(g, 0);
          EXPECT_LT(b, 400);
        }
      }
    EXPECT_GE(lit, 2);
    EXPECT_GE(dark, 6);
    // Walls never glow.
    EXPECT_EQ(channel(glow, 1, 1, 0) + channel(glow, 1, 1, 1) + channel(glow, 1, 1, 2), 0);
  }
}

TEST(Texsynth, WrittenPngsDecodeToTheSamePixels) {
  auto file = std::filesystem::temp_directory_path() / ("texsynth_" + std::to_string(::getpid()) + ".png");
  Picture p = paint("road_lane");
  ASSERT_TRUE(writePng(file.string(), p));
  platform::Image back;
  std::string error;
  ASSERT_TRUE(platform::decodeImage(file.string(), back, error)) << error;
  EXPECT_EQ(back.width, p.width);
  EXPECT_EQ(back.rgba, p.rgba);
  std::filesystem::remove(file);
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", p));
}

}  // namespace
