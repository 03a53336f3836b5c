#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/roads/module.h"
#include "platform/packages/roads/road_graph.h"
#include "platform/packages/roads/road_network.h"
#include "platform/packages/roads/road_piece.h"
#include "tests/support/engine_test.h"

using namespace platform;
using namespace platform::roads;

namespace {

RoadGraph::Piece straight(vec3 centre, bool alongX, RoadTraffic traffic = RoadTraffic::TwoWay) {
  RoadGraph::Piece p;
  p.centre = centre;
  p.along = alongX ? math::kRight : math::kForward;
  p.traffic = traffic;
  return p;
}
RoadGraph::Piece junction(vec3 centre) {
  RoadGraph::Piece p;
  p.kind = RoadKind::Junction;
  p.centre = centre;
  return p;
}

// The city kit's grid in small: junctions 28 m apart at x 0, 28, 56 and z 0, 28, the 20 m roads
// between them, and a dead end north out of (28, 28).
std::vector<RoadGraph::Piece> town() {
  std::vector<RoadGraph::Piece> p;
  for (float x : {0.0f, 28.0f, 56.0f})
    for (float z : {0.0f, 28.0f}) p.push_back(junction({x, 0, z}));
  for (float z : {0.0f, 28.0f})
    for (float x : {14.0f, 42.0f}) p.push_back(straight({x, 0, z}, true));
  for (float x : {0.0f, 28.0f, 56.0f}) p.push_back(straight({x, 0, 14}, false));
  p.push_back(straight({28, 0, 42}, false));
  return p;
}

int laneBetween(const RoadGraph& g, vec3 a, vec3 b) {
  for (std::size_t i = 0; i < g.lanes().size(); ++i) {
    const RoadLane& l = g.lanes()[i];
    if (glm::length(g.nodes()[static_cast<std::size_t>(l.from)].position - a) < 0.1f &&
        glm::length(g.nodes()[static_cast<std::size_t>(l.to)].position - b) < 0.1f)
      return static_cast<int>(i);
  }
  return -1;
}

TEST(RoadGraph, TheGridBecomesLanesBothWaysOnTheRightJoinedThroughJunctionsWithClosedSidesShut) {
  RoadGraph g = RoadGraph::build(town());
  // 6 junction middles and 16 road ends; 8 roads both ways and 15 open junction sides both ways.
  EXPECT_EQ(g.nodes().size(), 22u);
  EXPECT_EQ(g.lanes().size(), 8u * 2 + 15u * 2);
  // The corner junction (0, 0) opens east and north only.
  EXPECT_GE(laneBetween(g, {0, 0, 0}, {4, 0, 0}), 0);
  EXPECT_GE(laneBetween(g, {0, 0, 0}, {0, 0, 4}), 0);
  EXPECT_LT(laneBetween(g, {0, 0, 0}, {-4, 0, 0}), 0) << "no road to the west";
  EXPECT_LT(laneBetween(g, {0, 0, 0}, {0, 0, -4}), 0) << "no road to the south";
  // Keep right: going east the lane is 2 m south of the centre line, going west 2 m north.
  int east = laneBetween(g, {4, 0, 0}, {24, 0, 0}), west = laneBetween(g, {24, 0, 0}, {4, 0, 0});
  ASSERT_GE(east, 0);
  ASSERT_GE(west, 0);
  EXPECT_NEAR(g.laneStart(east).z, -2, 1e-4f);
  EXPECT_NEAR(g.laneStart(west).z, 2, 1e-4f);
  EXPECT_EQ(g.lanes()[static_cast<std::size_t>(east)].reverse, west);
  EXPECT_FLOAT_EQ(g.lanes()[static_cast<std::size_t>(east)].length, 20);
}

// Traffic left to wander keeps out of dead ends: the lanes into the dead end north of (28, 28)
// lead nowhere, the ways back out of it and every lane of the grid go on.
TEST(RoadGraph, LanesIntoADeadEndAreKnownAndTheWayOutOfItLeadsOn) {
  RoadGraph g = RoadGraph::build(town());
  struct Case {
    vec3 from, to;
    bool leadsOn;
  };
  const Case cases[] = {
      {{28, 0, 28}, {28, 0, 32}, false},  // the junction's side into the dead end
      {{28, 0, 32}, {28, 0, 52}, false},  // up the dead-end road
      {{28, 0, 52}, {28, 0, 32}, true},   // back down it
      {{28, 0, 32}, {28, 0, 28}, true},   // into the junction again
      {{4, 0, 0}, {24, 0, 0}, true},      // the grid
      {{28, 0, 24}, {28, 0, 4}, true},
  };
  for (const Case& c : cases) {
    int lane = laneBetween(g, c.from, c.to);
    ASSERT_GE(lane, 0) << c.from.x << "," << c.from.z << " to " << c.to.x << "," << c.to.z;
    EXPECT_EQ(g.lanes()[static_cast<std::size_t>(lane)].leadsOn, c.leadsOn)
        << c.from.x << "," << c.from.z << " to " << c.to.x << "," << c.to.z;
  }
}

TEST(RoadGraph, ARouteTakesTheShortWayKeepsToOneWayStreetsAndTurnsBackOnlyWhenItMust) {
  RoadGraph g = RoadGraph::build(town());
  int start = laneBetween(g, {4, 0, 0}, {24, 0, 0});
  int goal = laneBetween(g, {56, 0, 4}, {56, 0, 24});
  std::vector<int> path = g.path(start, goal);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), start);
  EXPECT_EQ(path.back(), goal);
  float length = 0;
  for (int l : path) length += g.lanes()[static_cast<std::size_t>(l)].length;
  EXPECT_FLOAT_EQ(length, 20 + 4 + 4 + 20 + 4 + 4 + 20) << "east along the bottom, then north";
  // Back the way it came: the turn back costs 60 m, less than the 120 m loop round the blocks, so
  // it turns back; priced at 500 m, it goes round instead.
  int back = g.lanes()[static_cast<std::size_t>(start)].reverse;
  EXPECT_EQ(g.path(start, back), (std::vector<int>{start, back}));
  std::vector<int> round = g.path(start, back, 500);
  ASSERT_GT(round.size(), 10u);
  for (std::size_t i = 0; i + 1 < round.size(); ++i)
    EXPECT_NE(round[i + 1], g.lanes()[static_cast<std::size_t>(round[i])].reverse) << "a turn back at step " << i;
  // Out of the dead end there is no way but back.
  int deadEnd = laneBetween(g, {28, 0, 32}, {28, 0, 52});
  std::vector<int> out = g.path(deadEnd, laneBetween(g, {28, 0, 24}, {28, 0, 4}));
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[1], g.lanes()[static_cast<std::size_t>(deadEnd)].reverse);

  // One way: a road that only runs east cannot be driven west.
  std::vector<RoadGraph::Piece> oneWay = {straight({0, 0, 0}, true, RoadTraffic::Forward), straight({20, 0, 0}, true)};
  RoadGraph h = RoadGraph::build(oneWay);
  EXPECT_EQ(h.lanes().size(), 3u);
  int westward = laneBetween(h, {30, 0, 0}, {10, 0, 0});
  int eastward = laneBetween(h, {-10, 0, 0}, {10, 0, 0});
  ASSERT_GE(westward, 0);
  ASSERT_GE(eastward, 0);
  EXPECT_TRUE(h.path(westward, eastward).empty()) << "no way against the one-way street";
  EXPECT_NEAR(h.laneStart(eastward).z, 0, 1e-4f) << "one way: down the middle";
}

