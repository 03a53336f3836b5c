// The benchmark level (content/scenes/bench_level.yaml), headless on the simulated clock: 100
// armed gang members fighting 20 officers, 50 civilians on the pavements, 10 AI cars wandering
// the roads, 2 helicopters flown round the streets and a blast every 5 s among the fighters,
// for 60 s of game time at 60 frames a second. The player stands idle.
//
// 2 s (--warmup-seconds) to get going, then timed. Printed: the scene's load; the frame time
// (median, p99, worst) against the targets (median ≤ 1 ms, p99 ≤ 3 ms); heap allocations a
// frame in the timed run (this program's own operator new counts them); peak RSS (target ≤ 200 MB); then a further 10 s with the engine's frame
// profile on, split by subsystem (physics with the cars, navigation, NPC brains, the other game
// components, animation, tweens and interface, audio bookkeeping) and the heaviest types.
//
//   build/release/bench/level_bench [--seconds=60] [--profile-seconds=10] [--data-dir=DIR]
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//       build/release/bench/level_bench --data-dir=DIR --warmup-seconds=20 --seconds=3 --profile-seconds=0
//       instructions a frame (callgrind counts the timed frames alone; DIR keeps the navmesh)
#include <cxxabi.h>
#include <dlfcn.h>
#include <valgrind/callgrind.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "platform/app/game_process.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"

// ---- Counting every heap allocation of the process. (These are the replacements themselves:
// malloc and free pair up underneath new and delete.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
// --trace-allocations: where the allocations of a few frames come from (the caller's address).
bool gTracing = false;
void* gCallers[4096];
int gTraced = 0;
void trace(void* caller) {
  if (gTracing && gTraced < 4096) gCallers[gTraced++] = caller;
}
}  // namespace
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  trace(__builtin_return_address(0));
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  trace(__builtin_return_address(0));
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t al = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace platform;
namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

double ms(Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }


