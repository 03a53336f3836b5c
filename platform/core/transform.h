#pragma once
// The scene node of every object: hierarchy and local/world placement. World values are
// computed through the parent chain on demand, so a moved parent never leaves stale children.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ordered_list.h"

namespace platform {

class Transform final : public Component {
 public:
  Transform* parent() const { return parent_; }
  // Keeps the world placement unless told otherwise, like re-parenting in a scene editor.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  const OrderedList<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  void setAsFirstSibling();
  Transform* root();
  bool isChildOf(const Transform* ancestor) const;
  // Finds a descendant by name or by a relative path "Panel/Button" (inactive ones included).
  Transform* find(std::string_view nameOrPath) const;

  vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const vec3& p) { localPosition_ = p; }
  quat localRotation() const { return localRotation_; }
  void setLocalRotation(const quat& q) { localRotation_ = glm::normalize(q); }
  vec3 localScale() const { return localScale_; }
  void setLocalScale(const vec3& s) { localScale_ = s; }
  vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  void setLocalEulerAngles(const vec3& e) { localRotation_ = math::euler(e); }

  vec3 position() const;
  void setPosition(const vec3& p);
  quat rotation() const;
  void setRotation(const quat& q);
  vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  void setEulerAngles(const vec3& e) { setRotation(math::euler(e)); }
  vec3 lossyScale() const;

  vec3 forward() const { return rotation() * math::kForward; }
  vec3 right() const { return rotation() * math::kRight; }
  vec3 up() const { return rotation() * math::kUp; }
  void setForward(const vec3& f) { setRotation(math::lookRotation(f)); }

  void lookAt(const vec3& worldPoint, const vec3& worldUp = math::kUp);
  void lookAt(const Transform& target, const vec3& worldUp = math::kUp) { lookAt(target.position(), worldUp); }
  void translate(const vec3& delta, bool relativeToSelf = true);
  void rotate(const vec3& eulerDegrees, bool relativeToSelf = true);
  void rotateAround(const vec3& point, const vec3& axis, float degrees);

  mat4 localToWorldMatrix() const;
  mat4 worldToLocalMatrix() const;
  vec3 transformPoint(const vec3& p) const;
  vec3 inverseTransformPoint(const vec3& p) const;
  vec3 transformDirection(const vec3& d) const;  // rotation only
  vec3 inverseTransformDirection(const vec3& d) const;
  vec3 transformVector(const vec3& v) const;  // rotation and scale
  vec3 inverseTransformVector(const vec3& v) const;

  static void describe(Describe<Transform>& d);

 private:
  friend class GameObject;
  friend class Engine;
  mat4 localMatrix() const;
  Transform* parent_ = nullptr;
  OrderedList<Transform*> children_;
  vec3 localPosition_{0};
  quat localRotation_{1, 0, 0, 0};
  vec3 localScale_{1};
};

}  // namespace platform
