// The keyboard and the gamepad in the battle: steady moves that keep the ship in
// view, and the keys that press the specials and pause.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle_fixture.h"
#include "shell/button_sprite.h"
#include "shell/settings_keys.h"

namespace {

using battletest::BattleTest;
using eng::KeyCode;
using eng::Vec2;

class KeyboardTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // The pause panel and the buy-item box at their own sizes.
    picture("nenden.png", 480, 800);
    picture("choitiep.png", 250, 80);
    picture("menu.png", 190, 76);
    picture("nen_buyItems.png", 400, 300);
    picture("btnmua.png", 160, 80);
    picture("dong.png", 56, 56);
  }
  void hold(KeyCode code, bool down) { eng::Director::getInstance()->queueKey(code, down); }
  void stick(float x, float y) {
    eng::Director::getInstance()->queueAxis(eng::PadAxis::LEFT_X, x);
    eng::Director::getInstance()->queueAxis(eng::PadAxis::LEFT_Y, y);
  }
};

TEST_F(KeyboardTest, ArrowsWasdDpadAndStickMoveAtOneSteadySpeed) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    Vec2 stick;
    Vec2 after10;  // from (240, 400)
  };
  const float d = 80 / std::sqrt(2.0f);
  const Case cases[] = {
      {"left arrow", {KeyCode::KEY_LEFT_ARROW}, {}, {160, 400}},
      {"D", {KeyCode::KEY_D}, {}, {320, 400}},
      {"W and the d-pad's right",
       {KeyCode::KEY_W, KeyCode::KEY_PAD_DPAD_RIGHT},
       {},
       {240 + d, 400 + d}},
      {"left and right cancel",
       {KeyCode::KEY_LEFT_ARROW, KeyCode::KEY_RIGHT_ARROW},
       {},
       {240, 400}},
      {"arrow and WASD the same way: no faster",
       {KeyCode::KEY_DOWN_ARROW, KeyCode::KEY_S},
       {},
       {240, 320}},
      {"stick half right: full speed", {}, {0.5f, 0}, {320, 400}},
      {"stick up", {}, {0, 1}, {240, 480}},
      {"stick resting off centre", {}, {0.2f, 0.1f}, {240, 400}},
  };
  for (const Case& c : cases) {
    GameScene* s = startQuiet(Vec2(240, 400));
    for (KeyCode k : c.keys) hold(k, true);
    stick(c.stick.x, c.stick.y);
    frames(10);
    EXPECT_NEAR(s->player->getPositionX(), c.after10.x, 1e-3) << c.what;
    EXPECT_NEAR(s->player->getPositionY(), c.after10.y, 1e-3) << c.what;
    for (KeyCode k : c.keys) hold(k, false);
    stick(0, 0);
    frames(1);
  }
}

TEST_F(KeyboardTest, TheShipStopsAtTheEdgesButIsNotPulledInFromBelow) {
  // 100 x 110: the centre stays 50 from the sides and 55 from the top.
  GameScene* s = startQuiet(Vec2(100, 700));
  hold(KeyCode::KEY_LEFT_ARROW, true);
  hold(KeyCode::KEY_UP_ARROW, true);
  frames(30);
  EXPECT_FLOAT_EQ(s->player->getPositionX(), 50);
  EXPECT_FLOAT_EQ(s->player->getPositionY(), 745);
  hold(KeyCode::KEY_LEFT_ARROW, false);
  hold(KeyCode::KEY_UP_ARROW, false);
  // Flying in from below the edge, a sideways key leaves the height alone.
  s->player->setPosition(240, 20);
  hold(KeyCode::KEY_RIGHT_ARROW, true);
  frames(1);
  EXPECT_FLOAT_EQ(s->player->getPositionX(), 248);
  EXPECT_FLOAT_EQ(s->player->getPositionY(), 20);
  hold(KeyCode::KEY_RIGHT_ARROW, false);
  hold(KeyCode::KEY_DOWN_ARROW, true);
  frames(1);
  EXPECT_FLOAT_EQ(s->player->getPositionY(), 20) << "no further down than it already is";
}

TEST_F(KeyboardTest, NothingMovesWhileAPanelIsOpen) {
  GameScene* s = startQuiet(Vec2(240, 400));
  s->dimOverlay->setVisible(true);
  hold(KeyCode::KEY_LEFT_ARROW, true);
  frames(5);
  EXPECT_FLOAT_EQ(s->player->getPositionX(), 240);
}

