/*
 * Gathers triangles from colliders that the simulation does not push around, leaving each accepted
 * collider to append its own shape to one shared soup.
 */
#include "platform/physics/static_geometry.h"

#include "platform/core/game_object.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

TriangleSoup collectStaticGeometry(uint32_t layerMask) {
  TriangleSoup soup;
  for (Collider* c : findObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterMover*>(c)) continue;
    int layer = c->gameObject().layer();
    // The range test comes first because shifting by a negative amount or past bit 31 is
    // undefined.
    if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
    if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic()) continue;
    c->appendTriangles(soup);
  }
  return soup;
}

}  // namespace platform
