// The peer benchmark world, one case per process:
//   peer_world --case=bodies|raycasts|characters|vehicles|navigation|crowd|city|navbake|full [--only=ours|bare]
// prints `case=<name> frames=600 us_per_frame_median=<x> us_per_frame_p95=<y>` for our engine
// and `case=<name>_bare ...` for the same work on the bare libraries, `case=navbake ms=<x>`
// (and `navbake_bare`). Notes on what ran go to stderr.
#include <DetourNavMesh.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/peer_world/bare_bullet.h"
#include "bench/peer_world/bare_detour.h"
#include "bench/peer_world/ours.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh.h"

using namespace peer;

namespace {

// --only=ours or --only=bare runs one side of a case (for profiling one side alone).
std::string only;
template <class F>
void line(const char* name, bool bare, F&& figures) {
  if (only.empty() || only == (bare ? "bare" : "ours")) printCase(name, figures());
}

int run(const std::string& name) {
  World world;
  if (name == "bodies") {
    line("bodies", false, [&] { return ourBodies(world); });
    line("bodies_bare", true, [&] { return bareBodies(world); });
  } else if (name == "raycasts") {
    line("raycasts", false, [&] { return ourRaycasts(world); });
    line("raycasts_bare", true, [&] { return bareRaycasts(world); });
  } else if (name == "characters") {
    line("characters", false, [&] { return ourCharacters(world); });
    line("characters_bare", true, [&] { return bareCharacters(world); });
  } else if (name == "vehicles") {
    line("vehicles", false, [&] { return ourVehicles(world); });
    line("vehicles_bare", true, [&] { return bareVehicles(world); });
  } else if (name == "navigation") {
    line("navigation", false, [&] { return ourNavigation(world); });
    // The bare agents query the same navmesh, baked by us.
    platform::NavMeshBakeResult baked;
    {
      std::vector<vec3> v;
      std::vector<uint32_t> i;
      world.triangles(v, i);
      baked = platform::bakeNavMesh(v, i, ourBakeSettings());
    }
    auto mesh = platform::NavMesh::create(baked.mesh);
    if (!mesh) {
      std::fprintf(stderr, "navigation_bare: the navmesh did not bake: %s\n", baked.error.c_str());
      return 1;
    }
    line("navigation_bare", true, [&] { return bareNavigation(world, *mesh->detour()); });
  } else if (name == "crowd") {
    line("crowd", false, [&] { return ourCrowd(world); });
  } else if (name == "navbake") {
    std::printf("case=navbake ms=%.1f\n", ourNavBake(world));
    std::fflush(stdout);
    std::printf("case=navbake_bare ms=%.1f\n", bareNavBake(world));
  } else if (name == "city") {
    line("city", false, [&] { return ourCity(world); });
    line("city_bare", true, [&] { return bareCity(world); });
  } else if (name == "full") {
    line("full", false, [&] { return ourFull(world); });  // no bare line: the file asks for none
  } else {
    std::fprintf(stderr, "unknown case '%s'\n", name.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

extern char** environ;

// Without --case (as scripts/bench runs every program) each case runs in a fresh process of its own.
int runEveryCase(const char* self) {
  int status = 0;
  for (const char* c : {"bodies", "raycasts", "characters", "vehicles", "navigation", "full", "crowd", "city", "navbake"}) {
    std::string arg = std::string("--case=") + c;
    char* args[] = {const_cast<char*>(self), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0 || waitpid(pid, &rc, 0) < 0 || !WIFEXITED(rc) ||
        WEXITSTATUS(rc) != 0)
      status = 1;
  }
  return status;
}

int main(int argc, char** argv) {
  std::string name;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--case=", 7) == 0) name = argv[i] + 7;
    else if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
  if (name.empty()) return runEveryCase(argv[0]);
  platform::log::setEcho(false);
  return run(name);
}
