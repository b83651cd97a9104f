/*
 * Checks steering by finger and the exhaust behind the ship. Touches go through the director's
 * queue and take effect in the next frame, as real ones do. A touch has to begin on the character
 * to claim it; after that the moves carry the ship until the touch ends, except while a panel is
 * open. The exhaust is tested once by calling its step by hand and once with the battle's own
 * timers running.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle_fixture.h"

namespace {

using battletest::BattleTest;
using eng::Vec2;

class DragTest : public BattleTest {
 protected:
  void touch(eng::TouchPhase phase, Vec2 at) {
    // The same touch id throughout, so a Moved belongs to the Began before it.
    eng::Director::getInstance()->queueTouch(phase, 0, at);
    frames(1);
  }
};

TEST_F(DragTest, OnlyATouchStartingOnTheCharacterSteersIt) {
  struct Case {
    const char* what;
    Vec2 down;
    bool claimed;
  };
  // The character stands at (240, 220), 100 x 110: x 190..290, y 165..275.
  const Case cases[] = {
      {"centre", {240, 220}, true},
      {"lower left corner", {190, 165}, true},
      {"upper right corner", {290, 275}, true},
      {"just left", {189.5f, 220}, false},
      {"just above", {240, 275.5f}, false},
  };
  for (const auto& c : cases) {
    GameScene* s = startQuiet(Vec2(240, 220));
    touch(eng::TouchPhase::Began, c.down);
    EXPECT_EQ(s->touching, c.claimed) << c.what;
    // Across the character and beyond.
    touch(eng::TouchPhase::Moved, Vec2(240, 220));
    // A touch that began outside has now passed over the character and must still not pick it up.
    touch(eng::TouchPhase::Moved, Vec2(100, 600));
    EXPECT_EQ(s->player->getPosition(), c.claimed ? Vec2(100, 600) : Vec2(240, 220)) << c.what;
    // Ends the touch so that none is left open when the next battle starts.
    touch(eng::TouchPhase::Ended, Vec2(100, 600));
  }
}

TEST_F(DragTest, TheCentreJumpsOntoTheFingerWithNoLimit) {
  GameScene* s = startQuiet(Vec2(240, 220));
  touch(eng::TouchPhase::Began, Vec2(280, 260));
  // The grip's offset is not kept. The finger went down 40 right of and above the centre, and a
  // move of 1 brings the centre to (281, 260), not (241, 220).
  touch(eng::TouchPhase::Moved, Vec2(281, 260));
  EXPECT_EQ(s->player->getPosition(), Vec2(281, 260));
  touch(eng::TouchPhase::Moved, Vec2(0, 0));
  EXPECT_EQ(s->player->getPosition(), Vec2(0, 0));
  frames(30);
  EXPECT_EQ(s->player->getPosition(), Vec2(0, 0)) << "nothing pulls it back";
}

TEST_F(DragTest, AnOpenPanelBlocksTheDrag) {
  GameScene* s = startQuiet(Vec2(240, 220));
  touch(eng::TouchPhase::Began, Vec2(240, 220));
  s->dimOverlay->setVisible(true);
  touch(eng::TouchPhase::Moved, Vec2(300, 300));
  EXPECT_EQ(s->player->getPosition(), Vec2(240, 220));
  // The claim outlives the panel: the same touch steers again without a new Began.
  s->dimOverlay->setVisible(false);
  touch(eng::TouchPhase::Moved, Vec2(300, 300));
  EXPECT_EQ(s->player->getPosition(), Vec2(300, 300));
}

TEST_F(DragTest, ExhaustPuffsFallShrinkAndGo) {
  GameScene* s = startQuiet(Vec2(240, 220));
  // New children are appended, so the old count is the index of the flame and the next one is its
  // shadow.
  const size_t before = s->getChildrenCount();
  s->scheduleAnimateAtAssPlayer(0);
  ASSERT_EQ(s->getChildrenCount(), before + 2);
  auto* flame = dynamic_cast<eng::Sprite*>(s->getChildren()[before]);
  auto* shadow = dynamic_cast<eng::Sprite*>(s->getChildren()[before + 1]);
  ASSERT_NE(flame, nullptr);
  ASSERT_NE(shadow, nullptr);
  // Player 100 x 110 at (240, 220).
  EXPECT_EQ(flame->getPosition(), Vec2(240, 220 - 55 - 5));
  EXPECT_EQ(flame->pictureName(), "dit.png");
  EXPECT_EQ(flame->getLocalZOrder(), 0);
  EXPECT_FLOAT_EQ(shadow->getPositionX(), 240 + 10 + 50 * 0.7f);
  EXPECT_FLOAT_EQ(shadow->getPositionY(), 220 - 55 - 55 * 0.7f - 40);
  EXPECT_FLOAT_EQ(shadow->getScale(), 0.7f);
  EXPECT_EQ(shadow->getColor(), eng::Color3B::BLACK);
  EXPECT_EQ(shadow->getOpacity(), 150);
  // Moving the player does not take the puffs along.
  s->player->setPosition(400, 400);
  // 6 frames are 0.1 s, half of a puff's life: it has fallen 35 and shrunk to half.
  frames(6);
  EXPECT_FLOAT_EQ(flame->getPositionX(), 240);
  EXPECT_FLOAT_EQ(flame->getPositionY(), 160 - 35);
  EXPECT_FLOAT_EQ(flame->getScale(), 0.5f);
  // 13 frames in all, one past the 0.2 s.
  frames(7);
  EXPECT_EQ(s->getChildrenCount(), before);
}

TEST_F(DragTest, TheExhaustKeepsComingEveryTwentiethOfASecond) {
  GameScene* s = start();
  auto puffs = [s] {
    size_t n = 0;
    // The shadow uses the same picture, so each puff counts twice.
    for (const eng::Node* c : s->getChildren()) n += c->pictureName() == "dit.png";
    return n;
  };
  // After the entry, with the character standing still: a puff and its shadow
  // every 0.05 s, each living 0.2 s.
  frames(150);
  // A life of 0.2 s at one puff per 0.05 s keeps 4 in the air, 8 sprites with their shadows. The
  // bounds of 6 and 10 allow one puff either way, as births and removals need not fall in the same
  // frame.
  size_t least = 100, most = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    least = std::min(least, puffs());
    most = std::max(most, puffs());
  }
  EXPECT_GE(least, 6u);
  EXPECT_LE(most, 10u);
}

}  // namespace
