#pragma once
namespace platform::minimap {
// Registers MiniMap and MiniMapMarker.
void registerModule();
}  // namespace platform::minimap