TEST(RoadGraph, TheNearestLaneIsTheOneGoingTheWayTheVehicleFaces) {
  RoadGraph g = RoadGraph::build(town());
  // On the centre line of the bottom road: facing east it is the eastbound lane, facing west the westbound.
  RoadSpot east = g.nearest({12, 0, 0}, math::kRight);
  RoadSpot west = g.nearest({12, 0, 0}, -math::kRight);
  EXPECT_EQ(east.lane, laneBetween(g, {4, 0, 0}, {24, 0, 0}));
  EXPECT_EQ(west.lane, laneBetween(g, {24, 0, 0}, {4, 0, 0}));
  EXPECT_NEAR(east.along, 8, 1e-3f);
  EXPECT_NEAR(east.distance, 2, 1e-3f);
  EXPECT_FALSE(RoadGraph::build({}).nearest({0, 0, 0})) << "no roads, no spot";
}

class RoadNetworkTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    roads::registerModule();
  }
  RoadPiece* piece(const char* name, vec3 at, float yaw, RoadKind kind = RoadKind::Straight) {
    GameObject* go = GameObject::create(name);
    go->setActive(false);
    go->transform().setPosition(at);
    go->transform().setRotation(math::angleAxis(yaw, math::kUp));
    auto* p = go->addComponent<RoadPiece>();
    p->kind = kind;
    go->setActive(true);
    return p;
  }
};

