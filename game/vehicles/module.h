#pragma once
namespace game::vehicles {
// Registers the bike's mount and spawn components (BikeSpawn, BikeEnter, BikeDrop, SetBike),
// the model pickers (BikeManager, CarManager) and the companion big cat (DeerControllers, Dog,
// DeerStates) for scene files.
void registerModule();
}  // namespace game::vehicles
