/*
 * Builds a rig's bones and limb meshes as child objects, paints them part by part, and writes a
 * pose into them when asked. Building runs at awake and again from the pose step if the rig name
 * has changed since. Posing samples the animator's graph or else the animation's clips, lays the
 * result over the rest pose, bends limbs and head towards the IK goals in figure space, and only
 * then touches the scene nodes. Bones and rig definition are matched by index throughout.
 */
#include "platform/anim/figure.h"

#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

void FigurePaint::describe(Describe<FigurePaint>& d) {
  d.field("part", &FigurePaint::part).field("material", &FigurePaint::material).field("colour", &FigurePaint::colour);
}

Transform* Figure::bone(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= bones_.size()) return nullptr;
  return bones_[static_cast<std::size_t>(index)].get();
}

Transform* Figure::bone(std::string_view name) const { return rig_ ? bone(rig_->boneIndex(name)) : nullptr; }

bool Figure::build() {
  // The outcome is remembered per rig name, failure included: a rig that did not load returns
  // false here on later calls instead of being loaded and logged again each frame. Setting another
  // name makes the next call build afresh.
  if (built_ && builtFor_ == rig) return rig_ != nullptr;
  built_ = true;
  builtFor_ = rig;
  // Without a rig name yet (a figure made in code) there is nothing to build until one is set.
  rig_ = nullptr;
  if (rig.empty()) return false;
  rig_ = anim::AnimLibrary::rig(rig);
  if (!rig_) {
    log::errorf("figure: {} has no body: rig '{}' did not load", gameObject().path(), rig);
    return false;
  }
  for (const FigurePaint& p : paint)
    if (!rig_->part(p.part)) log::warnf("figure: {} paints part '{}', which rig {} does not have", gameObject().path(), p.part, rig_->name);
  adoptOrCreate();
  paintLimbs();
  return true;
}

// A copy of a built figure (or a hand-made hierarchy) already has its bones: they are taken
// by name instead of being built twice.
void Figure::adoptOrCreate() {
  std::size_t n = rig_->bones.size();
  bones_.assign(n, Ref<Transform>{});
  // Bones are made in rig order and look up their parent's node in `bones_`, so a rig must list a
  // parent before its children. A negative parent index hangs the bone directly under this object.
  for (std::size_t b = 0; b < n; ++b) {
    const anim::BoneDef& def = rig_->bones[b];
    Transform* parent = def.parent < 0 ? &transform() : bones_[static_cast<std::size_t>(def.parent)].get();
    Transform* existing = nullptr;
    for (Transform* c : parent->children())
      if (c->gameObject().name() == def.name) existing = c;
    if (existing) {
      // An adopted bone keeps its current transform, layer and children; no limbs are added to it.
      // If several children share the name, the last one is taken.
      bones_[b] = existing;
      continue;
    }
    GameObject* go = GameObject::create(def.name, parent);
    go->setLayer(gameObject().layer());
    Transform& t = go->transform();
    t.setLocalPosition(def.position);
    t.setLocalRotation(def.rotation);
    for (const anim::LimbDef& limb : def.limbs) {
      GameObject* mesh = GameObject::create(limb.name, &t);
      mesh->setLayer(gameObject().layer());
      mesh->transform().setLocalPosition(limb.offset);
      mesh->transform().setLocalRotation(limb.rotation);
      mesh->transform().setLocalScale(limb.size);
      mesh->addComponent<MeshRenderer>()->mesh = limb.mesh;
    }
    bones_[b] = &t;
  }
}

void Figure::repaint(std::vector<FigurePaint> newPaint) {
  paint = std::move(newPaint);
  // Before a build there are no limbs to paint; the stored set is then applied when build() runs.
  if (rig_ && built_) paintLimbs();
}

void Figure::paintLimbs() {
  for (std::size_t b = 0; b < rig_->bones.size(); ++b) {
    Transform* t = bones_[b].get();
    if (!t) continue;
    for (const anim::LimbDef& limb : rig_->bones[b].limbs) {
      // A limb that names no part keeps whatever material its renderer has.
      if (limb.part.empty()) continue;
      Transform* meshNode = nullptr;
      for (Transform* c : t->children())
        if (c->gameObject().name() == limb.name) meshNode = c;
      MeshRenderer* r = meshNode ? meshNode->gameObject().getComponent<MeshRenderer>() : nullptr;
      if (!r) continue;
      const anim::PartDef* part = rig_->part(limb.part);
      Asset<Material> m;
      // The search does not stop at the first match, so a later entry for the same part wins: with
      // skin listed twice, the second is worn. An override without a material uses its colour, not
      // the rig's material.
      const FigurePaint* override = nullptr;
      for (const FigurePaint& p : paint)
        if (p.part == limb.part) override = &p;
      if (override) {
        m = override->material ? override->material : Asset<Material>(anim::AnimLibrary::colourMaterial(override->colour));
      } else if (!part->material.empty()) {
        m = Assets::material(part->material);
        if (!m) {
          log::warnf("figure: {}: rig {} paints part {} with material '{}', which the asset table does not have",
                     gameObject().path(), rig_->name, part->name, part->material);
          m = anim::AnimLibrary::colourMaterial(part->colour);
        }
      } else {
        m = anim::AnimLibrary::colourMaterial(part->colour);
      }
      r->setMaterial(m);
    }
  }
}

