/*
 * Paints square textures from formulas and seeded hashes, and writes them as PNG files. paint
 * finds the name in the table for its size, paintNamed picks the formula, and Painter evaluates it
 * at each pixel centre and turns the colours into RGBA bytes. The formulas depend only on u, v and
 * fixed seeds, keeping no state between pixels, so the order of painting does not matter. The
 * patterns are built from one integer hash, used raw for specks and per-cell tones, and smoothed
 * by noise and fbm for soft variation. A facade and its glow picture share one layout, so their
 * lit windows line up.
 */
#include "tools/texsynth/texsynth.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace precinct::texsynth {
namespace {

// A name added here also needs a branch in paintNamed; without one the picture is empty and
// writePng refuses it.
const TextureSpec kTextures[] = {
    {"asphalt", 256, "road surface"},
    {"road_lane", 256, "asphalt with a dashed centre line and solid edge lines, along v"},
    {"road_crossing", 256, "asphalt with crossing stripes across u"},
    {"parking_bay", 256, "asphalt with a bay's side and end lines"},
    {"pavement", 256, "square paving slabs"},
    {"kerb", 128, "kerb stone"},
    {"concrete", 256, "bare concrete"},
    {"brick", 256, "red brick in running bond"},
    {"grass", 256, "lawn"},
    {"bark", 128, "tree bark, grain along v"},
    {"leaves", 128, "foliage clumps"},
    {"metal", 128, "brushed steel"},
    {"metal_plate", 128, "tread plate"},
    {"wood", 128, "planks"},
    {"crate", 128, "a wooden crate side"},
    {"water", 256, "river water"},
    {"roof", 128, "roof gravel"},
    {"camouflage", 256, "woodland camouflage"},
    {"camouflage_urban", 256, "grey camouflage"},
    {"skin_light", 64, "light skin"},
    {"skin_medium", 64, "medium skin"},
    {"skin_dark", 64, "dark skin"},
    {"police_livery", 256, "white over police blue with a checked band"},
    {"gang_livery", 128, "black with a red stripe"},
    {"facade_office", 256, "glass office floors, 4 x 4 windows per tile (12 m)"},
    {"facade_office_glow", 256, "the office windows that are lit"},
    {"facade_brick", 256, "brick flats, 4 x 4 windows per tile (12 m)"},
    {"facade_brick_glow", 256, "the brick flats' lit windows"},
    {"facade_concrete", 256, "concrete block, 4 x 4 windows per tile (12 m)"},
    {"facade_concrete_glow", 256, "the concrete block's lit windows"},
    {"facade_shop", 256, "a shop front: display window, door and sign band (8 m x 4 m)"},
    {"facade_shop_glow", 256, "the shop window and sign, lit"},
};

// Channels are nominally 0..1 but may go above 1 while colours are scaled and added; only
// Painter::picture clamps them.
struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }
// Takes 0xRRGGBB: 0x3a3c40 gives a red of 58 / 255, about 0.23.
Rgb hex(uint32_t v) { return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f, static_cast<float>(v & 255) / 255.0f}; }

// Integer hash of a lattice point: the same value on every machine.
uint32_t hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic, so overflow wraps by definition. Changing a constant or shift here
  // repaints the hashed textures and moves the lit windows.
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and always below
// 1.
float random01(int x, int y, uint32_t seed) { return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f; }

// % keeps the sign of its left side, so -1 with period 8 gives -1, then 7 once the period is
// added. The period must be above zero.
int wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise over a lattice of `cells` x `cells` across the texture, wrapped so it tiles.
// u, v in 0..1.
float noise(float u, float v, int cells, uint32_t seed) {
  // With 8 cells, u = 0.95 gives x = 7.6: it blends lattice column 7 with column 8, which wraps to
  // 0, the column the left edge starts from.
  float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Eases the blend so its slope is zero at the lattice points; a straight blend would show
  // creases along the grid.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return random01(wrap(i, cells), wrap(j, cells), seed); };
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

// Octaves of noise, 0..1.
float fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the cells and halves the weight. Its own seed keeps the finer layers
    // from repeating the coarse one's lattice values.
    sum += noise(u, v, cells << o, seed + static_cast<uint32_t>(o) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
  }
  // Dividing by the weights used keeps the range at 0..1; three octaves sum to only 0.875.
  return sum / total;
}