std::string demangle(const char* name) {
  int status = 0;
  char* s = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && s ? s : name;
  std::free(s);
  return out;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The subsystem a system or behaviour type belongs to, by its name.
const char* systemGroup(const std::string& t) {
  if (contains(t, "Physics") || contains(t, "car::") || contains(t, "Car")) return "physics";
  if (contains(t, "Nav")) return "navigation";
  if (contains(t, "Anim")) return "animation";
  if (contains(t, "Tween") || contains(t, "ui::") || contains(t, "UI") || contains(t, "Canvas")) return "tweens+interface";
  if (contains(t, "Audio") || contains(t, "Sound")) return "audio";
  if (contains(t, "Render") || contains(t, "render")) return "render";
  return "other systems";
}
const char* behaviourGroup(const std::string& t) {
  if (contains(t, "NPC") || contains(t, "Npc")) return "npc brains";
  if (contains(t, "Car") || contains(t, "car::")) return "physics";
  if (contains(t, "Tween") || contains(t, "ui::")) return "tweens+interface";
  if (contains(t, "Audio") || contains(t, "Sound")) return "audio";
  return "game components";
}

// Where the fight is: the blasts go off beside a living gang member, taken in turn.
struct Level {
  std::vector<GameObject*> helicopters;
  const Template* blast = nullptr;
  int blasts = 0;
  unsigned lcg = 20;

  void open() {
    for (const char* name : {"Helicopter0", "Helicopter1"})
      if (GameObject* h = GameObject::find(name)) helicopters.push_back(h);
    blast = Assets::templ("range_blast");
  }
  // Before each frame: the helicopters circle (radius 30 m, one lap in 40 s) and every 5 s of
  // game time a blast goes off near a gunman still standing.
  void drive(int frame) {
    double t = frame / 60.0;
    for (std::size_t i = 0; i < helicopters.size(); ++i) {
      double a = t * 2 * M_PI / 40 + static_cast<double>(i) * M_PI;
      vec3 centre = i == 0 ? vec3{40, 18, 20} : vec3{-40, 22, 40};
      helicopters[i]->transform().setPosition(centre + vec3{static_cast<float>(30 * std::cos(a)), 0, static_cast<float>(30 * std::sin(a))});
    }
    if (blast && frame % 300 == 150) {
      GameObject* gang = GameObject::find("Gang");
      if (!gang) return;
      Transform& g = gang->transform();
      if (g.childCount() == 0) return;
      lcg = lcg * 1103515245u + 12345u;
      Transform* at = g.child(static_cast<int>((lcg >> 8) % static_cast<unsigned>(g.childCount())));
      instantiate(*blast, at->position() + vec3{1.5f, 0, 1.5f}, quat{1, 0, 0, 0}, nullptr);
      ++blasts;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60, profileSeconds = 10, warmupSeconds = 2;
  bool traceAllocations = false;
  std::string keptDataDir;  // kept between runs: its navmesh cache spares the next runs the bake
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--seconds=", 0) == 0) seconds = std::atof(a.c_str() + 10);
    else if (a.rfind("--warmup-seconds=", 0) == 0) warmupSeconds = std::atof(a.c_str() + 17);
    else if (a.rfind("--profile-seconds=", 0) == 0) profileSeconds = std::atof(a.c_str() + 18);
    else if (a == "--trace-allocations") traceAllocations = true;
    else if (a.rfind("--data-dir=", 0) == 0) keptDataDir = a.substr(11);
    else if (a.rfind("--benchmark", 0) == 0) continue;  // ./scripts/bench passes Google Benchmark's flags to all
    else {
      std::fprintf(stderr, "usage: level_bench [--seconds=S] [--profile-seconds=S] [--warmup-seconds=S] [--trace-allocations] [--data-dir=DIR]\n");
      return 2;
    }
  }
  fs::path dir = fs::temp_directory_path() / ("level_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  log::setEcho(false);
  precinct::registerModules();
  ProcessOptions po;
  po.contentDir = PRECINCT_CONTENT_DIR;
  po.dataDir = keptDataDir.empty() ? (dir / "data").string() : keptDataDir;
  po.settingsFile = (dir / "settings.yaml").string();
  auto process = std::make_unique<GameProcess>(po);
  process->start();
  Engine& engine = Engine::current();
  std::string file = std::string(PRECINCT_CONTENT_DIR) + "/scenes/bench_level.yaml";
  auto t0 = Wall::now();
  if (!loadSceneFileImmediately(file)) {
    std::fprintf(stderr, "level_bench: %s does not load (run with the log on: see scene-check)\n", file.c_str());
    return 1;
  }
  engine.frame(1.0 / 60.0);
  double loadMs = ms(Wall::now() - t0);
  std::printf("level_bench: %s, %zu objects, loaded in %.0f ms (the navmesh baked unless --data-dir kept it)\n", "bench_level.yaml",
              engine.objectCount(), loadMs);

  Level level;
  level.open();
  int frame = 0;
  const int warmupFrames = static_cast<int>(warmupSeconds * 60);
  for (; frame < warmupFrames; ++frame) {  // under way
    level.drive(frame);
    engine.frame(1.0 / 60.0);
  }

  const int timed = static_cast<int>(seconds * 60);
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<std::size_t>(timed));
  std::vector<long long> allocs;
  allocs.reserve(static_cast<std::size_t>(timed));
  // Under callgrind (--collect-atstart=no) only the timed frames are counted: instructions a
  // frame, the figure to decide by on a busy machine.
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < timed; ++i, ++frame) {
    level.drive(frame);
    long long a0 = gAllocations.load(std::memory_order_relaxed);
    auto f0 = Wall::now();
    engine.frame(1.0 / 60.0);
    frameMs.push_back(ms(Wall::now() - f0));
    allocs.push_back(gAllocations.load(std::memory_order_relaxed) - a0);
  }
  CALLGRIND_TOGGLE_COLLECT;
  double median = percentile(frameMs, 0.5), p99 = percentile(frameMs, 0.99), worst = percentile(frameMs, 1.0);
  double total = 0;
  for (double m : frameMs) total += m;
  long long allocTotal = 0, framesWithout = 0;
  for (long long a : allocs) {
    allocTotal += a;
    framesWithout += a == 0;
  }
  std::vector<double> allocD(allocs.begin(), allocs.end());

  if (traceAllocations) {
    // Ten frames' allocations by calling address, relative to the program's load address:
    //   addr2line -f -C -e build/release/bench/level_bench ADDRESS
    gTraced = 0;
    gTracing = true;
    for (int i = 0; i < 10; ++i, ++frame) {
      level.drive(frame);
      engine.frame(1.0 / 60.0);
    }
    gTracing = false;
    std::map<void*, int> byCaller;
    for (int i = 0; i < gTraced; ++i) ++byCaller[gCallers[i]];
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&percentile), &self);
    for (auto& [caller, n] : byCaller) {
      Dl_info info{};
      dladdr(caller, &info);
      std::printf("allocations from %#lx (%s): %d in 10 frames\n",
                  static_cast<unsigned long>(reinterpret_cast<char*>(caller) - static_cast<char*>(info.dli_fbase)),
                  info.dli_fname ? info.dli_fname : "?", n);
    }
  }

  // The split, on a further stretch of the same fight with the profile on.
  FrameProfile& profile = engine.profile();
  profile.clear();
  profile.enabled = true;
  const int profiled = static_cast<int>(profileSeconds * 60);
  auto p0 = Wall::now();
  for (int i = 0; i < profiled; ++i, ++frame) {
    level.drive(frame);
    engine.frame(1.0 / 60.0);
  }
  double profiledMs = ms(Wall::now() - p0);
  profile.enabled = false;
  std::map<std::string, double> groups;
  std::vector<std::pair<double, std::string>> types;
  for (auto& [system, s] : profile.systems) {
    std::string name = demangle(typeid(*system).name());
    groups[systemGroup(name)] += s;
    types.push_back({s, name + " (system)"});
  }
  for (auto& [type, s] : profile.behaviours) {
    std::string name = demangle(type.name());
    groups[behaviourGroup(name)] += s;
    types.push_back({s, name});
  }
  double accounted = 0;
  for (auto& [g, s] : groups) accounted += s;
  groups["engine (frame, routines, destruction)"] = std::max(0.0, profiledMs / 1000 - accounted);

  int standing = 0;
  if (GameObject* gang = GameObject::find("Gang")) standing = gang->transform().childCount();

  std::printf("frames=%d game_s=%.0f median_ms=%.3f p99_ms=%.3f worst_ms=%.3f mean_ms=%.3f fps_median=%.0f\n", timed, seconds,
              median, p99, worst, total / timed, median > 0 ? 1000 / median : 0);
  std::printf("targets: median <= 1 ms %s, p99 <= 3 ms %s\n", median <= 1 ? "met" : "MISSED", p99 <= 3 ? "met" : "MISSED");
  std::printf("allocations_per_frame mean=%.1f median=%.0f p99=%.0f frames_without=%lld of %d (target: none)\n",
              static_cast<double>(allocTotal) / timed, percentile(allocD, 0.5), percentile(allocD, 0.99), framesWithout, timed);
  std::printf("peak_rss_mb=%.1f (target <= 200)\n", static_cast<double>(peakRssKb()) / 1024);
  std::printf("blasts=%d gang_standing=%d objects=%zu\n", level.blasts, standing, engine.objectCount());
  std::printf("split over %d profiled frames (the profile's own cost included), us a frame:\n", profiled);
  for (auto& [g, s] : groups) std::printf("  %-40s %8.1f\n", g.c_str(), s / profiled * 1e6);
  std::sort(types.rbegin(), types.rend());
  std::printf("heaviest types, us a frame:\n");
  for (std::size_t i = 0; i < types.size() && i < 12; ++i)
    std::printf("  %-60s %8.1f\n", types[i].second.c_str(), types[i].first / profiled * 1e6);

  process->stop();
  fs::remove_all(dir);
  return 0;
}
