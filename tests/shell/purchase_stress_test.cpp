// Several host threads post purchase results while the main loop steps. Under
// ThreadSanitizer (the tsan preset) this is the race check of the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "game_test_support.h"
#include "purchase_scene.h"
#include "shell/tavik_jni_helper.h"

namespace {

using PurchaseStressTest = gametest::GameTest;

// Every result arrives exactly once, on the main loop, and each thread's in
// the order it posted them, however the posts and the frames interleave.
TEST_F(PurchaseStressTest, ManyThreadsPostWhileTheMainLoopSteps) {
  auto* scene = gametest::PurchaseScene::create();
  eng::Director::getInstance()->runWithScene(scene);
  frames(1);

  constexpr int kThreads = 6;
  constexpr int kEach = 300;
  std::atomic<int> posting{kThreads};
  std::atomic<bool> go{false};
  std::vector<std::thread> hosts;
  for (int t = 0; t < kThreads; ++t) {
    hosts.emplace_back([t, &posting, &go] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        TAVIKJniHelper::onSMSResultCallback(t, i);
        if (i % 8 == 0) std::this_thread::yield();
      }
      --posting;
    });
  }
  go = true;
  int steps = 0;
  while (posting > 0) {
    frames(1);
    ++steps;
  }
  for (std::thread& h : hosts) h.join();
  frames(1);

  ASSERT_EQ(scene->results.size(), static_cast<size_t>(kThreads * kEach)) << steps << " frames";
  std::vector<int> next(kThreads, 0);
  for (const auto& [t, i] : scene->results) {
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
  for (const std::thread::id& id : scene->threads) ASSERT_EQ(id, std::this_thread::get_id());
  frames(3);
  EXPECT_EQ(scene->results.size(), static_cast<size_t>(kThreads * kEach)) << "delivered twice";
}

}  // namespace
