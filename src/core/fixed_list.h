#pragma once
// A list of at most N values in a fixed array inside its owner: push reports a
// full list instead of allocating or writing past the end, so a loader keeps
// its limit and gives its own "Too many ..." message when push fails.

#include <cstdint>

template <typename T, int32_t N>
class FixedList {
  static_assert(N > 0, "a FixedList holds at least one value");

 public:
  static constexpr int32_t CAPACITY = N;

  // The stored copy of value, or null when the list is full (nothing changes).
  T* push(const T& value = T{}) {
    if (count_ == N) return nullptr;
    items_[count_] = value;
    return &items_[count_++];
  }
  // Drops the last value; an empty list stays empty.
  void pop() {
    if (count_ > 0) --count_;
  }
  void clear() { count_ = 0; }

  int32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == N; }
  // Whether i names a stored value; callers holding an outside index check it.
  bool contains(int32_t i) const { return i >= 0 && i < count_; }

  T& operator[](int32_t i) { return items_[i]; }
  const T& operator[](int32_t i) const { return items_[i]; }
  T& back() { return items_[count_ - 1]; }
  const T& back() const { return items_[count_ - 1]; }

  T* begin() { return items_; }
  T* end() { return items_ + count_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + count_; }

 private:
  T items_[N]{};
  int32_t count_ = 0;
};
