#include "shell/button_sprite.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/verbose.h"
#include "game_test_support.h"
#include "shell/tp_sprite.h"

namespace {

using gametest::GameTest;

class ButtonTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    picture("btn.bmp", 100, 50);
    scene_ = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene_);
    frames(1);
  }

  // A 100 x 50 button at `pos` under `parent` (the scene by default) counting
  // its callbacks.
  ButtonSprite* button(eng::Vec2 pos, int* fired, eng::Node* parent = nullptr) {
    auto* b = ButtonSprite::create("btn.bmp");
    b->setPosition(pos);
    b->executeTouchFunction([fired] { ++*fired; });
    (parent ? parent : scene_)->addChild(b);
    return b;
  }

  void down(eng::Vec2 p, int id = 0) {
    eng::Director::getInstance()->queueTouch(eng::TouchPhase::Began, id, p);
  }
  void up(eng::Vec2 p, int id = 0) {
    eng::Director::getInstance()->queueTouch(eng::TouchPhase::Ended, id, p);
  }

  eng::Scene* scene_ = nullptr;
};

TEST_F(ButtonTest, HitRectangleIncludesEdgesAndShrinksWithScale) {
  struct Case {
    float scale, anchorX, anchorY, x, y;
    bool hit;
  };
  // Button at (240, 400), picture 100 x 50.
  const Case cases[] = {
      {1, 0.5f, 0.5f, 240, 400, true},
      {1, 0.5f, 0.5f, 190, 375, true},  // lower left corner
      {1, 0.5f, 0.5f, 290, 425, true},  // upper right corner
      {1, 0.5f, 0.5f, 189.5f, 400, false},
      {1, 0.5f, 0.5f, 240, 425.5f, false},
      // At 0.6 the rectangle is 60 x 30 around the anchor while the point is
      // divided by 0.6: sensitive only within 18 x 9 of the centre, not the
      // 30 x 15 drawn.
      {0.6f, 0.5f, 0.5f, 258, 409, true},
      {0.6f, 0.5f, 0.5f, 222.5f, 391.5f, true},
      {0.6f, 0.5f, 0.5f, 259, 400, false},
      {0.6f, 0.5f, 0.5f, 268, 400, false},  // inside the drawn picture
      {0.6f, 0.5f, 0.5f, 240, 410, false},
      // Anchor at the lower left: the picture extends up and right of it.
      {1, 0, 0, 240, 400, true},
      {1, 0, 0, 340, 450, true},
      {1, 0, 0, 239, 400, false},
      {1, 0, 0, 341, 420, false},
      // Enlarged the other way round: at scale 2 the area is twice the drawn
      // picture each way.
      {2, 0.5f, 0.5f, 440, 500, true},
      {2, 0.5f, 0.5f, 441, 400, false},
      {2, 0.5f, 0.5f, 240, 501, false},
  };
  for (const auto& c : cases) {
    int fired = 0;
    auto* b = button({240, 400}, &fired);
    b->setScale(c.scale);
    b->setAnchorPoint({c.anchorX, c.anchorY});
    int clicksBefore = clicks();
    tap({c.x, c.y});
    EXPECT_EQ(fired, c.hit ? 1 : 0)
        << "scale " << c.scale << " anchor " << c.anchorX << " at " << c.x << "," << c.y;
    EXPECT_EQ(clicks() - clicksBefore, c.hit ? 1 : 0);
    b->removeFromParent();
    frames(1);
  }
}

TEST_F(ButtonTest, HiddenButtonParentOrGrandparentBlocksButNotAGreatGrandparent) {
  struct Case {
    int hiddenLevel;  // 0 none, 1 the button, 2 parent, 3 grandparent, 4 great-grandparent
    bool fires;
  };
  const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    // scene > n4 > n3 > n2 > button
    auto* n4 = eng::Node::create();
    auto* n3 = eng::Node::create();
    auto* n2 = eng::Node::create();
    scene_->addChild(n4);
    n4->addChild(n3);
    n3->addChild(n2);
    int fired = 0;
    auto* b = button({240, 400}, &fired, n2);
    eng::Node* levels[] = {nullptr, b, n2, n3, n4};
    if (c.hiddenLevel) levels[c.hiddenLevel]->setVisible(false);
    int clicksBefore = clicks();
    tap({240, 400});
    EXPECT_EQ(fired, c.fires ? 1 : 0) << "hidden level " << c.hiddenLevel;
    // A blocked button does not even click.
    EXPECT_EQ(clicks() - clicksBefore, c.fires ? 1 : 0) << "hidden level " << c.hiddenLevel;
    n4->removeFromParent();
    frames(1);
  }
}

