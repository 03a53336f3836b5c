#pragma once
namespace platform::anim {
// Registers Animation and Animator and the "anim" app module (the system that plays them).
void registerModule();
}  // namespace platform::anim
