// The hurt flash and the banners' blinking, in full and softened.
#include "shell/flashing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"
#include "game_test_support.h"
#include "shell/settings_keys.h"

namespace {

// Plays a flashing action on a throwaway node and tallies, frame by frame, its opacity range and
// the frames it spends hidden, so that the full effect can be compared with the softened one.
// SetUp needs a scene running first, because the node is added to it.
class FlashingTest : public gametest::GameTest {
 protected:
  struct Seen {
    // Each extreme starts at the opposite end of the opacity range, so the first sample replaces
    // it.
    int peak = 0, low = 255, hiddenFrames = 0, frames = 0;
  };
  // Runs the action on a fresh node in the running scene until it ends.
  Seen watch(eng::FiniteTimeAction* action, int startOpacity) {
    eng::Node* n = eng::Node::create();
    n->setOpacity(static_cast<uint8_t>(startOpacity));
    scene_->addChild(n);
    n->runAction(action);
    Seen seen;
    // The cap ends the loop for an action that never finishes; such a run reports 600 frames.
    while (n->getNumberOfRunningActions() > 0 && seen.frames < 600) {
      frames(1);
      ++seen.frames;
      seen.peak = std::max(seen.peak, static_cast<int>(n->getOpacity()));
      seen.low = std::min(seen.low, static_cast<int>(n->getOpacity()));
      if (!n->isVisible()) ++seen.hiddenFrames;
    }
    return seen;
  }
  void SetUp() override {
    GameTest::SetUp();
    scene_ = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene_);
  }
  eng::Scene* scene_ = nullptr;
};

TEST_F(FlashingTest, ReducedFlashingSoftensTheHurtFlashAndStopsTheBlinking) {
  Seen full = watch(Flashing::hurt(), 0);
  EXPECT_EQ(full.peak, 255);
  EXPECT_GT(full.hiddenFrames, 0) << "it blinks";
  Seen banner = watch(Flashing::banner(1, 4), 255);
  EXPECT_GT(banner.hiddenFrames, 0);
  EXPECT_EQ(banner.frames, 60);

  // Stays on for the rest of the test, so both full runs come first.
  Settings::reducedFlashing.set(true);
  Seen soft = watch(Flashing::hurt(), 0);
  EXPECT_LE(soft.peak, 80);
  EXPECT_EQ(soft.hiddenFrames, 0);
  Seen calm = watch(Flashing::banner(1, 4), 255);
  EXPECT_EQ(calm.hiddenFrames, 0) << "the banner stays in view";
  EXPECT_GE(calm.low, 150);
  EXPECT_EQ(calm.frames, 60) << "over the same time";
}

}  // namespace
