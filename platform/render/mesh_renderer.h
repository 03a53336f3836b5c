#pragma once
// Draws one of the primitive meshes with a material. Slot 0 gives the look; further slots are
// kept for the scene data and game code that swap them (a material swap replaces an entry).
// Disabling the renderer hides the mesh and nothing else.
//
// A static renderer (city pieces that never move) is merged with its neighbours into one batch
// per area and material when the set of static renderers changes (a scene load, a level shown or
// hidden); moving its object afterwards does not move what is drawn until the next merge.
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/render/primitive_mesh.h"

namespace platform {

class MeshRenderer : public Behaviour {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  std::vector<Asset<Material>> materials;
  bool isStatic = false;
  bool castShadows = true;

  // The first slot (null when there is none).
  Asset<Material> material() const { return materials.empty() ? Asset<Material>{} : materials.front(); }
  void setMaterial(Asset<Material> m);
  // Material swap by name from the asset table ("cat_2"); an unknown name is logged and ignored.
  void setMaterialByName(std::string name);
  // The colour the mesh is drawn with: slot 0's, or white without a material.
  Colour drawColour() const;
  // World-space bounds of the mesh.
  void worldBounds(vec3& min, vec3& max) const;

  static void describe(Describe<MeshRenderer>& d);
};

}  // namespace platform
