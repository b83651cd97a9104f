/*
 * Drives the game type scene frame by frame and checks its three buttons: two that slide in and
 * choose a type, and one that goes back. Each test builds the scene through run(), then taps or
 * presses a key. A StandIns object alive at that moment records which scene gets built next, so
 * the tests can check where a button leads without the real scenes.
 */
#include "menus/choose_game_type.h"

#include <gtest/gtest.h>

#include "../shell/game_test_support.h"
#include "../shell/stand_in_scenes.h"
#include "shell/button_sprite.h"
#include "shell/settings_keys.h"

namespace {

using gametest::Built;
using Json = nlohmann::ordered_json;

class ChooseGameTypeTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    picture("nen_chonkieu.jpg", 480, 800);
    picture("kieuthuong.png", 360, 140);
    picture("kieutudo.png", 360, 140);
    picture("back.png", 120, 70);
  }

  // The frame run here counts towards the slide, so a later frames(59) brings the scene to 60
  // frames.
  ChooseGameType* run() {
    auto* scene = ChooseGameType::scene();
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }

  static eng::Node* node(eng::Scene* scene, const char* name) {
    eng::Node* n = scene->getChildByName(name);
    EXPECT_NE(n, nullptr) << name;
    return n;
  }
};

TEST_F(ChooseGameTypeTest, ButtonsSlideInPastTheirPlaceAndSettle) {
  gametest::StandIns scenes;
  auto* scene = run();
  EXPECT_EQ(hostCalls(), Json::parse(R"([{"call": "hideAdmob", "args": []}])"));
  // w is used for both coordinates of the back button.
  EXPECT_EQ(node(scene, "backButton")->getPosition(), eng::Vec2(410, 70));
  // After 1 s both have overshot by 50; after 1.4 s they are in place.
  frames(59);
  // The free button comes from the left and the story button from the right, so overshooting x =
  // 240 by 50 puts them at 290 and 190.
  EXPECT_NEAR(node(scene, "freeButton")->getPositionX(), 290, 0.01);
  EXPECT_NEAR(node(scene, "storyButton")->getPositionX(), 190, 0.01);
  frames(24);
  // 1 + 59 + 24 = 84 frames, which is 1.4 s at 60 frames a second.
  EXPECT_EQ(node(scene, "freeButton")->getPosition(), eng::Vec2(240, 300));
  EXPECT_EQ(node(scene, "storyButton")->getPosition(), eng::Vec2(240, 580));
  EXPECT_EQ(node(scene, "freeButton")->getNumberOfRunningActions(), 0u);
}

// The type is stored only after the next scene has been built.
TEST_F(ChooseGameTypeTest, EachTypeLeadsOnThenStoresItself) {
  // The setting starts as the opposite type, so a tap that stored nothing would show up in after.
  struct Case {
    const char* button;
    std::string before;
    Built next;
    std::string after;
  };
  const Case cases[] = {
      {"storyButton", Settings::kPlayFree, {"ChooseMapScene", 1}, Settings::kStoryLine},
      {"freeButton", Settings::kStoryLine, {"ChooseCharacterScene", 1}, Settings::kPlayFree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    eng::Director::getInstance()->reset();
    Settings::gameType.set(c.before);
    std::string seenAtBuild;
    // Runs while the next scene is being built and notes the type stored then; it must still be
    // the old one.
    gametest::StandIns scenes([&](const std::string&) { seenAtBuild = Settings::gameType.get(); });
    auto* scene = run();
    // Past the 84 frames of the slide, so the button rests where it is tapped.
    frames(90);
    tap(node(scene, c.button)->getPosition());
    EXPECT_EQ(scenes.built(), std::vector<Built>{c.next});
    EXPECT_EQ(seenAtBuild, c.before);
    EXPECT_EQ(Settings::gameType.get(), c.after);
    frames(31);
    ASSERT_NE(gametest::StandIns::running(), nullptr);
    EXPECT_EQ(gametest::StandIns::running()->name(), c.next.name);
  }
}

TEST_F(ChooseGameTypeTest, ButtonsWorkWhileTheySlide) {
  gametest::StandIns scenes;
  auto* scene = run();
  frames(40);
  eng::Vec2 p = node(scene, "freeButton")->getPosition();
  // Makes sure the button is still short of its place, or the tap would prove nothing about
  // sliding.
  ASSERT_LT(p.x, 240);
  tap(p);
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseCharacterScene", 1}}));
}

TEST_F(ChooseGameTypeTest, BackButtonPulsesAndBackKeyBothGoHome) {
  {
    // The inner block ends this StandIns before the second one is made, so the key's result is
    // counted from nothing.
    gametest::StandIns scenes;
    auto* scene = run();
    eng::Node* back = node(scene, "backButton");
    tap(back->getPosition());
    EXPECT_EQ(scenes.built(), std::vector<Built>({{"HomeScene", 1}}));
    // The button's own pulse plus the back pulse, both to 1.1.
    EXPECT_GT(back->getScale(), 1.0f);
    EXPECT_EQ(back->getNumberOfRunningActions(), 3u);
  }
  eng::Director::getInstance()->reset();
  gametest::StandIns scenes;
  run();
  // Another key comes first, to show that the scene doesn't leave on just any press.
  key(eng::KeyCode::KEY_OTHER);
  EXPECT_TRUE(scenes.built().empty());
  key(eng::KeyCode::KEY_BACK);
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"HomeScene", 1}}));
}

}  // namespace
