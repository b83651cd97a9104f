/*
 * Builds the opening scene and checks what it leaves behind: the stored settings, the recorded
 * audio calls and the named children. Building alone writes the settings and preloads the sounds,
 * so those tests never run the scene. Only the bar test hands it to the director and steps it
 * until the home scene has taken over.
 */
#include "menus/game_begin.h"

#include <gtest/gtest.h>

#include "../shell/game_test_support.h"
#include "engine/progress_timer.h"
#include "shell/settings_keys.h"

namespace {

using Json = nlohmann::ordered_json;
using GameBeginTest = gametest::GameTest;

TEST_F(GameBeginTest, FreshInstallGetsTheFirstRunValues) {
  GameBegin::scene();
  EXPECT_EQ(Settings::userCoint.get(), 500);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 2);
  EXPECT_EQ(Settings::numberOfItemRight.get(), 2);
  EXPECT_FALSE(Settings::firstTime.get());
  EXPECT_TRUE(Settings::soundPermiss.get());
}

TEST_F(GameBeginTest, LaterStartKeepsCountsAndTurnsSoundOn) {
  // These must be set before the scene is built. The right count is left alone, so its 0 below
  // shows that the first-run 2 was not written.
  Settings::firstTime.set(false);
  Settings::userCoint.set(12);
  Settings::numberOfItemLeft.set(0);
  Settings::soundPermiss.set(false);
  GameBegin::scene();
  EXPECT_EQ(Settings::userCoint.get(), 12);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 0);
  EXPECT_EQ(Settings::numberOfItemRight.get(), 0);
  EXPECT_TRUE(Settings::soundPermiss.get());
}

TEST_F(GameBeginTest, PreloadsInOrderAndPlaysNothing) {
  GameBegin::scene();
  Json expected = Json::array();
  expected.push_back({{"op", "musicVolume"}, {"value", 1}});
  // Both helpers append to the expected list, so the order of the calls below is the order
  // demanded.
  auto music = [&](const char* f) { expected.push_back({{"op", "preloadMusic"}, {"file", f}}); };
  auto effect = [&](const char* f) { expected.push_back({{"op", "preloadEffect"}, {"file", f}}); };
  music("bg0.mp3");
  effect("bombEffecting.mp3");
  effect("laserEffecting.mp3");
  music("bg3.mp3");
  music("bg1.mp3");
  music("bg2.mp3");
  for (const char* f :
       {"button.mp3", "monsterDie.mp3", "overGame.mp3", "rocket.mp3", "takeBlood.mp3",
        "takeDefense.mp3", "takeManget.mp3", "takePower.mp3", "winGame.mp3", "warning.mp3"}) {
    effect(f);
  }
  // The whole list is compared, so an extra playMusic fails as surely as a swapped preload.
  EXPECT_EQ(audioCalls(), expected);
}

TEST_F(GameBeginTest, BarIsFullExactlyWhenTheFadeBegins) {
  auto* director = eng::Director::getInstance();
  // The reference keeps the scene, and with it the bar, readable after the transition has taken
  // its place.
  eng::RefPtr<GameBegin> scene(GameBegin::scene());
  director->runWithScene(scene.get());
  auto* bar = dynamic_cast<eng::ProgressTimer*>(scene->getChildByName("progressBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getPercentage(), 0.0f);

  int frame = 0;
  float before = -1;
  // The cap of 400 ends the loop if no fade ever starts; the assertion after it then fails.
  while (frame < 400 && !director->getRunningScene()->isTransition()) {
    before = bar->getPercentage();
    director->step();
    ++frame;
  }
  ASSERT_TRUE(director->getRunningScene()->isTransition());
  EXPECT_EQ(frame, 240);
  // Below 100 ahead of the last step and exactly 100 after it: the step that fills the bar also
  // starts the fade.
  EXPECT_LT(before, 100.0f);
  EXPECT_EQ(bar->getPercentage(), 100.0f);
  // Into the home scene after the half-second fade.
  for (int i = 0; i < 40; ++i) director->step();
  EXPECT_STREQ(director->getRunningScene()->className(), "HomeScene");
}

TEST_F(GameBeginTest, LayoutFromThePictures) {
  auto* scene = GameBegin::scene();
  struct Case {
    const char* name;
    float x, y;
    int z;
  };
  // The bar at 1 lies under its frame at 2, and both lie over the background.
  const Case cases[] = {
      {"background", 240, 400, -1}, {"progressFrame", 240, 200, 2}, {"progressBar", 240, 170, 1}};
  for (const auto& c : cases) {
    eng::Node* n = scene->getChildByName(c.name);
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->getPosition(), eng::Vec2(c.x, c.y)) << c.name;
    EXPECT_EQ(n->getLocalZOrder(), c.z) << c.name;
  }
  auto* bar = dynamic_cast<eng::ProgressTimer*>(scene->getChildByName("progressBar"));
  EXPECT_EQ(bar->getMidpoint(), eng::Vec2(0, 0.5f));
  EXPECT_EQ(bar->getBarChangeRate(), eng::Vec2(1, 0));
  EXPECT_EQ(bar->getSprite()->pictureName(), "progressroot1.png");
}

}  // namespace
