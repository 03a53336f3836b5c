#pragma once
// The order-keeping list behind a scene's roots and a transform's children. Scene order is
// what the frame and every find walk, so removal must keep it; objects mostly go from one end
// (a scene unloads last first, a parent's children go last first, a list cleared in order goes
// first first), so removal looks from both ends and shifts the shorter side. Taking from either
// end costs the same whatever the length; from the middle, up to half of it.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace platform {

template <class T>
class OrderedList {
 public:
  using Items = std::vector<T>;
  using const_iterator = typename Items::const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  const_iterator end() const { return items_.end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  std::size_t size() const { return items_.size() - head_; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return items_[head_ + i]; }
  const T& front() const { return items_[head_]; }
  const T& back() const { return items_.back(); }

  void push_back(T v) { items_.push_back(std::move(v)); }
  // Puts `v` at position `index` (at most size()).
  void insert(std::size_t index, T v) { items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(head_ + index), std::move(v)); }

  // The position of `v`, looking from both ends; npos when it is not in the list.
  std::size_t indexOf(const T& v) const {
    std::size_t n = size();
    for (std::size_t k = 0; k < (n + 1) / 2; ++k) {
      if ((*this)[k] == v) return k;
      if ((*this)[n - 1 - k] == v) return n - 1 - k;
    }
    return npos;
  }

  // Removes `v`, keeping the order of the rest; false when it was not there.
  bool erase(const T& v) {
    std::size_t i = indexOf(v);
    if (i == npos) return false;
    if (i < size() / 2) {
      auto first = items_.begin() + static_cast<std::ptrdiff_t>(head_);
      std::move_backward(first, first + static_cast<std::ptrdiff_t>(i), first + static_cast<std::ptrdiff_t>(i) + 1);
      items_[head_++] = T{};
      // The freed front is given back once it outweighs the list, so each removal pays a constant share.
      if (head_ > 16 && head_ * 2 > items_.size()) compact();
    } else {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(head_ + i));
    }
    if (empty()) clear();
    return true;
  }

  void clear() {
    items_.clear();
    head_ = 0;
  }

 private:
  void compact() {
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }

  Items items_;
  std::size_t head_ = 0;  // items_ before this are removed ones not yet given back
};

}  // namespace platform