TEST_F(ButtonTest, ClickSoundIsPlainEffect) {
  int fired = 0;
  button({240, 400}, &fired);
  tap({240, 400});
  ASSERT_EQ(clicks(), 1);
  nlohmann::ordered_json expected = {{"op", "playEffect"}, {"file", "button.mp3"},
                                     {"loop", false},      {"pitch", 1},
                                     {"pan", 0},           {"gain", 1}};
  EXPECT_EQ(audioCalls().back(), expected);
}

TEST_F(ButtonTest, SecondPressWithinTheLockClicksButDoesNotFire) {
  int fired = 0;
  auto* b = button({240, 400}, &fired);
  down({240, 400});
  frames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(b->isPressReady());
  up({240, 400});
  frames(1);
  // Pressed again 0.1 s after the first.
  frames(3);
  down({240, 400});
  frames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(clicks(), 2);
  up({240, 400});
  frames(1);
  // 0.2 s = 12 frames after the first press it is ready again.
  frames(12 - 7);
  EXPECT_TRUE(b->isPressReady());
  tap({240, 400});
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(clicks(), 3);
}

// Under --verbose a press that fires is told by the button's name: what a test
// in the real window waits on. One locked out or missed is not.
TEST_F(ButtonTest, VerboseTellsThePressesThatFire) {
  int fired = 0;
  auto* named = button({240, 400}, &fired);
  named->setName("playButton");
  button({240, 100}, &fired);
  eng::setVerbose(true);
  testing::internal::CaptureStderr();
  tap({240, 400});
  tap({240, 400});  // within the lock
  tap({240, 250});  // beside both
  frames(12);
  tap({240, 100});
  const std::string log = testing::internal::GetCapturedStderr();
  eng::setVerbose(false);
  std::istringstream lines(log);
  std::string presses;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("pressed: ", 0) == 0) presses += line + "\n";  // not the director's touches
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(presses, "pressed: playButton\npressed: a button with no name\n");
  // A touch is told after the press it made: a script that has seen the finger
  // lift knows whether it pressed anything.
  EXPECT_EQ(log.rfind("pressed: playButton\ntouch down at 240,400\ntouch up at 240,400\n", 0), 0u)
      << log;
}

TEST_F(ButtonTest, LockLastsExactlyTwelveFramesAndPulsesAroundTheScale) {
  int fired = 0;
  auto* b = button({240, 400}, &fired);
  b->setScale(0.6f);
  down({255, 405});  // inside the 0.6 rectangle
  frames(1);
  ASSERT_EQ(fired, 1);
  frames(5);  // 0.1 s after the press
  EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
  frames(5);
  EXPECT_FALSE(b->isPressReady());
  frames(1);  // 0.2 s
  EXPECT_TRUE(b->isPressReady());
  EXPECT_FLOAT_EQ(b->getScale(), 0.6f);
  EXPECT_FLOAT_EQ(b->getScaleY(), 0.6f);
}

TEST_F(ButtonTest, PausedButtonStaysLockedUntilResumed) {
  int fired = 0;
  auto* b = button({240, 400}, &fired);
  tap({240, 400});
  ASSERT_EQ(fired, 1);
  b->pause();
  frames(60);
  EXPECT_FALSE(b->isPressReady());
  b->resume();
  frames(12);
  EXPECT_TRUE(b->isPressReady());
}

TEST_F(ButtonTest, OverlappingButtonsBothFire) {
  int first = 0, second = 0;
  button({240, 400}, &first);
  button({260, 410}, &second);
  tap({250, 405});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(clicks(), 2);
}

