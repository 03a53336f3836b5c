/*
 * Finds the navmesh for a piece of geometry, going from cheapest to dearest: a baked-ahead content
 * file, then a cache file, then a fresh bake that is written back to the cache. loadOrBakeNavMesh
 * drives this; navMeshKey turns the input into a 64-bit hash that both names the file and is
 * stored inside it. Writer and Reader move raw values in one fixed order, so writeNavMeshCache and
 * readNavMeshCache have to change together, along with kNavMeshCacheVersion. What is read back
 * still has to get through NavMesh::create before it is used.
 */
#include "platform/nav/nav_mesh_cache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fmt/format.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// Eight separate characters rather than a string literal, so there is no closing zero and sizeof
// gives exactly the bytes written and compared.
constexpr char kMagic[8] = {'P', 'R', 'C', 'T', 'N', 'A', 'V', '1'};
// Tiles beyond this are not a navmesh we wrote.
constexpr uint32_t kMaxCachedTiles = 1u << 16;

// Running 64-bit hash that xors in a byte and then multiplies, so the order of the bytes counts.
// It makes both the key and the file checksum; altering either constant orphans existing files, as
// their names and checksums no longer match.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the value as it lies in memory, so its exact width matters and a type with padding
  // would bring in stray bytes. That is why sizes are cast to uint64_t and bools to uint8_t before
  // they get here.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

class Writer {
 public:
  // Appends the value's bytes in the machine's own order. Callers cast to fixed-width types first,
  // since Reader takes the same widths back without any tags.
  template <class T>
  void value(const T& v) {
    auto* p = reinterpret_cast<const uint8_t*>(&v);
    buf.insert(buf.end(), p, p + sizeof v);
  }
  std::vector<uint8_t> buf;
};