TEST_F(KeyboardTest, KeysAndPadButtonsPressTheSpecialsAndThePause) {
  struct Case {
    KeyCode key;
    const char* counter;  // the setting the press spends; null for the pause
  } cases[] = {
      {KeyCode::KEY_B, "numberOfItemLeft"},
      {KeyCode::KEY_PAD_A, "numberOfItemLeft"},
      {KeyCode::KEY_L, "numberOfItemRight"},
      {KeyCode::KEY_PAD_X, "numberOfItemRight"},
      {KeyCode::KEY_P, nullptr},
      {KeyCode::KEY_PAD_START, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    eng::SettingsStore::getInstance()->setIntegerForKey("numberOfItemLeft", 3);
    eng::SettingsStore::getInstance()->setIntegerForKey("numberOfItemRight", 3);
    GameScene* s = startQuiet();
    hold(c.key, true);
    frames(1);
    hold(c.key, false);
    frames(1);
    for (const char* counter : {"numberOfItemLeft", "numberOfItemRight"}) {
      const bool spent = c.counter && std::string(c.counter) == counter;
      EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey(counter, 0), spent ? 2 : 3)
          << counter;
    }
    EXPECT_EQ(s->pausePanel->isVisible(), c.counter == nullptr);
    EXPECT_EQ(s->paused, c.counter == nullptr);
  }
}

// In play no button has the keys' focus, so the pad's A is the bomb and the
// arrows fly the pilot; a panel takes the focus while it shows (the pad's A
// then presses its button, not the bomb), and the keys fly the pilot again
// once it closes.
TEST_F(KeyboardTest, APanelTakesTheKeysWhileItShows) {
  eng::SettingsStore::getInstance()->setIntegerForKey("numberOfItemLeft", 3);
  GameScene* s = startQuiet(Vec2(240, 400));
  auto tapKey = [this](KeyCode k) {
    hold(k, true);
    frames(1);
    hold(k, false);
    frames(1);
  };
  EXPECT_EQ(s->getFocusedNode(), nullptr);
  for (ButtonSprite* hud : {s->pauseButton, s->bombButton, s->laserButton})
    EXPECT_FALSE(hud->isFocusable());

  tapKey(KeyCode::KEY_P);
  EXPECT_TRUE(s->pausePanel->isVisible());
  EXPECT_EQ(s->getFocusedNode(), s->continueButton);
  tapKey(KeyCode::KEY_DOWN_ARROW);
  EXPECT_EQ(s->getFocusedNode(), s->pauseMenuButton);
  tapKey(KeyCode::KEY_PAD_DPAD_UP);
  EXPECT_EQ(s->getFocusedNode(), s->continueButton);
  tapKey(KeyCode::KEY_PAD_A);
  EXPECT_FALSE(s->pausePanel->isVisible());
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 3) << "no bomb while the panel had the keys";
  EXPECT_EQ(s->getFocusedNode(), nullptr);
  EXPECT_FLOAT_EQ(s->player->getPositionX(), 240);
  hold(KeyCode::KEY_LEFT_ARROW, true);
  frames(5);
  hold(KeyCode::KEY_LEFT_ARROW, false);
  EXPECT_LT(s->player->getPositionX(), 240);
  frames(15);
  tapKey(KeyCode::KEY_PAD_A);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 2);
}

// The buy-item box opens on the row of the special that ran out, and keeps the
// keys when the back key resumes the battle under it.
TEST_F(KeyboardTest, TheBuyBoxOpensOnTheRowOfTheSpecialThatRanOut) {
  for (const char* counter : {"numberOfItemLeft", "numberOfItemRight"}) {
    eng::SettingsStore::getInstance()->setIntegerForKey("numberOfItemLeft", 0);
    eng::SettingsStore::getInstance()->setIntegerForKey("numberOfItemRight", 0);
    GameScene* s = startQuiet(Vec2(240, 400));
    const bool bomb = std::string(counter) == "numberOfItemLeft";
    (bomb ? s->bombButton : s->laserButton)->press();
    frames(1);
    ASSERT_TRUE(s->buyItemBox->isVisible());
    const eng::Node* row = s->getFocusedNode();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), bomb ? "buyBombButton" : "buyLaserButton");
    hold(KeyCode::KEY_BACK, true);
    frames(1);
    hold(KeyCode::KEY_BACK, false);
    frames(1);
    EXPECT_FALSE(s->dimOverlay->isVisible());
    EXPECT_EQ(s->getFocusedNode(), row);
    hold(KeyCode::KEY_UP_ARROW, true);
    frames(5);
    hold(KeyCode::KEY_UP_ARROW, false);
    frames(1);
    EXPECT_FLOAT_EQ(s->player->getPositionY(), 400) << "the keys are the box's";
    EXPECT_NE(s->getFocusedNode(), row);
  }
}

TEST_F(KeyboardTest, AKeyPressesTheButtonAsATouchWould) {
  GameScene* s = startQuiet();
  // Hidden, the button does nothing; shown, the press locks it for 0.2 s.
  s->bombButton->setVisible(false);
  eng::SettingsStore::getInstance()->setIntegerForKey("numberOfItemLeft", 5);
  s->bombButton->press();
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 5);
  s->bombButton->setVisible(true);
  s->bombButton->press();
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 4);
  EXPECT_FALSE(s->bombButton->isPressReady());
  s->bombButton->press();
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 4);
}

}  // namespace
