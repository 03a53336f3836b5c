#pragma once
// A small town for the AI drivers' tests: the city kit's grid in small, junctions 28 m apart at
// x 0, 28, 56 and z 0, 28 with the 20 m roads between them, and a building on each of the two
// blocks, so a vehicle off its road hits one. Lay a ground under it first.
#include "platform/core/math.h"

namespace precinct_test {

void placeTown();
// Flat distance from the nearest road's centre line in the town (junction squares included).
float offTown(platform::vec3 p);

}  // namespace precinct_test