// Eased step from 0 at e0 to 1 at e1. The two must differ, or the division fails.
float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A square canvas of float colours, black until filled. picture can be called once the painting is
// done and leaves the canvas unchanged.
class Painter {
 public:
  explicit Painter(int size) : n_(size), pixels_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {}
  int size() const { return n_; }
  // Calls f(u, v) for each pixel centre (v = 0 at the top row).
  void fill(const std::function<Rgb(float, float)>& f) {
    // Sampling at centres keeps u and v strictly between 0 and 1, so casting u * cells to int
    // gives 0 to cells - 1 and never runs one past the end.
    for (int y = 0; y < n_; ++y)
      for (int x = 0; x < n_; ++x)
        pixels_[index(x, y)] = f((static_cast<float>(x) + 0.5f) / static_cast<float>(n_), (static_cast<float>(y) + 0.5f) / static_cast<float>(n_));
  }
  void modify(const std::function<Rgb(float, float, Rgb)>& f) {
    for (int y = 0; y < n_; ++y)
      for (int x = 0; x < n_; ++x) {
        Rgb& p = pixels_[index(x, y)];
        p = f((static_cast<float>(x) + 0.5f) / static_cast<float>(n_), (static_cast<float>(y) + 0.5f) / static_cast<float>(n_), p);
      }
  }
  Picture picture() const {
    Picture p;
    p.width = p.height = n_;
    p.rgba.reserve(pixels_.size() * 4);
    // Clamping comes before the conversion because highlights can exceed 1, and a value over 255
    // would wrap to a dark byte.
    auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    for (const Rgb& c : pixels_) p.rgba.insert(p.rgba.end(), {byte(c.r), byte(c.g), byte(c.b), 255});
    return p;
  }

 private:
  // Row by row from the top, the order in which the PNG writer reads the bytes.
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(x); }
  int n_;
  std::vector<Rgb> pixels_;
};

// --- surfaces ---

Rgb asphalt(float u, float v) {
  float grain = fbm(u, v, 8, 4, 11);
  // At 256 pixels the 512 grid gives each pixel a cell of its own: pixel x falls in cell 2x + 1.
  float speck = random01(static_cast<int>(u * 512), static_cast<int>(v * 512), 12);
  Rgb c = hex(0x3a3c40) * (0.85f + grain * 0.3f);
  // About 4% of pixels become light chips and 3% dark ones.
  if (speck > 0.96f) c = c * 1.35f;
  if (speck < 0.03f) c = c * 0.7f;
  return c;
}

const Rgb kMarkingWhite = hex(0xe8e6dc);

Rgb marking(Rgb under, float u, float v, float coverage) {
  // Worn paint: the asphalt shows through in patches.
  float wear = fbm(u, v, 16, 2, 21);
  // Wear above 0.25 shows full paint and below 0.1 bare asphalt, with an eased change between.
  return mix(under, kMarkingWhite * (0.92f + wear * 0.08f), coverage * smooth(0.25f, 0.4f, wear + 0.15f));
}

// Half-open, so bands that share an edge never both claim it.
bool inBand(float x, float from, float to) { return x >= from && x < to; }

Rgb concrete(float u, float v, uint32_t seed) {
  float g = fbm(u, v, 4, 5, seed);
  // The next seed keeps the pits independent of the base tone; about 1.5% of the cells are
  // darkened.
  float pit = random01(static_cast<int>(u * 256), static_cast<int>(v * 256), seed + 1);
  Rgb c = hex(0x9a9893) * (0.82f + g * 0.3f);
  return pit > 0.985f ? c * 0.75f : c;
}

Rgb brickAt(float u, float v, int rows, int perRow, uint32_t seed) {
  float y = v * static_cast<float>(rows);
  int row = static_cast<int>(y);
  // Odd rows shift by half a brick. The row count should be even, as 16 and 48 are, so the stagger
  // carries on where tiles meet top to bottom.
  float x = u * static_cast<float>(perRow) + (row % 2 ? 0.5f : 0.0f);
  int col = static_cast<int>(std::floor(x));
  float fx = x - std::floor(x), fy = y - static_cast<float>(row);
  float mortarX = 0.05f, mortarY = 0.1f;
  Rgb mortar = hex(0xb8b0a2) * (0.9f + fbm(u, v, 16, 2, seed) * 0.2f);
  // Mortar is drawn only on the left and upper edge of a brick's cell; the neighbouring cells
  // supply the other two sides.
  if (fx < mortarX || fy < mortarY) return mortar;
  // In a shifted row of four, the brick cut by the right edge is column 4 and wraps to 0, so both
  // halves get the same tone across the seam.
  float tone = random01(wrap(col, perRow), row, seed + 3);
  Rgb brick = mix(hex(0x8e3b2a), hex(0xa8553a), tone) * (0.88f + fbm(u, v, 32, 2, seed + 5) * 0.24f);
  return brick;
}

