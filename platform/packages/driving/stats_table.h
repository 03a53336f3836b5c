#pragma once
// The shop tables of vehicles are arrays of records with an `id`; this finds one by it.
#include <span>
#include <string_view>

namespace platform::driving {

template <class Stats>
const Stats* findById(std::span<const Stats> table, std::string_view id) {
  for (const Stats& s : table)
    if (id == s.id) return &s;
  return nullptr;
}

}  // namespace platform::driving
