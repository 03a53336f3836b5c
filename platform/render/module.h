#pragma once

namespace platform::render {

// Registers the render components and keeps the scene look (RenderSettings) per scene.
void registerModule();

}  // namespace platform::render