Rgb camo(float u, float v, const Rgb (&colours)[4], uint32_t seed) {
  // Three separate noise fields, one for each colour above the base. The tests run from the top
  // layer down, so colours[3] covers the others where they overlap.
  float a = fbm(u, v, 4, 3, seed), b = fbm(u, v, 5, 3, seed + 7), c = fbm(u, v, 6, 3, seed + 13);
  if (c > 0.6f) return colours[3];
  if (b > 0.55f) return colours[2];
  if (a > 0.5f) return colours[1];
  return colours[0];
}

Rgb skin(float u, float v, Rgb base, uint32_t seed) { return base * (0.94f + fbm(u, v, 4, 3, seed) * 0.12f); }

// --- facades: a tile of 4 floors x 4 bays ---

enum class Facade { Office, Brick, Concrete };

// Whether window (bay, floor) of a facade is lit: about a third are, spread unevenly.
bool windowLit(int bay, int floor, uint32_t seed) { return random01(bay, floor, seed) < 0.35f; }

// inside and frame are never both set, and fx and fy hold a position only when inside is set. Wall
// pixels still carry their bay and floor.
struct WindowPlace {
  bool inside = false;  // in the glass
  bool frame = false;
  int bay = 0, floor = 0;
  float fx = 0, fy = 0;  // position inside the glass, 0..1
};

WindowPlace windowAt(float u, float v, Facade kind) {
  WindowPlace w;
  float bx = u * 4, fy = v * 4;
  // Floor 0 is the top one, since v grows downwards. For u = 0.3, bx is 1.2: bay 1, a fifth of the
  // way across it.
  w.bay = static_cast<int>(bx);
  w.floor = static_cast<int>(fy);
  float x = bx - std::floor(bx), y = fy - std::floor(fy);
  // Glass extents inside one bay/floor cell.
  float x0 = 0.18f, x1 = 0.82f, y0 = 0.22f, y1 = 0.8f;
  if (kind == Facade::Office) x0 = 0.06f, x1 = 0.94f, y0 = 0.12f, y1 = 0.86f;
  float frame = kind == Facade::Office ? 0.02f : 0.04f;
  // The outer test takes the glass plus its border, and the inner one picks out the glass, so the
  // frame is the ring left over.
  if (x >= x0 - frame && x < x1 + frame && y >= y0 - frame && y < y1 + frame) {
    if (x >= x0 && x < x1 && y >= y0 && y < y1) {
      w.inside = true;
      w.fx = (x - x0) / (x1 - x0);
      w.fy = (y - y0) / (y1 - y0);
    } else {
      w.frame = true;
    }
  }
  return w;
}

// Depends on the kind alone, not on glow, so that the plain and glow pictures light the same
// windows.
uint32_t facadeSeed(Facade kind) { return kind == Facade::Office ? 301u : kind == Facade::Brick ? 302u : 303u; }

Rgb facade(float u, float v, Facade kind, bool glow) {
  WindowPlace w = windowAt(u, v, kind);
  uint32_t seed = facadeSeed(kind);
  bool lit = w.inside && windowLit(w.bay, w.floor, seed);
  // The warm tone is drawn per window, not per pixel, so a lit room has one colour in both
  // pictures.
  Rgb warm = mix(hex(0xffd98a), hex(0xfff1cc), random01(w.bay, w.floor, seed + 9));
  if (glow) {
    // Black outside the lit windows, walls and frames included.
    if (!lit) return {};
    // A lit room: brighter in the middle, a blind's lower edge across some.
    float falloff = 0.75f + 0.25f * (1 - std::abs(w.fx - 0.5f) * 2);
    // About 30% of the lit windows have a blind, dimming the upper 35% of the glass to 0.55.
    bool blind = random01(w.bay, w.floor, seed + 4) < 0.3f && w.fy < 0.35f;
    return warm * (blind ? 0.55f : falloff);
  }
  if (w.inside) {
    if (lit) return warm * 0.9f;
    // Dark glass with a sky reflection towards the top.
    Rgb glass = kind == Facade::Office ? hex(0x3d5670) : hex(0x2a3440);
    // The sky colour reaches 35% at the top of the pane and fades to none at the bottom; a tone
    // per window then varies the panes.
    return mix(glass, hex(0x8aa2b8), (1 - w.fy) * 0.35f) * (0.9f + random01(w.bay, w.floor, seed + 2) * 0.15f);
  }
  if (w.frame) return kind == Facade::Office ? hex(0x9aa3ab) : hex(0xd9d6cf);
  switch (kind) {
    case Facade::Office: return hex(0x6f7a84) * (0.9f + fbm(u, v, 8, 2, seed) * 0.15f);
    // 48 rows of 12 give each floor 12 courses and each bay 3 bricks, so the bond lines up with
    // the window grid.
    case Facade::Brick: return brickAt(u, v, 48, 12, seed);
    case Facade::Concrete: {
      Rgb c = concrete(u, v, seed);
      // Panel joints between floors.
      float fy = v * 4 - std::floor(v * 4);
      return fy < 0.03f ? c * 0.7f : c;
    }
  }
  return {};
}

