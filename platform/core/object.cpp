/*
 * Gives each object a slot and a serial as it is built and empties the slot as it dies. Lookup
 * returns the pointer only while both still agree. The table they share is created on first use,
 * so objects may be built during static initialisation.
 */
#include "platform/core/object.h"

#include <vector>

namespace platform {
namespace {

struct Slot {
  Object* object = nullptr;
  uint64_t serial = 0;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a zero Ref never matches
  std::vector<uint32_t> free;
  uint64_t nextSerial = 1;
  std::size_t live = 0;
};

SlotTable& table() {
  static SlotTable t;
  return t;
}

}  // namespace

Object::Object() {
  auto& t = table();
  serial_ = t.nextSerial++;
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[slot_] = Slot{this, serial_};
  ++t.live;
}

Object::~Object() {
  auto& t = table();
  t.slots[slot_] = Slot{};
  // The most recently freed slot is reused first, under a new serial.
  t.free.push_back(slot_);
  --t.live;
}

Object* Object::lookup(uint32_t slot, uint64_t serial) {
  auto& t = table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.serial == serial ? s.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace platform
