/*
 * Keeps one shared list of vehicle bodies, built on first use; joining and leaving both sweep out
 * references that have gone empty.
 */
#include "platform/packages/roads/traffic.h"

#include <algorithm>

#include "platform/physics/rigidbody.h"

namespace platform::roads {
namespace {

std::vector<Ref<Rigidbody>>& list() {
  static std::vector<Ref<Rigidbody>> l;
  return l;
}

}  // namespace

void Traffic::add(Rigidbody* body) {
  if (!body) return;
  std::erase_if(list(), [](const Ref<Rigidbody>& r) { return !r; });
  for (const Ref<Rigidbody>& r : list())
    if (r.get() == body) return;
  list().push_back(body);
}
void Traffic::remove(Rigidbody* body) {
  std::erase_if(list(), [&](const Ref<Rigidbody>& r) { return !r || r.get() == body; });
}
// Callers get the live list, so add or remove during a loop over it can invalidate the iterators.
const std::vector<Ref<Rigidbody>>& Traffic::vehicles() { return list(); }

}  // namespace platform::roads
