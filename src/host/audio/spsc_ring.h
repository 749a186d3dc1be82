// A fixed-capacity ring between one producer thread and one consumer thread, without locks or
// allocation: the program thread pushes stamped register writes, the audio thread pops them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <new>

namespace fennick::host {

template <typename T, size_t Capacity>
class SpscRing {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

 public:
  static constexpr size_t kCapacity = Capacity;

  // Producer side. False (and nothing stored) when the ring is full.
  bool TryPush(const T& item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - headCache_ == Capacity) {
      headCache_ = head_.load(std::memory_order_acquire);
      if (tail - headCache_ == Capacity) return false;
    }
    slots_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest item, without taking it.
  const T* Peek() {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tailCache_) {
      tailCache_ = tail_.load(std::memory_order_acquire);
      if (head == tailCache_) return nullptr;
    }
    return &slots_[head & (Capacity - 1)];
  }
  // Consumer side: drops the item Peek returned.
  void Drop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  bool TryPop(T& item) {
    const T* front = Peek();
    if (!front) return false;
    item = *front;
    Drop();
    return true;
  }

  // Either side, approximate while the other side runs.
  size_t Size() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }

 private:
  static constexpr size_t kLine = 64;
  // The indices run freely; the slot is the index modulo the capacity.
  alignas(kLine) std::atomic<size_t> head_{0};
  size_t tailCache_ = 0;  // consumer's last view of tail_
  alignas(kLine) std::atomic<size_t> tail_{0};
  size_t headCache_ = 0;  // producer's last view of head_
  alignas(kLine) std::array<T, Capacity> slots_{};
};

}  // namespace fennick::host
