/*
 * Reads and writes the material slot a mesh is drawn from, and measures the mesh in world space. A
 * swap by name looks the material up and then goes through the same slot 0 write as a direct one.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {

void MeshRenderer::setMaterial(Asset<Material> m) {
  // Entries after the first survive a swap; an empty list grows to one.
  if (materials.empty()) materials.push_back(m);
  else materials.front() = m;
}

void MeshRenderer::setMaterialByName(std::string name) {
  const Material* m = Assets::material(name);
  if (!m) {
    log::warnf("{}: no material named '{}'", gameObject().path(), name);
    return;
  }
  setMaterial(m);
}

Colour MeshRenderer::drawColour() const {
  Asset<Material> m = material();
  return m ? m->colour : Colour{1, 1, 1, 1};
}

void MeshRenderer::worldBounds(vec3& min, vec3& max) const {
  const MeshData& data = primitiveMesh(mesh);
  mat4 m = transform().localToWorldMatrix();
  // Starts inverted so the first corner replaces both. Rotation can make any of the eight corners
  // extreme: a unit box turned 45 degrees about Y spans about 1.41 in X.
  min = vec3(INFINITY);
  max = vec3(-INFINITY);
  for (int i = 0; i < 8; ++i) {
    vec3 corner((i & 1) ? data.boundsMax.x : data.boundsMin.x, (i & 2) ? data.boundsMax.y : data.boundsMin.y,
                (i & 4) ? data.boundsMax.z : data.boundsMin.z);
    vec3 w = vec3(m * vec4(corner, 1));
    min = glm::min(min, w);
    max = glm::max(max, w);
  }
}

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
  d.field("mesh", &MeshRenderer::mesh)
      .field("materials", &MeshRenderer::materials)
      .field("static", &MeshRenderer::isStatic)
      .field("castShadows", &MeshRenderer::castShadows)
      .method("setMaterialByName", &MeshRenderer::setMaterialByName);
}

}  // namespace platform