Rgb shopFront(float u, float v, bool glow) {
  // Top: sign band; middle: display window left, door right; bottom: a plinth.
  bool sign = v < 0.2f;
  bool plinth = v > 0.9f;
  bool window = !sign && !plinth && u > 0.05f && u < 0.68f && v > 0.27f;
  // Unlike the window, the door does not exclude the plinth. It is tested before the plinth below,
  // so it runs down to the ground.
  bool door = !sign && u > 0.75f && u < 0.93f && v > 0.3f;
  if (glow) {
    // The same rectangle as the pale sign panel in the plain picture; keep the two in step or the
    // light will miss the panel.
    if (sign && u > 0.08f && u < 0.92f && v > 0.05f && v < 0.15f) return hex(0xfff2c0);
    if (window) return hex(0xffe2a8) * (0.8f + 0.2f * (1 - v));
    return {};
  }
  if (sign) return (u > 0.08f && u < 0.92f && v > 0.05f && v < 0.15f) ? hex(0xf4e7b8) : hex(0x2a4d7a);
  if (window) return hex(0xe8d3a2);
  if (door) return (u > 0.78f && u < 0.9f && v > 0.34f && v < 0.62f) ? hex(0x3a4652) : hex(0x5a4030);
  if (plinth) return hex(0x55585c);
  return concrete(u, v, 310) * 1.05f;
}

