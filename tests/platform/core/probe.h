/*
 * Records what the engine does to a component: most lifecycle calls go as text into one journal
 * shared by all probes, while updates and messages bump counters on the instance. The journal
 * lives as long as the process and nothing here empties it, so a test that counts entries clears
 * it first.
 */
#pragma once
// A component that writes down every lifecycle call it gets, for order and count checks.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace precinct_test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public platform::Behaviour {
 public:
  std::string label = "p";
  int updates = 0;
  int lateUpdates = 0;
  int fixedUpdates = 0;
  int received = 0;
  platform::Variant lastArg;

  void awake() override { journal().push_back(label + ".awake"); }
  void onEnable() override { journal().push_back(label + ".onEnable"); }
  void start() override { journal().push_back(label + ".start"); }
  void update() override {
    ++updates;
    journal().push_back(label + ".update");
  }
  // Late and fixed updates are only counted, so the journal cannot show their order among other
  // calls.
  void lateUpdate() override { ++lateUpdates; }
  void fixedUpdate() override { ++fixedUpdates; }
  void onDisable() override { journal().push_back(label + ".onDisable"); }
  void onDestroy() override { journal().push_back(label + ".onDestroy"); }

  void Damage(float amount) {
    ++received;
    lastArg = amount;
  }
  void Ping() { ++received; }
  void Tick() { journal().push_back(label + ".Tick@" + std::to_string(platform::Time::time())); }

  static void describe(platform::Describe<Probe>& d) {
    d.field("label", &Probe::label).method("Damage", &Probe::Damage).method("Ping", &Probe::Ping).method("Tick", &Probe::Tick);
  }
};

}  // namespace precinct_test
