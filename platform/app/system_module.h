#pragma once
// An app module whose whole job is to keep one engine System installed while the process runs
// (the engine is new after every relaunch, so the system goes in at each start).
#include "platform/app/app.h"
#include "platform/core/engine.h"

namespace platform {

template <class S>
class SystemModule final : public AppModule {
 public:
  SystemModule(const char* name, int order) : name_(name), order_(order) {}
  const char* name() const override { return name_; }
  void start() override { Engine::current().addSystem(&system_, order_); }
  void stop() override {
    if (Engine::exists()) Engine::current().removeSystem(&system_);
  }
  S& system() { return system_; }

 private:
  const char* name_;
  int order_;
  S system_;
};

}  // namespace platform
