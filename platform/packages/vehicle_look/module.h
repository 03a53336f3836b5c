#pragma once
namespace platform::vehicle_look {
// Registers VehicleLook and the parts that show it (VehicleWheel, FlashingLight, BrakeLight)
// and Rotor.
void registerModule();
}  // namespace platform::vehicle_look
