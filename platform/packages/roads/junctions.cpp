/*
 * Holds one table for the whole process, mapping a road node to its holder and the time of the
 * last renewal.
 */
#include "platform/packages/roads/junctions.h"

#include <map>

namespace platform::roads {
namespace {

struct Claim {
  const void* who = nullptr;
  float renewed = 0;
};
std::map<int, Claim>& claims() {
  static std::map<int, Claim> c;
  return c;
}

}  // namespace

bool Junctions::claim(int node, const void* who, float now) {
  Claim& c = claims()[node];
  // A claim renewed at 10 keeps others out at 10.4 but not at 10.6. If the clock has gone back,
  // the old claim is not honoured.
  if (c.who && c.who != who && now - c.renewed <= kStale && now >= c.renewed) return false;
  c.who = who;
  c.renewed = now;
  return true;
}

void Junctions::release(int node, const void* who) {
  auto it = claims().find(node);
  // A former holder cannot drop the claim of whoever took over.
  if (it != claims().end() && it->second.who == who) claims().erase(it);
}

void Junctions::releaseAll(const void* who) {
  std::erase_if(claims(), [&](const auto& kv) { return kv.second.who == who; });
}

void Junctions::clear() { claims().clear(); }

}  // namespace platform::roads
