/*
 * Checks the navmesh itself: baking it from triangles or scene colliders, storing and reloading
 * it, querying paths on it and drawing its outlines. Most tests call bake() on a surface directly,
 * without running frames, and then ask NavMesh, which answers from one active mesh shared by the
 * whole process. Two tests go below the surface, to bakeNavMesh and loadOrBakeNavMesh, to compare
 * raw tiles and to place files by hand. The cache tests rely on the fixture's empty data
 * directory, since a file left there would turn a first bake into a load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/physics/module.h"
#include "platform/physics/physics_system.h"
#include "platform/render/debug_lines.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/platform/nav/nav_fixture.h"

using namespace platform;
using nav_test::NavTest;
using nav_test::Soup;

namespace {

TEST_F(NavTest, PathGoesAroundTheWallThroughTheDoor) {
  ASSERT_TRUE(surface()->bake());
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::calculatePath({-10, 0, -10}, {10, 0, -10}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  // Start, at least one turn at the door, and end.
  ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the wall";
  EXPECT_NEAR(path.corners.front().x, -10, 0.2);
  EXPECT_NEAR(path.corners.back().x, 10, 0.2);
  bool throughDoor = false;
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    vec3 a = path.corners[i - 1], b = path.corners[i];
    if ((a.x < 0) != (b.x < 0)) {
      // The ends lie on either side of x = 0, and t is how far along the segment x reaches 0: from
      // x = -1 to x = 3, t = -1 / -4 = 0.25, so z is taken a quarter of the way along.
      float t = a.x / (a.x - b.x);
      float z = a.z + (b.z - a.z) * t;
      EXPECT_LT(std::abs(z), 1.5f) << "crosses x = 0 at z = " << z;
      throughDoor = true;
    }
  }
  EXPECT_TRUE(throughDoor);
  // Around the wall end is longer than the 20 m straight line: out to the door and back.
  EXPECT_GT(path.length(), 2 * std::hypot(10.0f, 10.0f) - 1.5f);

  // A target inside the wall is answered with a partial path to the nearest reachable point.
  NavMeshHit hit;
  // The point lies in the middle of the wall; the nearest mesh is about 0.9 m to the side, within
  // the 2 m search distance.
  EXPECT_TRUE(NavMesh::samplePosition({0, 0, 10}, hit, 2));
  EXPECT_GE(std::abs(hit.position.x), 0.5f + 0.4f - 0.05f) << "the mesh keeps the agent radius off the wall";
  // Nothing lies within 2 m of a point 50 m up. The same hit is passed again on purpose: the
  // failed search has to clear the result of the one before.
  EXPECT_FALSE(NavMesh::samplePosition({0, 50, 10}, hit, 2));
  EXPECT_FALSE(hit.hit);
}

TEST_F(NavTest, TiledBakeIsTheSameOnOneThreadOrFour) {
  NavMeshSettings s;
  s.tileSize = 32;  // many tiles
  Soup soup = nav_test::yard();
  s.threads = 1;
  NavMeshBakeResult one = bakeNavMesh(soup.vertices, soup.indices, s);
  s.threads = 4;
  NavMeshBakeResult four = bakeNavMesh(soup.vertices, soup.indices, s);
  ASSERT_EQ(one.error, "");
  // Guards the comparison: with only a few tiles, four threads would have little chance to finish
  // out of order.
  ASSERT_GT(one.mesh.tiles.size(), 10u);
  ASSERT_EQ(one.mesh.tiles.size(), four.mesh.tiles.size());
  for (std::size_t i = 0; i < one.mesh.tiles.size(); ++i) {
    EXPECT_EQ(one.mesh.tiles[i].x, four.mesh.tiles[i].x);
    EXPECT_EQ(one.mesh.tiles[i].y, four.mesh.tiles[i].y);
    // Tile order, coordinates and bytes must all match, so the result cannot depend on which
    // thread finishes first.
    EXPECT_TRUE(one.mesh.tiles[i].data == four.mesh.tiles[i].data) << "tile " << i;
  }
  // Paths run across tile seams.
  NavMesh::setActive(NavMesh::create(four.mesh));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::calculatePath({-15, 0, -15}, {15, 0, 15}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

TEST_F(NavTest, SecondLoadComesFromTheCacheAndADamagedFileIsBakedAgain) {
  NavMeshSurface* first = surface();
  ASSERT_TRUE(first->bake());
  // SetUp removed the data directory, so there is nothing to load yet.
  EXPECT_FALSE(first->lastLoad().fromCache);
  const std::string file = first->lastLoad().cacheFile;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::path(file).parent_path(), dir / "navmesh");
  const int polys = first->lastLoad().mesh->polyCount();
  auto original = std::filesystem::file_size(file);

  NavMeshSurface* second = surface();
  ASSERT_TRUE(second->bake());
  EXPECT_TRUE(second->lastLoad().fromCache);
  EXPECT_EQ(second->lastLoad().mesh->polyCount(), polys);

  // Other settings are other geometry as far as the cache goes.
  NavMeshSurface* wider = surface();
  // The settings are part of what names the cache file, so a wider agent gets a file of its own
  // and leaves the first one alone.
  wider->settings.agentRadius = 1;
  ASSERT_TRUE(wider->bake());
  EXPECT_FALSE(wider->lastLoad().fromCache);
  EXPECT_NE(wider->lastLoad().cacheFile, file);

  struct Damage {
    const char* what;
    void (*apply)(const std::string& file);
  } damages[] = {
      {"one byte flipped", [](const std::string& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Opened for reading and writing without truncation, so one byte in the middle is
         // overwritten and the size stays the same. The damage can be found only by checking the
         // contents, not the length.
         io.seekp(static_cast<std::streamoff>(std::filesystem::file_size(f) / 2));
         io.put('\x5a');
       }},
      {"cut short", [](const std::string& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 3); }},
      {"not ours", [](const std::string& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "hello"; }},
      {"empty", [](const std::string& f) { std::ofstream(f, std::ios::binary | std::ios::trunc); }},
  };
  // The rounds all damage the same file. Each ends with a bake that has written it anew, so the
  // next one starts from a sound file.
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    d.apply(file);
    logs.clear();
    NavMeshSurface* again = surface();
    ASSERT_TRUE(again->bake());
    EXPECT_FALSE(again->lastLoad().fromCache);
    EXPECT_TRUE(logs.contains("is damaged")) << "the rebuild says why";
    EXPECT_EQ(again->lastLoad().mesh->polyCount(), polys);
    EXPECT_EQ(std::filesystem::file_size(file), original) << "the sound bake replaced the damaged file";
    // A further load proves that the rewritten file can be read, not just that its size is right.
    NavMeshSurface* after = surface();
    ASSERT_TRUE(after->bake());
    EXPECT_TRUE(after->lastLoad().fromCache);
  }
}

// The content's baked-ahead navmesh is read when it was baked from this very geometry and these
// settings; one from other geometry, or damaged, is never trusted: the bake runs and goes to the
// data directory's cache, and the content's file is left as it was.
TEST_F(NavTest, BakedAheadNavmeshIsUsedOnlyWhenSoundAndForThisGeometry) {
  const NavMeshSettings settings;
  const Soup soup = nav_test::yard();
  const std::string content = (dir / "content_navmesh").string(), cache = (dir / "navmesh").string();
  // The key is worked out from the vertices, indices and settings. It gives the file its name and
  // is also handed to the writer, so a reader can tell a renamed file from a matching one.
  const uint64_t key = navMeshKey(soup.vertices, soup.indices, settings);
  const std::string shipped = (dir / "content_navmesh" / navMeshFileName(key)).string();
  NavMeshBakeResult ahead = bakeNavMesh(soup.vertices, soup.indices, settings);
  ASSERT_EQ(ahead.error, "");
  std::string why;
  ASSERT_TRUE(writeNavMeshCache(shipped, key, ahead.mesh, why)) << why;

  NavMeshLoad fresh = loadOrBakeNavMesh(soup.vertices, soup.indices, settings, cache, "t", content);
  ASSERT_TRUE(fresh.mesh);
  EXPECT_TRUE(fresh.fromContent);
  // Zero bake time and no cache file together show that the shipped mesh was used as it is.
  EXPECT_EQ(fresh.bakeMilliseconds, 0);
  EXPECT_FALSE(std::filesystem::exists(fresh.cacheFile)) << "nothing baked, nothing cached";
  const int polys = fresh.mesh->polyCount();

  // The content moved on: a crate in the yard is other geometry, with no file of its own shipped.
  Soup moved = soup;
  // One more box changes the vertices and indices, hence the key and the file name looked for in
  // the content directory.
  moved.box({5, 0, 5}, {7, 1.5f, 7});
  logs.clear();
  NavMeshLoad stale = loadOrBakeNavMesh(moved.vertices, moved.indices, settings, cache, "t", content);
  ASSERT_TRUE(stale.mesh);
  EXPECT_FALSE(stale.fromContent);
  EXPECT_GT(stale.bakeMilliseconds, 0);
  EXPECT_TRUE(logs.contains("no baked-ahead navmesh"));
  EXPECT_TRUE(std::filesystem::exists(stale.cacheFile));

  // The file of the yard put in the crate's place (a stale file under a current name) and a
  // flipped byte: both refused and baked instead.
  const std::string misnamed = stale.contentFile;
  std::filesystem::copy_file(shipped, misnamed);
  // The previous load cached its bake; left in place, that file could answer the next load instead
  // of a bake.
  std::filesystem::remove(stale.cacheFile);
  logs.clear();
  NavMeshLoad wrong = loadOrBakeNavMesh(moved.vertices, moved.indices, settings, cache, "t", content);
  ASSERT_TRUE(wrong.mesh);
  EXPECT_FALSE(wrong.fromContent);
  EXPECT_TRUE(logs.contains("made from other geometry or settings"));
  {
    // The stream lives in its own block so that it is closed, and the byte written out, before the
    // file is loaded again.
    std::fstream io(shipped, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(static_cast<std::streamoff>(std::filesystem::file_size(shipped) / 2));
    io.put('\x5a');
  }
  const auto damagedSize = std::filesystem::file_size(shipped);
  logs.clear();
  NavMeshLoad damaged = loadOrBakeNavMesh(soup.vertices, soup.indices, settings, cache, "t", content);
  ASSERT_TRUE(damaged.mesh);
  EXPECT_FALSE(damaged.fromContent);
  EXPECT_TRUE(logs.contains("is damaged"));
  // Baking the unchanged yard again must give as many polygons as the shipped mesh had.
  EXPECT_EQ(damaged.mesh->polyCount(), polys);
  EXPECT_TRUE(std::filesystem::exists(damaged.cacheFile));
  EXPECT_EQ(std::filesystem::file_size(shipped), damagedSize) << "the content is never written";
  NavMeshData reread;
  // Read with the right key, so the refusal comes from the damage and not from a mismatch.
  EXPECT_FALSE(readNavMeshCache(shipped, key, reread, why)) << "still the damaged bytes";
}

TEST_F(NavTest, EmptyOrBrokenGeometryIsLoggedAndLeavesNoNavmesh) {
  struct Case {
    const char* what;
    Soup soup;
    float cellSize;
    const char* logged;
  };
  Soup nan = nav_test::yard();
  // A single bad corner of the floor box is enough to refuse the whole bake.
  nan.vertices[3].y = NAN;
  Soup badIndex = nav_test::yard();
  // The yard's three boxes have 24 vertices, so 9999 is out of range. The two valid indices after
  // it complete the triangle, so the index count stays a multiple of three.
  badIndex.indices.push_back(9999);
  badIndex.indices.push_back(0);
  badIndex.indices.push_back(1);
  Soup wallsOnly;
  wallsOnly.vertices = {{0, 0, 0}, {0, 3, 0}, {0, 3, 3}};  // one vertical triangle: nothing to walk on
  wallsOnly.indices = {0, 1, 2};
  Case cases[] = {
      {"no colliders", Soup{}, 0.3f, "no static colliders"},
      {"not a number", nan, 0.3f, "not a finite number"},
      {"index past the end", badIndex, 0.3f, "past the"},
      {"bad settings", nav_test::yard(), 0, "NavMeshSurface on /Navigation: bake failed: settings.cellSize must be above 0"},
      {"nothing walkable", wallsOnly, 0.3f, "no walkable area"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    useGeometry(c.soup);
    // Cleared for each case, so a message from the case before cannot satisfy the checks below.
    logs.clear();
    NavMeshSurface* s = surface();
    s->settings.cellSize = c.cellSize;
    EXPECT_FALSE(s->bake());
    EXPECT_EQ(NavMesh::active(), nullptr);
    EXPECT_TRUE(logs.contains(c.logged)) << testing::PrintToString(logs.lines());
    EXPECT_TRUE(logs.contains("agents will stand still"));
    NavMeshPath path;
    // With no active mesh the query must fail and mark the path Invalid.
    EXPECT_FALSE(NavMesh::calculatePath({-10, 0, -10}, {10, 0, -10}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
  }
}

TEST_F(NavTest, SceneFileLoadsTheSurfaceAndAgentsAndReportsBadFields) {
  auto built = scene_file::buildFromString(R"(
objects:
  - name: Navigation
    components:
      - type: NavMeshSurface
        layers: [0, 3]
        useCache: false
        settings: {agentRadius: 0.6, agentHeight: 2, tileSize: 64}
  - name: Walker
    position: [-10, 0, -10]
    components:
      - {type: NavMeshAgent, speed: 5, acceleration: 20, angularSpeed: 360, stoppingDistance: 1, radius: 0.6, avoidance: false}
)");
  ASSERT_EQ(built.size(), 2u);
  auto* s = built[0]->getComponent<NavMeshSurface>();
  // Layer numbers become bits: 0 and 3 give 1 + 8 = 9.
  EXPECT_EQ(s->layerMask(), (1u << 0) | (1u << 3));
  EXPECT_FALSE(s->useCache);
  EXPECT_FLOAT_EQ(s->settings.agentRadius, 0.6f);
  EXPECT_EQ(s->settings.tileSize, 64);
  auto* a = built[1]->getComponent<NavMeshAgent>();
  EXPECT_FLOAT_EQ(a->speed, 5);
  EXPECT_FLOAT_EQ(a->stoppingDistance, 1);
  EXPECT_FALSE(a->avoidance);

  try {
    scene_file::buildFromString(R"(
objects:
  - name: Walker
    components:
      - type: NavMeshAgent
        speed: fast
)", "walker.yaml");
    FAIL() << "a bad field loads";
  } catch (const scene_file::SceneFileError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("walker.yaml:6"), std::string::npos) << text;
    EXPECT_NE(text.find("NavMeshAgent"), std::string::npos) << text;
    EXPECT_NE(text.find("speed"), std::string::npos) << text;
  }
}

}  // namespace

namespace {

TEST_F(NavTest, BakesTheStaticCollidersOfTheSceneOnItsLayers) {
  physics::registerModule();
  // Without a source the surface collects triangles from the scene. The colliders below rebuild
  // the yard: the floor's top is at -0.5 + 0.5 = 0, and the north wall spans z = 10.75 ± 9.25,
  // which is 1.5 to 20.
  NavMeshSurface::setGeometrySource(nullptr);  // the scene's colliders
  scene_file::buildFromString(R"(
objects:
  - name: Floor
    position: [0, -0.5, 0]
    components: [{type: BoxCollider, size: [40, 1, 40]}]
  - name: Wall North
    layer: 9
    position: [0, 1.5, 10.75]
    components: [{type: BoxCollider, size: [1, 3, 18.5]}]
  - name: Wall South
    layer: 9
    position: [0, 1.5, -10.75]
    components: [{type: BoxCollider, size: [1, 3, 18.5]}]
  - name: Crate
    position: [5, 0.5, -10]
    components: [{type: BoxCollider, size: [1, 1, 1]}, {type: Rigidbody, mass: 1}]
)");
  struct Case {
    // Layer 0 alone holds the floor and the crate, so the walls on layer 9 drop out; an empty list
    // takes in every layer.
    std::vector<int> layers;
    bool aroundTheWall;  // or straight from (-10, -10) to (10, -10), through the crate's place
  } cases[] = {{{0}, false}, {{0, 9}, true}, {{}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.layers));
    NavMeshSurface* s = surface();
    s->layers = c.layers;
    ASSERT_TRUE(s->bake());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::calculatePath({-10, 0, -10}, {10, 0, -10}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // A straight path has just its two ends. The crate stands on that line at x = 5 and would add
    // corners if its collider were baked, but it has a Rigidbody and can move.
    EXPECT_EQ(path.corners.size() > 2, c.aroundTheWall) << "the walls count only on their layer; the crate, a body, never";
  }
}

}  // namespace

namespace {

TEST_F(NavTest, TheDebugViewDrawsTheNavmeshOutlines) {
  ASSERT_TRUE(surface()->bake());
  DebugLines::clear();
  // The navmesh outlines share the physics debug switch. It is static, so it is put back to false
  // straight after the second render and does not leak into other tests.
  PhysicsSystem::debugView = false;
  system.render();
  EXPECT_TRUE(DebugLines::lines().empty()) << "nothing while the view is off";
  PhysicsSystem::debugView = true;
  system.render();
  PhysicsSystem::debugView = false;
  const auto edges = NavMesh::active()->edges();
  ASSERT_FALSE(edges.empty());
  // One line per mesh edge.
  EXPECT_EQ(DebugLines::lines().size(), edges.size());
  // Every outline lies on the floor (y = 0) just above it, and some run along the wall's side.
  bool alongTheWall = false;
  for (const DebugLine& l : DebugLines::lines()) {
    EXPECT_NEAR(l.from.y, 0.05f, 0.25f);
    // The mesh stops one agent radius short of the wall face, at |x| = 0.5 + 0.4 = 0.9. Nearly
    // equal x at both ends means that the edge runs along the wall rather than away from it.
    if (std::abs(std::abs(l.from.x) - 0.9f) < 0.2f && std::abs(l.from.x - l.to.x) < 0.05f) alongTheWall = true;
  }
  EXPECT_TRUE(alongTheWall);
  DebugLines::clear();
}

}  // namespace

namespace {

TEST_F(NavTest, AnUnreachableTargetGivesAPartialPathToTheNearestPoint) {
  Soup s = nav_test::yard();
  // A closed room, 6 m inside, at x, z 10..18.
  s.box({10, 0, 10}, {18, 3, 10.5f});
  // The four walls overlap at the corners, so the ring has no gap for a path to slip through.
  s.box({10, 0, 17.5f}, {18, 3, 18});
  s.box({10, 0, 10}, {10.5f, 3, 18});
  s.box({17.5f, 0, 10}, {18, 3, 18});
  useGeometry(s);
  ASSERT_TRUE(surface()->bake());
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::calculatePath({5, 0, 5}, {14, 0, 14}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
  vec3 end = path.corners.back();
  EXPECT_FALSE(end.x > 10.5f && end.x < 17.5f && end.z > 10.5f && end.z < 17.5f) << "it does not end inside the room";
  // The near outer face is at 10 and the mesh ends about 0.4 m before it, so the closest outside
  // point is about 14 - 9.6 = 4.4 m from the target. Stopping well short of the room would exceed
  // 6 m.
  EXPECT_LT(glm::distance(end, vec3(14, 0, 14)), 6.0f) << "but against its wall";
  // The floor inside is an island of the same mesh: it cannot be reached from outside, but paths
  // between two points within it are complete.
  ASSERT_TRUE(NavMesh::calculatePath({12, 0, 12}, {16, 0, 16}, path)) << "inside the room is walkable";
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

}  // namespace