// Cursor over a buffer it does not own. A read that would pass the end returns false and leaves
// both the cursor and the output as they were, so calls can be chained with &&.
class Reader {
 public:
  Reader(const uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
  template <class T>
  bool value(T& v) {
    // Compares the bytes left rather than moving the pointer first, so no pointer past the end is
    // ever formed.
    if (static_cast<std::size_t>(end_ - p_) < sizeof v) return false;
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return true;
  }
  bool bytes(std::vector<uint8_t>& out, std::size_t n) {
    // Checked before the copy, so a tile size larger than the rest of the file is refused without
    // allocating that much memory.
    if (static_cast<std::size_t>(end_ - p_) < n) return false;
    out.assign(p_, p_ + n);
    p_ += n;
    return true;
  }
  bool done() const { return p_ == end_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace

uint64_t navMeshKey(std::span<const vec3> vertices, std::span<const uint32_t> indices, const NavMeshSettings& s) {
  Fnv f;
  f.value(kNavMeshCacheVersion);
  // The counts go in ahead of the arrays so that bytes cannot shift from vertices to indices and
  // still give the same key. The raw contents are hashed in order, so the same triangles listed
  // differently get another key.
  f.value(static_cast<uint64_t>(vertices.size()));
  f.bytes(vertices.data(), vertices.size_bytes());
  f.value(static_cast<uint64_t>(indices.size()));
  f.bytes(indices.data(), indices.size_bytes());
  // Field by field: the struct's padding is not part of the key. `threads` is left out because
  // the tiles come out the same however many bake at once.
  for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                  s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    f.value(v);
  for (int v : {s.regionMinSize, s.regionMergeSize, s.vertsPerPoly, s.tileSize}) f.value(v);
  for (bool v : {s.filterLowHangingObstacles, s.filterLedgeSpans, s.filterWalkableLowHeightSpans})
    f.value(static_cast<uint8_t>(v));
  return f.h;
}

// Builds the whole file in memory, because the checksum needs each byte before it. On failure it
// returns false with the reason in `why` and tries to remove the temporary file.
bool writeNavMeshCache(const std::string& path, uint64_t key, const NavMeshData& data, std::string& why) {
  Writer w;
  w.buf.insert(w.buf.end(), kMagic, kMagic + sizeof kMagic);
  w.value(kNavMeshCacheVersion);
  w.value(key);
  for (float o : data.origin) w.value(o);
  w.value(data.tileWidth);
  w.value(static_cast<int32_t>(data.maxTiles));
  w.value(static_cast<int32_t>(data.maxPolysPerTile));
  w.value(static_cast<uint32_t>(data.tiles.size()));
  for (const NavMeshTileData& t : data.tiles) {
    w.value(static_cast<int32_t>(t.x));
    w.value(static_cast<int32_t>(t.y));
    w.value(static_cast<uint32_t>(t.data.size()));
    w.buf.insert(w.buf.end(), t.data.begin(), t.data.end());
  }
  // Covers everything so far, magic included; the checksum itself is appended afterwards and is
  // the one part not covered.
  Fnv sum;
  sum.bytes(w.buf.data(), w.buf.size());
  w.value(sum.h);

  std::error_code ec;
  std::filesystem::path target(path);
  // An error here is not reported on its own: if the folder is still absent, opening the temporary
  // file fails and that is what the caller hears.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.buf.data()), static_cast<std::streamsize>(w.buf.size()));
    // Flushed before the test, so a failure to write out buffered bytes shows up in the stream
    // state. The enclosing block then closes the file before it is renamed.
    out.flush();
    if (!out) {
      why = "cannot write " + tmp;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // The temporary file sits beside the target, which keeps the rename within one folder; an
  // existing target is replaced.
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    // The message is taken before the clean-up, since remove overwrites `ec`.
    why = "cannot rename " + tmp + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

// `out` is assigned only after every check has passed, so a failed read leaves the caller's data
// alone.
bool readNavMeshCache(const std::string& path, uint64_t key, NavMeshData& out, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "no cache file";
    return false;
  }
  std::vector<uint8_t> buf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The minimum is 16 bytes, 8 of magic and 8 of checksum, which keeps the size subtractions below
  // from wrapping round.
  if (buf.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(buf.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a navmesh cache file";
    return false;
  }
  uint64_t stored = 0;
  std::memcpy(&stored, buf.data() + buf.size() - sizeof stored, sizeof stored);
  Fnv sum;
  sum.bytes(buf.data(), buf.size() - sizeof stored);
  if (sum.h != stored) {
    why = "checksum mismatch";
    return false;
  }
  // Spans what lies between magic and checksum. With no tiles that is 40 bytes (version 4, key 8,
  // origin 12, tile width 4, two limits 8, tile count 4) in a 56-byte file; a tile with 100 bytes
  // of data adds 12 + 100.
  Reader r(buf.data() + sizeof kMagic, buf.size() - sizeof kMagic - sizeof stored);
  uint32_t version = 0, tileCount = 0;
  uint64_t fileKey = 0;
  int32_t maxTiles = 0, maxPolys = 0;
  NavMeshData data;
  bool ok = r.value(version) && r.value(fileKey);
  // Tested ahead of the key: the version is hashed into the key too, so a file of another format
  // would otherwise be reported as made from other geometry.
  if (ok && version != kNavMeshCacheVersion) {
    why = fmt::format("format {} (this build reads {})", version, kNavMeshCacheVersion);
    return false;
  }
  if (ok && fileKey != key) {
    why = "made from other geometry or settings";
    return false;
  }
  ok = ok && r.value(data.origin[0]) && r.value(data.origin[1]) && r.value(data.origin[2]) && r.value(data.tileWidth) &&
       r.value(maxTiles) && r.value(maxPolys) && r.value(tileCount) && tileCount <= kMaxCachedTiles && maxTiles > 0 &&
       maxPolys > 0;
  data.maxTiles = maxTiles;
  data.maxPolysPerTile = maxPolys;
  // A tile that fails to read is still pushed, but `ok` ends the loop and the whole mesh is then
  // discarded.
  for (uint32_t i = 0; ok && i < tileCount; ++i) {
    int32_t x = 0, y = 0;
    uint32_t size = 0;
    NavMeshTileData t;
    ok = r.value(x) && r.value(y) && r.value(size) && r.bytes(t.data, size);
    t.x = x;
    t.y = y;
    data.tiles.push_back(std::move(t));
  }
  // Bytes left over count as damage just as missing ones do.
  if (!ok || !r.done()) {
    why = "inconsistent contents";
    return false;
  }
  out = std::move(data);
  return true;
}

// Padded to 16 hex digits so names have one length: key 255 gives 00000000000000ff.navmesh.
std::string navMeshFileName(uint64_t key) { return fmt::format("{:016x}.navmesh", key); }

namespace {
// The mesh in `file` when it is sound and for `key`; null, with a warning, when it is there but
// damaged or refused by Detour.
std::shared_ptr<NavMesh> readSound(const std::string& file, uint64_t key, const std::string& who, const char* what) {
  // An empty name means that folder is not in use. Neither that nor an absent file is worth a
  // warning, so both return quietly.
  if (file.empty() || !std::filesystem::exists(file)) return nullptr;
  NavMeshData data;
  std::string why;
  if (readNavMeshCache(file, key, data, why)) {
    std::string refused;
    if (auto mesh = NavMesh::create(data, &refused)) return mesh;
    why = refused;
  }
  log::warnf("{}: {} {} is damaged ({}); not used", who, what, file, why);
  return nullptr;
}
}  // namespace

NavMeshLoad loadOrBakeNavMesh(std::span<const vec3> vertices, std::span<const uint32_t> indices,
                              const NavMeshSettings& settings, const std::string& cacheDir,
                              const std::string& who, const std::string& contentDir) {
  NavMeshLoad load;
  uint64_t key = navMeshKey(vertices, indices, settings);
  if (!cacheDir.empty()) load.cacheFile = (std::filesystem::path(cacheDir) / navMeshFileName(key)).string();
  if (!contentDir.empty()) load.contentFile = (std::filesystem::path(contentDir) / navMeshFileName(key)).string();

  if (auto mesh = readSound(load.contentFile, key, who, "baked-ahead file")) {
    load.mesh = std::move(mesh);
    load.fromContent = true;
    log::infof("{}: loaded {} ({} tiles, {} polygons)", who, load.contentFile, load.mesh->tileCount(),
               load.mesh->polyCount());
    return load;
  }
  if (!load.contentFile.empty() && !std::filesystem::exists(load.contentFile))
    log::infof("{}: the content has no baked-ahead navmesh for this geometry ({}); the navmesh-bake tool makes it",
               who, load.contentFile);
  if (auto mesh = readSound(load.cacheFile, key, who, "cache file")) {
    load.mesh = std::move(mesh);
    load.fromCache = true;
    log::infof("{}: loaded {} ({} tiles, {} polygons)", who, load.cacheFile, load.mesh->tileCount(),
               load.mesh->polyCount());
    return load;
  }
  // An existing file gets this far only if readSound has just refused it; the bake below writes
  // over it.
  if (!load.cacheFile.empty() && std::filesystem::exists(load.cacheFile))
    log::warnf("{}: baking the damaged cache file {} again", who, load.cacheFile);

  NavMeshBakeResult baked = bakeNavMesh(vertices, indices, settings);
  load.bakeMilliseconds = baked.milliseconds;
  if (!baked.error.empty()) {
    load.error = "bake failed: " + baked.error;
    log::errorf("{}: {}; agents will stand still", who, load.error);
    return load;
  }
  std::string refused;
  load.mesh = NavMesh::create(baked.mesh, &refused);
  if (!load.mesh) {
    load.error = refused;
    log::errorf("{}: {}; agents will stand still", who, load.error);
    return load;
  }
  log::infof("{}: baked {} tiles, {} polygons in {:.0f} ms", who, load.mesh->tileCount(), load.mesh->polyCount(),
             baked.milliseconds);
  // Only the cache folder is written, and only once Detour has accepted the mesh. A failed write
  // costs a warning and another bake next time; the mesh is still returned.
  if (!load.cacheFile.empty()) {
    std::string why;
    if (!writeNavMeshCache(load.cacheFile, key, baked.mesh, why)) log::warnf("{}: not cached: {}", who, why);
  }
  return load;
}

}  // namespace platform