Picture paintNamed(std::string_view name, int size) {
  // Starts black; a name with no branch leaves through the last else with an empty picture instead
  // of a black one.
  Painter p(size);
  if (name == "asphalt") {
    p.fill(asphalt);
  } else if (name == "road_lane") {
    p.fill([](float u, float v) {
      Rgb c = asphalt(u, v);
      // The subtraction gives the position within half a tile, so there are two dashes. v = 0.7
      // gives 0.2 and is painted; v = 0.9 gives 0.4 and is a gap.
      if (inBand(u, 0.485f, 0.515f) && v - std::floor(v * 2) / 2 < 0.3f) c = marking(c, u, v, 1);
      if (inBand(u, 0.03f, 0.05f) || inBand(u, 0.95f, 0.97f)) c = marking(c, u, v, 1);
      return c;
    });
  } else if (name == "road_crossing") {
    p.fill([](float u, float v) {
      Rgb c = asphalt(u, v);
      float stripe = u * 6 - std::floor(u * 6);
      // Paints the middle half of each sixth, leaving asphalt at both side edges so that repeats
      // keep even spacing.
      if (stripe > 0.25f && stripe < 0.75f) c = marking(c, u, v, 1);
      return c;
    });
  } else if (name == "parking_bay") {
    p.fill([](float u, float v) {
      Rgb c = asphalt(u, v);
      // Each side carries half a line, so bays laid side by side join into one 0.05 wide. The end
      // line is at the bottom only.
      if (u < 0.025f || u > 0.975f || v > 0.97f) c = marking(c, u, v, 1);
      return c;
    });
  } else if (name == "pavement") {
    p.fill([](float u, float v) {
      int sx = static_cast<int>(u * 4), sy = static_cast<int>(v * 4);
      float fx = u * 4 - static_cast<float>(sx), fy = v * 4 - static_cast<float>(sy);
      Rgb c = concrete(u, v, 41) * (0.92f + random01(sx, sy, 42) * 0.12f);
      // Joints lie on the left and upper edge of a slab; the next slab closes the other sides.
      if (fx < 0.025f || fy < 0.025f) c = c * 0.62f;
      return c;
    });
  } else if (name == "kerb") {
    p.fill([](float u, float v) { return concrete(u, v, 51) * 1.12f; });
  } else if (name == "concrete") {
    p.fill([](float u, float v) { return concrete(u, v, 61); });
  } else if (name == "brick") {
    p.fill([](float u, float v) { return brickAt(u, v, 16, 4, 71); });
  } else if (name == "grass") {
    p.fill([](float u, float v) {
      // Cells are twice as tall as they are wide, which makes short upright blades.
      float patch = fbm(u, v, 4, 3, 81), blade = random01(static_cast<int>(u * 256), static_cast<int>(v * 128), 82);
      return mix(hex(0x3d6b2c), hex(0x5b8a3a), patch) * (0.85f + blade * 0.25f);
    });
  } else if (name == "bark") {
    p.fill([](float u, float v) {
      // Scaling v by an eighth spreads 16 cells over only 2 down the texture, which draws the
      // grain out along v.
      float grain = noise(u, v * 0.125f, 16, 91) * 0.7f + noise(u, v, 32, 92) * 0.3f;
      Rgb c = mix(hex(0x3b2a1e), hex(0x6a4e36), grain);
      return grain < 0.3f ? c * 0.7f : c;
    });
  } else if (name == "leaves") {
    p.fill([](float u, float v) {
      float clump = fbm(u, v, 8, 3, 101), leaf = noise(u, v, 32, 102);
      Rgb c = mix(hex(0x22461c), hex(0x4f7f32), leaf);
      // Low clump values become a flat dark gap between the leaves; elsewhere the clump shades
      // them.
      return clump < 0.38f ? hex(0x18301a) : c * (0.8f + clump * 0.4f);
    });
  } else if (name == "metal") {
    p.fill([](float u, float v) {
      // 64 cells across v but only 4 along u, so the streaks run along u; the finer noise breaks
      // them up.
      float brush = noise(u * 0.0625f, v, 64, 111) * 0.6f + noise(u, v, 128, 112) * 0.4f;
      return hex(0xa7adb3) * (0.88f + brush * 0.2f);
    });
  } else if (name == "metal_plate") {
    p.fill([](float u, float v) {
      // Raised diamonds in a staggered grid.
      float x = u * 8, y = v * 8;
      int row = static_cast<int>(y);
      float fx = x - std::floor(x) - 0.5f + (row % 2 ? 0.5f : 0.0f), fy = y - std::floor(y) - 0.5f;
      // Brings the shifted position back to -0.5..0.5. In an odd row 0.8 across a cell gives 0.8,
      // then -0.2.
      fx -= std::round(fx);
      // A slim diagonal bar: the sum limits its width and the difference its length.
      bool ridge = std::abs(fx + fy) < 0.08f && std::abs(fx - fy) < 0.35f;
      return hex(0x8d949a) * (ridge ? 1.2f : 0.92f + noise(u, v, 16, 121) * 0.1f);
    });
  } else if (name == "wood") {
    p.fill([](float u, float v) {
      int plank = static_cast<int>(v * 4);
      // The plank number goes into the seed, so the grain does not run on from one plank to the
      // next.
      float grain = noise(u * 0.25f, v * 4, 32, 131 + static_cast<uint32_t>(plank));
      Rgb c = mix(hex(0x6e4a2c), hex(0x946a42), grain) * (0.9f + random01(plank, 0, 132) * 0.15f);
      return v * 4 - static_cast<float>(plank) < 0.04f ? c * 0.55f : c;
    });
  } else if (name == "crate") {
    p.fill([](float u, float v) {
      int plank = static_cast<int>(v * 5);
      Rgb c = mix(hex(0x8a6a40), hex(0xb08a58), noise(u * 0.25f, v * 5, 32, 141)) * (0.9f + random01(plank, 1, 142) * 0.12f);
      bool border = u < 0.1f || u > 0.9f || v < 0.1f || v > 0.9f;
      bool brace = std::abs(u - v) < 0.06f;
      if (border || brace) c = hex(0x6a4e2e) * (0.9f + noise(u, v, 16, 143) * 0.2f);
      // Comes after the brace is painted, so the gaps between planks cut across the brace but not
      // the border.
      if (v * 5 - static_cast<float>(plank) < 0.03f && !border) c = c * 0.6f;
      return c;
    });
  } else if (name == "water") {
    p.fill([](float u, float v) {
      float w = fbm(u, v, 4, 4, 151), ripple = noise(u, v, 32, 152);
      // Only ripples above 0.75 add a highlight, at full strength from 0.95.
      return mix(hex(0x1f4656), hex(0x3f7286), w) + hex(0x202a2a) * smooth(0.75f, 0.95f, ripple);
    });
  } else if (name == "roof") {
    p.fill([](float u, float v) {
      float stone = random01(static_cast<int>(u * 128), static_cast<int>(v * 128), 161);
      return hex(0x5e5a55) * (0.75f + stone * 0.4f);
    });
  } else if (name == "camouflage") {
    // Static, so the lambda can use the colours without capturing them, and they are built once.
    static const Rgb c[4] = {hex(0x556b3a), hex(0x3d4a2a), hex(0x6e5a3c), hex(0x1e221a)};
    p.fill([](float u, float v) { return camo(u, v, c, 171); });
  } else if (name == "camouflage_urban") {
    static const Rgb c[4] = {hex(0x8d9196), hex(0x5f6368), hex(0xb9bcbf), hex(0x2e3033)};
    p.fill([](float u, float v) { return camo(u, v, c, 181); });
  } else if (name == "skin_light") {
    p.fill([](float u, float v) { return skin(u, v, hex(0xe8c4a8), 191); });
  } else if (name == "skin_medium") {
    p.fill([](float u, float v) { return skin(u, v, hex(0xb98a62), 192); });
  } else if (name == "skin_dark") {
    p.fill([](float u, float v) { return skin(u, v, hex(0x6b4630), 193); });
  } else if (name == "police_livery") {
    p.fill([](float u, float v) {
      Rgb blue = hex(0x1a3a8c), white = hex(0xf2f4f7);
      if (v < 0.4f) return white;
      if (v < 0.6f) {
        // The band is 0.2 tall, so times 10 gives two rows: v = 0.55 falls in row 1. Eight
        // columns, an even number, keep the checks alternating where tiles meet.
        int cx = static_cast<int>(u * 8), cy = static_cast<int>((v - 0.4f) * 10);
        return (cx + cy) % 2 ? blue : white;
      }
      return blue;
    });
  } else if (name == "gang_livery") {
    p.fill([](float u, float v) {
      (void)u;
      if (inBand(v, 0.45f, 0.55f)) return hex(0xb3202a);
      return hex(0x16171a) * (0.95f + noise(u, v, 8, 201) * 0.1f);
    });
  } else if (name == "facade_office" || name == "facade_office_glow") {
    bool glow = name.ends_with("_glow");
    p.fill([glow](float u, float v) { return facade(u, v, Facade::Office, glow); });
  } else if (name == "facade_brick" || name == "facade_brick_glow") {
    bool glow = name.ends_with("_glow");
    p.fill([glow](float u, float v) { return facade(u, v, Facade::Brick, glow); });
  } else if (name == "facade_concrete" || name == "facade_concrete_glow") {
    bool glow = name.ends_with("_glow");
    p.fill([glow](float u, float v) { return facade(u, v, Facade::Concrete, glow); });
  } else if (name == "facade_shop" || name == "facade_shop_glow") {
    bool glow = name.ends_with("_glow");
    p.fill([glow](float u, float v) { return shopFront(u, v, glow); });
  } else {
    return {};
  }
  return p.picture();
}

}  // namespace

// The span views a table with static lifetime, so it and pointers from findTexture stay valid for
// the whole run.
std::span<const TextureSpec> textures() { return kTextures; }

const TextureSpec* findTexture(std::string_view name) {
  for (const TextureSpec& t : kTextures)
    if (name == t.name) return &t;
  return nullptr;
}

Picture paint(std::string_view name) {
  const TextureSpec* texture = findTexture(name);
  return texture ? paintNamed(name, texture->size) : Picture{};
}

bool writePng(const std::string& file, const Picture& picture) {
  // libpng is given no buffer length, so the size must match exactly before it reads. The width
  // test also turns away an empty picture, whose 0 bytes would match 0 x 0.
  if (picture.width <= 0 || picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
    return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  // The zeros mean no reduction to 8 bits and rows packed without gaps; the null means no colour
  // map.
  bool ok = png_image_write_to_file(&image, file.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace precinct::texsynth