void Figure::pose(Animator* animator, Animation* animation) {
  if (!built_ || builtFor_ != rig) build();
  if (!rig_) return;
  std::size_t n = rig_->bones.size();
  vec3 root(0);
  bool sampled = false;
  if (animator && animator->hasGraph()) sampled = animator->samplePose(*rig_, accumulator_, deltas_, root);
  // Clips are a fallback, sampled only when the graph gave no pose; the two are never mixed here.
  if (!sampled && animation) sampled = animation->samplePose(*rig_, accumulator_, deltas_, root);
  bool ik = animator && animator->hasIKWork() && rig_;
  if (!sampled && !ik) return;

  localRotation_.resize(n);
  localPosition_.resize(n);
  for (std::size_t b = 0; b < n; ++b) {
    // Sampled values are offsets from the rest pose: an identity rotation and a zero position
    // leave the bone exactly at rest.
    const anim::BoneDef& def = rig_->bones[b];
    // IK over a figure no clip poses starts from the rest pose (never from last frame's
    // solution, which would make it drift).
    localRotation_[b] = sampled ? def.rotation * deltas_.rotation[b] : def.rotation;
    localPosition_[b] = sampled ? def.position + deltas_.position[b] : def.position;
  }

  if (ik) {
    model_.compute(*rig_, localRotation_, localPosition_);
    Transform& self = transform();
    // IK goals and the look-at point are given in world space, while the solver works on bones
    // relative to this object, so both positions and rotations are converted first.
    quat toFigure = glm::inverse(self.rotation());
    mat4 worldToFigure = self.worldToLocalMatrix();
    auto intoFigure = [&](const vec3& p) { return vec3(worldToFigure * vec4(p, 1)); };
    for (int g = 0; g < 4; ++g) {
      // The rig's chains are indexed by the AvatarIKGoal value, so both must keep the order left
      // foot, right foot, left hand, right hand.
      const anim::IKChainDef& chain = rig_->ik[static_cast<std::size_t>(g)];
      auto goal = static_cast<AvatarIKGoal>(g);
      anim::IKTarget target;
      target.positionWeight = animator->getIKPositionWeight(goal);
      target.rotationWeight = animator->getIKRotationWeight(goal);
      if (!chain.valid() || (target.positionWeight <= 0 && target.rotationWeight <= 0)) continue;
      target.position = intoFigure(animator->getIKPosition(goal));
      target.rotation = toFigure * animator->getIKRotation(goal);
      anim::solveTwoBone(chain, target, model_);
      // The solver changes the model-space pose only. The chain's three rotations are turned back
      // into local ones here; without this the write to the nodes below would still use the
      // sampled pose.
      for (int b : {chain.upper, chain.middle, chain.end}) localRotation_[static_cast<std::size_t>(b)] = model_.localRotation(*rig_, b);
    }
    // Runs after the limbs, on the same model pose, and replaces the head's local rotation only.
    if (animator->getLookAtWeight() > 0 && rig_->head >= 0) {
      anim::lookAt(rig_->head, intoFigure(animator->getLookAtPosition()), animator->getLookAtWeight(),
                   rig_->headMaxAngle, model_);
      localRotation_[static_cast<std::size_t>(rig_->head)] = model_.localRotation(*rig_, rig_->head);
    }
  }

  for (std::size_t b = 0; b < n; ++b) {
    Transform* t = bones_[b].get();
    // A bone's node can be gone by now; the others are still posed.
    if (!t) continue;
    t->setLocalRotation(localRotation_[b]);
    t->setLocalPosition(localPosition_[b]);
  }
  if (applyRootMotion && (root.x != 0 || root.y != 0 || root.z != 0)) {
    Transform& self = transform();
    // The root offset is scaled and turned by this object's local transform to land in its
    // parent's space. With scale 2 and a 90 degree turn about y, a root of (0, 0, 1) moves it by
    // (2, 0, 0).
    self.setLocalPosition(self.localPosition() + self.localRotation() * (root * self.localScale()));
  }
}

void Figure::awake() { build(); }

void Figure::onEnable() {
  // The flag survives disabling, so enabling the figure again does not enlist it twice.
  if (!enlisted_) {
    enlisted_ = true;
    AnimationSystem::enlist(*this);
  }
}

void Figure::describe(Describe<Figure>& d) {
  d.field("rig", &Figure::rig).field("paint", &Figure::paint).field("applyRootMotion", &Figure::applyRootMotion);
}

}  // namespace platform
