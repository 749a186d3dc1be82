// The lock-free ring between the program thread and the audio thread.
#include <gtest/gtest.h>

#include <thread>

#include "host/audio/spsc_ring.h"

namespace fennick::host {
namespace {

// Checks first-in-first-out order, the full and empty edges, and the hand-over between two
// threads. Each test pushes rising integers and expects the same run back, so a lost, doubled or
// overwritten item shows up as a wrong value. The first two tests run on one thread, the third has
// one pusher and one popper.
TEST(AudioRing, KeepsOrderAcrossManyWraps) {
  SpscRing<int, 8> ring;
  int pushed = 0, popped = 0;
  // Uneven batches, so that the indices meet the end of the storage at every offset.
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 1 + round % 8; ++i) {
      if (!ring.TryPush(pushed)) {
        ASSERT_EQ(ring.Size(), 8u);
        break;
      }
      ++pushed;
    }
    // Over eight rounds both sides try 36 items, but the pops come in batches of 1, 4, 7, 2, 5, 8,
    // 3, 6, so the fill level keeps changing.
    for (int i = 0; i < 1 + (round * 3) % 8; ++i) {
      int v;
      if (!ring.TryPop(v)) break;
      ASSERT_EQ(v, popped++);
    }
  }
  int v;
  while (ring.TryPop(v)) ASSERT_EQ(v, popped++);
  EXPECT_EQ(popped, pushed);
}

TEST(AudioRing, FullRefusesWithoutOverwritingAndTakesAgainAfterAPop) {
  SpscRing<int, 4> ring;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ring.TryPush(i));
  EXPECT_FALSE(ring.TryPush(99));
  EXPECT_EQ(ring.Size(), 4u);
  int v;
  ASSERT_TRUE(ring.TryPop(v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ring.TryPush(4));
  EXPECT_FALSE(ring.TryPush(5));
  for (int expected = 1; expected <= 4; ++expected) {
    ASSERT_TRUE(ring.TryPop(v));
    EXPECT_EQ(v, expected);
  }
  EXPECT_FALSE(ring.TryPop(v));
  EXPECT_EQ(ring.Peek(), nullptr);
}

TEST(AudioRing, TwoThreadsSeeEveryItemOnceInOrder) {
  SpscRing<uint64_t, 64> ring;
  constexpr uint64_t kItems = 200000;
  std::thread producer([&] {
    // A refused value is offered again: i moves on only after a successful push.
    for (uint64_t i = 0; i < kItems;) {
      if (ring.TryPush(i)) ++i;
      else std::this_thread::yield();
    }
  });
  uint64_t expected = 0;
  while (expected < kItems) {
    uint64_t v;
    if (ring.TryPop(v)) {
      ASSERT_EQ(v, expected);
      ++expected;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
}

}  // namespace
}  // namespace fennick::host
