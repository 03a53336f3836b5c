/*
 * A joint with no settings of its own: it supplies just the constraint, and the base class does
 * the rest.
 */
#pragma once
#include "platform/physics/joint.h"

namespace platform {

class FixedJoint final : public Joint {
 public:
  static void describe(Describe<FixedJoint>& d);

 protected:
  std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const override;
};

}  // namespace platform