TEST_F(RoadNetworkTest, PlacedPiecesMakeTheSceneGraphAndAPieceThatCannotBeARoadIsNamedAndLeftOut) {
  piece("Road", {0, 0, 0}, 90);  // turned to run along x
  piece("Junction", {14, 0, 0}, 0, RoadKind::Junction);
  RoadPiece* bad = piece("Broken", {0, 0, 40}, 0);
  bad->length = -3;
  const RoadGraph& g = RoadNetwork::graph();
  EXPECT_EQ(g.nodes().size(), 3u) << "the road's two ends and the junction's middle";
  EXPECT_EQ(g.lanes().size(), 4u) << "the road both ways and the one open side of the junction";
  EXPECT_GE(laneBetween(g, {-10, 0, 0}, {10, 0, 0}), 0);
  EXPECT_TRUE(logs.contains("/Broken: RoadPiece: field \"length\" cannot make a road"));
  int builds = RoadNetwork::builds();
  RoadNetwork::graph();
  EXPECT_EQ(RoadNetwork::builds(), builds) << "built once while no piece comes or goes";
  destroy(&bad->gameObject(), 0);
  frames(1);
  EXPECT_EQ(RoadNetwork::graph().lanes().size(), 4u);
  EXPECT_EQ(RoadNetwork::builds(), builds + 1);
}

}  // namespace

// The shipped city's road pieces make one network: from any lane of the streets, the bridge and
// the yard every other such lane can be reached; the highway's carriageways run one way each.
#include <filesystem>
#include <unistd.h>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/scene_manager.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_system.h"
#include "platform/packages/vehicle_look/module.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/module.h"

namespace {

TEST_F(RoadNetworkTest, TheCitysStreetsBridgeAndYardAreOneNetworkAndTheHighwayRunsOneWayEachSide) {
  physics::registerModule();
  nav::registerModule();
  render::registerModule();
  vehicle_look::registerModule();
  Physics::resetSettings();
  auto dir = std::filesystem::temp_directory_path() / ("road-city-" + std::to_string(::getpid()));
  App::setDataDir(dir.string());
  Assets::clear();
  Assets::load(PRECINCT_CONTENT_DIR);
  SceneManager::setBuildList({{"city", std::string(PRECINCT_CONTENT_DIR) + "/scenes/city.yaml", {}}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  const RoadGraph& g = RoadNetwork::graph();
  ASSERT_GT(g.lanes().size(), 100u);
  std::vector<int> town, highway;
  for (std::size_t i = 0; i < g.lanes().size(); ++i)
    (g.lanes()[i].speedLimit > 80 ? highway : town).push_back(static_cast<int>(i));
  for (int lane : highway) EXPECT_LT(g.lanes()[static_cast<std::size_t>(lane)].reverse, 0) << "one way";
  EXPECT_EQ(highway.size(), 2u * 11) << "11 highway tiles, a carriageway each way";
  // Every town lane reaches the first one and the first one reaches every town lane.
  for (int lane : town) {
    EXPECT_FALSE(g.path(town[0], lane).empty()) << "lane " << lane << " at " << g.laneStart(lane).x << ", " << g.laneStart(lane).z;
    EXPECT_FALSE(g.path(lane, town[0]).empty()) << "lane " << lane;
  }
  // The bridge joins the yard north of the river to the streets.
  RoadSpot yard = g.nearest({14, 0, 112}), downtown = g.nearest({-14, 0, 0});
  EXPECT_LT(yard.distance, 3);
  EXPECT_FALSE(g.path(downtown.lane, yard.lane).empty());
  engine.reset();
  NavSystem::reset();
  PhysicsWorld::shutDown();
  Assets::clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
