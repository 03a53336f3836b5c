#pragma once
namespace platform::anim {
// Registers Animation, Animator and Figure and the "anim" app module (the system that plays them).
void registerModule();
}  // namespace platform::anim
