#pragma once
// Delayed routines as C++20 coroutines. A routine runs its first stretch at once when started
// and resumes after each wait:
//
//   Routine LevelManager::ShowObjective() {
//     co_await realSeconds(1.0f);
//     dialog->setActive(true);
//   }
//
// Routines take their arguments by value: a routine that keeps references to the caller's
// locals reads freed memory once the caller returns.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

struct RoutineWait {
  enum class Kind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, PhysicsStep, Until, Child };
  Kind kind = Kind::None;
  double duration = 0;  // seconds, for the timed kinds
  double startedAt = 0;  // clock reading when the wait began
  uint64_t startFrame = 0;
  std::function<bool()> predicate;
  uint64_t child = 0;  // routine id waited for
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Names a running routine; 0 is none. Stopping a finished routine does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
// Fills in the clock readings of a wait; defined by the engine.
void beginWait(RoutineWait& w);

// The awaiter is trivially destructible on purpose: GCC 12 can destroy the temporaries of a
// co_await expression twice, which is harmless only for such types. The condition of until()
// lives on the heap until the wait begins and is then owned by the routine.
struct WaitAwaiter {
  RoutineWait::Kind kind = RoutineWait::Kind::None;
  double duration = 0;
  uint64_t child = 0;
  std::function<bool()>* predicate = nullptr;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    RoutineWait& w = h.promise().wait;
    w = RoutineWait{};
    w.kind = kind;
    w.duration = duration;
    w.child = child;
    if (predicate) {
      w.predicate = std::move(*predicate);
      delete predicate;
      predicate = nullptr;
    }
    beginWait(w);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Game-time seconds: ends on the first frame where the scaled clock has advanced by t.
inline detail::WaitAwaiter seconds(double t) { return {RoutineWait::Kind::GameSeconds, t}; }
inline detail::WaitAwaiter realSeconds(double t) { return {RoutineWait::Kind::RealSeconds, t}; }
inline detail::WaitAwaiter nextFrame() { return {RoutineWait::Kind::NextFrame}; }
inline detail::WaitAwaiter endOfFrame() { return {RoutineWait::Kind::EndOfFrame}; }
inline detail::WaitAwaiter physicsStep() { return {RoutineWait::Kind::PhysicsStep}; }
// Checked once a frame from the next frame on. Keep what the condition captures trivially
// destructible (pointers, numbers, Refs): the lambda is itself a temporary of the co_await
// expression, which GCC 12 may destroy twice.
inline detail::WaitAwaiter until(std::function<bool()> pred) {
  detail::WaitAwaiter a{RoutineWait::Kind::Until};
  a.predicate = new std::function<bool()>(std::move(pred));
  return a;
}
// Waits for another running routine to finish (or to be stopped).
inline detail::WaitAwaiter finished(RoutineHandle h) {
  detail::WaitAwaiter a{RoutineWait::Kind::Child};
  a.child = h.id;
  return a;
}

}  // namespace platform
