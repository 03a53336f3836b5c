#pragma once
// Every engine object (scene objects and their components) lives in one slot table.
// A Ref names a slot and the serial of the object that filled it, so a Ref to a destroyed
// object (or to a slot reused since) reads as absent instead of dangling.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace platform {

class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }
  uint64_t serial() const { return serial_; }
  // A unique id for the object's whole life; never reused.
  uint64_t instanceId() const { return serial_; }

  // Looks a slot up; nullptr when the object there is gone or was replaced.
  static Object* lookup(uint32_t slot, uint64_t serial);
  static std::size_t liveCount();

 private:
  uint32_t slot_;
  uint64_t serial_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) {
      slot_ = static_cast<const Object*>(p)->slot();
      serial_ = static_cast<const Object*>(p)->serial();
    }
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (serial_ == 0) return nullptr;
    return static_cast<T*>(Object::lookup(slot_, serial_));
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &require(); }
  T& operator*() const { return require(); }
  T& require() const {
    T* p = get();
    if (!p) throw MissingReference(serial_ == 0 ? "reference is not set" : "referenced object has been destroyed");
    return *p;
  }
  // True when the Ref was never given an object (as opposed to one since destroyed).
  bool unset() const { return serial_ == 0; }
  void reset() { slot_ = 0, serial_ = 0; }

  friend bool operator==(const Ref& r, std::nullptr_t) { return r.get() == nullptr; }
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return static_cast<const Object*>(a.get()) == static_cast<const Object*>(b.get());
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  uint64_t serial() const { return serial_; }

 private:
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace platform
