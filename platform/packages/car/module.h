#pragma once
namespace platform::car {
// Registers CarController, CarAIDriver, CarCamera and CarEngineSound, the car control names the
// binding table lacks, and the "car" app module (the system that steps the cars each physics step).
void registerModule();
}  // namespace platform::car
