#pragma once
namespace platform::roads {
// Registers RoadPiece.
void registerModule();
}  // namespace platform::roads
