/*
 * Lays out the small test town as road pieces with two box-shaped blocks, and measures a point's
 * distance from that same grid; both functions spell out the grid's coordinates, so a change to
 * one needs the same change in the other.
 */
#include "tests/platform/packages/roads/town_fixture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/roads/road_piece.h"
#include "platform/physics/box_collider.h"

using namespace platform;

namespace precinct_test {

void placeTown() {
  auto piece = [](vec3 at, bool alongX, roads::RoadKind kind) {
    GameObject* go = GameObject::create("Road");
    // Kept inactive until position, turn and kind are set, so the piece is never active half set
    // up.
    go->setActive(false);
    go->transform().setPosition(at);
    if (alongX) go->transform().setRotation(math::angleAxis(90, math::kUp));
    go->addComponent<roads::RoadPiece>()->kind = kind;
    go->setActive(true);
  };
  for (float x : {0.0f, 28.0f, 56.0f})
    for (float z : {0.0f, 28.0f}) piece({x, 0, z}, false, roads::RoadKind::Junction);
  for (float z : {0.0f, 28.0f})
    for (float x : {14.0f, 42.0f}) piece({x, 0, z}, true, roads::RoadKind::Straight);
  for (float x : {0.0f, 28.0f, 56.0f}) piece({x, 0, 14}, false, roads::RoadKind::Straight);
  for (float x : {14.0f, 42.0f}) {
    GameObject* block = GameObject::create(x < 20 ? "Block West" : "Block East");
    block->transform().setPosition({x, 3, 14});
    block->addComponent<BoxCollider>()->size = {17, 6, 17};
  }
}

float offTown(vec3 p) {
  float best = 1e9f;
  // Sideways distance plus any overshoot past the road's ends: (60, 0, 3) scores 3 + 4 = 7 here,
  // but 4 from the x = 56 road below, so 4 is returned.
  for (float z : {0.0f, 28.0f}) best = std::min(best, std::abs(p.z - z) + std::max(0.0f, std::max(-p.x, p.x - 56)));
  for (float x : {0.0f, 28.0f, 56.0f}) best = std::min(best, std::abs(p.x - x) + std::max(0.0f, std::max(-p.z, p.z - 28)));
  return best;
}

}  // namespace precinct_test