TEST_F(ButtonTest, OnlyTheFirstTouchOfAnEventIsTested) {
  int fired = 0;
  button({240, 400}, &fired);
  // Two fingers land together: the first misses, the second would hit.
  down({20, 20}, 0);
  down({240, 400}, 1);
  frames(1);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(clicks(), 0);
  // A third finger landing later is the first of its own event.
  down({240, 400}, 2);
  frames(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, LiftingOrMovingAfterTheTouchChangesNothing) {
  int fired = 0;
  button({240, 400}, &fired);
  down({20, 20});
  frames(1);
  eng::Director::getInstance()->queueTouch(eng::TouchPhase::Moved, 0, {240, 400});
  frames(1);
  up({240, 400});
  frames(1);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(clicks(), 0);
}

TEST_F(ButtonTest, EachRegistrationAddsAListenerSharingTheLastCallback) {
  int firstCallback = 0, secondCallback = 0;
  auto* b = ButtonSprite::create("btn.bmp");
  b->setPosition(240, 400);
  b->executeTouchFunction([&] { ++firstCallback; });
  b->executeTouchFunction([&] { ++secondCallback; });
  scene_->addChild(b);
  tap({240, 400});
  // Two listeners: both click, the second finds the button locked.
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(firstCallback, 0);
  EXPECT_EQ(secondCallback, 1);
}

TEST_F(ButtonTest, CallbackRunsInsideTheHandlerAfterPulseAndReArmStarted) {
  auto* b = ButtonSprite::create("btn.bmp");
  b->setPosition(240, 400);
  bool ready = true;
  size_t actions = 0;
  int clicksSeen = -1;
  b->executeTouchFunction([&] {
    ready = b->isPressReady();
    actions = b->getNumberOfRunningActions();
    clicksSeen = clicks();
  });
  scene_->addChild(b);
  down({240, 400});
  frames(1);
  EXPECT_FALSE(ready);
  EXPECT_EQ(actions, 2u);
  EXPECT_EQ(clicksSeen, 1);
}

TEST_F(ButtonTest, CallbackMayRemoveTheButtonOrReplaceItsCallback) {
  auto* b = ButtonSprite::create("btn.bmp");
  b->setPosition(240, 400);
  int replaced = 0;
  b->executeTouchFunction([&] {
    b->executeTouchFunction([&] { ++replaced; });
    b->removeFromParent();
  });
  scene_->addChild(b);
  tap({240, 400});
  frames(30);
  ASSERT_EQ(scene_->getChildrenCount(), 1u);
  EXPECT_STREQ(scene_->getChildren()[0]->className(), "FocusRing");
  EXPECT_EQ(replaced, 0);
}

TEST_F(ButtonTest, EmptyButtonIsHitOnlyAtItsAnchor) {
  int fired = 0;
  auto* b = ButtonSprite::create("missing.png");
  b->setPosition(100, 100);
  b->executeTouchFunction([&] { ++fired; });
  scene_->addChild(b);
  EXPECT_EQ(b->getContentSize(), eng::Size(0, 0));
  tap({101, 100});
  EXPECT_EQ(fired, 0);
  tap({100, 100});
  EXPECT_EQ(fired, 1);
}

using SpriteTest = GameTest;

TEST_F(SpriteTest, TypedSpriteTakesTheNewSizeButtonKeepsItsOwn) {
  picture("a.bmp", 40, 20);
  picture("b.bmp", 10, 30);

  auto* sprite = TPSprite::create("a.bmp");
  sprite->setTexture("b.bmp");
  EXPECT_EQ(sprite->getContentSize(), eng::Size(10, 30));
  EXPECT_EQ(sprite->pictureName(), "b.bmp");

  auto* button = ButtonSprite::create("a.bmp");
  button->setTexture("b.bmp");
  EXPECT_EQ(button->getContentSize(), eng::Size(40, 20));
  EXPECT_EQ(button->pictureName(), "b.bmp");

  // A button reached as a typed sprite (as lists of sprites hold it) still
  // keeps its size, with either form of the name.
  TPSprite* asSprite = button;
  asSprite->setTexture("a.bmp");
  EXPECT_EQ(button->getContentSize(), eng::Size(40, 20));
  asSprite->setTexture(std::string("b.bmp"));
  EXPECT_EQ(button->getContentSize(), eng::Size(40, 20));
  EXPECT_EQ(button->pictureName(), "b.bmp");
  sprite->setTexture(std::string("a.bmp"));
  EXPECT_EQ(sprite->getContentSize(), eng::Size(40, 20));
}

TEST_F(SpriteTest, StartsUntypedAndReportsItsData) {
  auto* sprite = TPSprite::create("missing.png");
  EXPECT_EQ(sprite->getType(), 0);
  sprite->setType(-7);
  nlohmann::ordered_json extra;
  sprite->inspectExtra(extra);
  EXPECT_EQ(extra["type"], -7);
  EXPECT_STREQ(sprite->className(), "TPSprite");
  EXPECT_FALSE(sprite->isPushButton());

  auto* button = ButtonSprite::create("missing.png");
  EXPECT_TRUE(button->isPressReady());
  EXPECT_TRUE(button->isPushButton());
  button->inspectExtra(extra);
  EXPECT_EQ(extra["pressReady"], true);
  EXPECT_EQ(extra["type"], 0);
}

}  // namespace
