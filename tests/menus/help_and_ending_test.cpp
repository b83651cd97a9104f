#include <gtest/gtest.h>

#include "../shell/game_test_support.h"
#include "../shell/stand_in_scenes.h"
#include "menus/game_end.h"
#include "menus/help_scene.h"

namespace {

using gametest::Built;

class HelpAndEndingTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    picture("helfScene.jpg", 480, 800);
    picture("ketthucgame.jpg", 480, 800);
    picture("back.png", 120, 70);
  }

  void run(eng::Scene* scene) {
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
  }
};

TEST_F(HelpAndEndingTest, OnePictureAndABackButtonInTheCorner) {
  struct Case {
    // A function rather than a finished scene, so that each scene is made after the reset in the
    // loop.
    eng::Scene* (*make)();
    const char* background;
  };
  const Case cases[] = {
      {[]() -> eng::Scene* { return HelpScene::scene(); }, "helfScene.jpg"},
      {[]() -> eng::Scene* { return GameEnd::scene(); }, "ketthucgame.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    eng::Director::getInstance()->reset();
    eng::Scene* scene = c.make();
    run(scene);
    eng::Node* background = scene->getChildByName("background");
    EXPECT_EQ(background->pictureName(), c.background);
    EXPECT_EQ(background->getPosition(), eng::Vec2(240, 400));
    EXPECT_EQ(background->getLocalZOrder(), -1);
    eng::Node* back = scene->getChildByName("backButton");
    // This follows from the 120 x 70 picture: 480 - 60 - 10 = 410 across and 35 + 10 = 45 up.
    EXPECT_EQ(back->getPosition(), eng::Vec2(410, 45));
    EXPECT_EQ(back->getLocalZOrder(), 1);
  }
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_EQ(countAudio("playMusic"), 0);
}

TEST_F(HelpAndEndingTest, HelpGoesHomeByButtonOrKey) {
  {
    gametest::StandIns scenes;
    auto* scene = HelpScene::scene();
    run(scene);
    eng::Node* back = scene->getChildByName("backButton");
    tap(back->getPosition());
    EXPECT_EQ(scenes.built(), std::vector<Built>({{"HomeScene", 1}}));
    EXPECT_EQ(back->getNumberOfRunningActions(), 3u) << "press pulse, re-arm and back pulse";
  }
  eng::Director::getInstance()->reset();
  gametest::StandIns scenes;
  run(HelpScene::scene());
  key(eng::KeyCode::KEY_BACK);
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"HomeScene", 1}}));
}

TEST_F(HelpAndEndingTest, TheEndingIgnoresTheBackKeyAndItsButtonLeadsToTheGameType) {
  gametest::StandIns scenes;
  auto* scene = GameEnd::scene();
  run(scene);
  key(eng::KeyCode::KEY_BACK);
  // Far longer than the 31 frames the button's transition is given below, so a late scene change
  // would show.
  frames(60);
  EXPECT_TRUE(scenes.built().empty());
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);

  // Two presses within 0.2 s start one transition.
  eng::Node* back = scene->getChildByName("backButton");
  auto* d = eng::Director::getInstance();
  // All three touches are handled in one frame. The second landing clicks but finds the button
  // locked, hence two clicks and one scene.
  d->queueTouch(eng::TouchPhase::Began, 0, back->getPosition());
  d->queueTouch(eng::TouchPhase::Ended, 0, back->getPosition());
  d->queueTouch(eng::TouchPhase::Began, 1, back->getPosition());
  frames(1);
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseGameType", 1}}));
  EXPECT_EQ(clicks(), 2);
  // Only the button's press pulse and re-arm run here; on the help scene the same press gives
  // three actions.
  EXPECT_EQ(back->getNumberOfRunningActions(), 2u) << "no pulse of its own";
  frames(31);
  ASSERT_NE(gametest::StandIns::running(), nullptr);
  EXPECT_EQ(gametest::StandIns::running()->name(), "ChooseGameType");
}

}  // namespace
