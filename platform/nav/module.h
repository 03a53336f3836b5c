#pragma once
namespace platform::nav {
// Registers NavMeshSurface and NavMeshAgent, the "nav" app module (the crowd) and the
// `agent.remaining PATH` scenario expression.
void registerModule();
}  // namespace platform::nav
