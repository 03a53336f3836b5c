#pragma once
namespace platform::audio {
// Registers AudioSource and AudioListener and the "audio" app module (the bookkeeping system).
void registerModule();
}  // namespace platform::audio
