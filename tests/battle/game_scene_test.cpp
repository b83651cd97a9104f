/*
 * Checks the battle as it is built: how stored settings choose mode, map, character, timers and
 * music, where the buy buttons and labels are placed, and what is drawn over what. The settings go
 * into the store first and the scene is made afterwards, because the battle reads them while it is
 * set up. Most tests look at the result directly; one also runs waves and volleys to show that the
 * values read can be used in sums.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "battle_fixture.h"
#include "engine/label.h"
#include "shell/button_sprite.h"

namespace {

using battletest::BattleTest;

using SetUpTest = BattleTest;

TEST_F(SetUpTest, TheGameTypeChoosesMapBackgroundTimersScoreAndMusic) {
  struct Case {
    const char* gameType;  // nullptr: not stored
    int storedLevel;       // 0: not stored
    bool story;
    int gameLevel;
  };
  // Nothing stored counts as story mode on map 1. The match is exact, so "storyline" in small
  // letters is free play, and there the stored map 4 is ignored and the level is 0.
  const Case cases[] = {
      {nullptr, 0, true, 1},     {"StoryLine", 0, true, 1},  {"StoryLine", 4, true, 4},
      {"PlayFree", 4, false, 0}, {"storyline", 4, false, 0},
  };
  for (const auto& c : cases) {
    const std::string what =
        std::string(c.gameType ? c.gameType : "(none)") + "/" + std::to_string(c.storedLevel);
    eng::SettingsStore::getInstance()->close();
    if (c.gameType) eng::SettingsStore::getInstance()->setStringForKey("game_type", c.gameType);
    if (c.storedLevel)
      eng::SettingsStore::getInstance()->setIntegerForKey("game_level", c.storedLevel);
    audio_->clear();
    // The same seed is set before the scene is built and again after it, so the draw repeated
    // below gives the background that free play picked. This holds only while that pick is the
    // first draw of the set-up.
    srand48(11);
    auto* s = GameScene::scene();
    eng::Director::getInstance()->runWithScene(s);
    srand48(11);
    const int drawn = static_cast<int>(lrand48() % 10) + 1;
    const int background = c.story ? c.gameLevel : drawn;

    EXPECT_EQ(s->isStoryMode(), c.story) << what;
    EXPECT_EQ(s->gameLevel, c.gameLevel) << what;
    for (TPSprite* tile : {s->background1, s->background2, s->background3})
      EXPECT_EQ(tile->pictureName(), "nen" + std::to_string(background) + ".jpg") << what;
    EXPECT_EQ(s->isScheduled(GameScene::kWaveTimer), c.story) << what;
    EXPECT_EQ(s->isScheduled(GameScene::kBossTimer), !c.story) << what;
    EXPECT_EQ(s->isScheduled(GameScene::kScoreTimer), !c.story) << what;
    for (const char* timer :
         {GameScene::kFireTimer, GameScene::kItemTimer, GameScene::kExhaustTimer})
      EXPECT_TRUE(s->isScheduled(timer)) << what << " " << timer;
    if (c.story) {
      // Story mode makes no score label, so code that both modes run has to expect null here.
      EXPECT_EQ(s->scoreLabel, nullptr) << what;
    } else {
      ASSERT_NE(s->scoreLabel, nullptr) << what;
      EXPECT_EQ(s->scoreLabel->getString(), "0");
      EXPECT_FLOAT_EQ(s->scoreLabel->getScale(), 0.35f);
      // Left of the pause button (60 wide at x 410), level with it.
      EXPECT_EQ(s->scoreLabel->getPosition(), eng::Vec2(480 - 60 - 20, 800 - 30 - 10));
    }
    EXPECT_EQ(countAudio("playMusic", c.story ? "bg1.mp3" : "bg2.mp3"), 1) << what;
    // The count over all names shows that the other mode's track was not started as well.
    EXPECT_EQ(countAudio("playMusic"), 1) << what;
  }
}

// The three levels differ, so reading the wrong character's key would give a wrong number and not
// pass by chance.
TEST_F(SetUpTest, TheCharacterPicksItsOwnUpgradeLevel) {
  auto* store = eng::SettingsStore::getInstance();
  store->setIntegerForKey("SquirrelLevel", 2);
  store->setIntegerForKey("ElephantLevel", 5);
  store->setIntegerForKey("LionLevel", 7);
  // Another number is the lion, read so before any sum is made with it.
  struct Case {
    int stored, character, level;
  };
  const Case cases[] = {{1, 1, 2}, {2, 2, 5}, {3, 3, 7}, {4, 3, 7}, {0, 3, 7}, {INT_MAX, 3, 7}};
  for (const auto& c : cases) {
    store->setIntegerForKey("curretCharacter", c.stored);
    // A new battle for each case, as the character is read when the battle is built.
    GameScene* s = start();
    EXPECT_EQ(s->character, c.character) << c.stored;
    EXPECT_EQ(s->characterLevel, c.level) << c.stored;
  }
}

// A save holding numbers no game wrote: the battle plays the nearest map and
// level, and its waves and volleys (sums of them) run without overflow.
TEST_F(SetUpTest, OutOfRangeMapAndLevelsAreReadAsTheNearestBeforeAnySum) {
  auto* store = eng::SettingsStore::getInstance();
  struct Case {
    int map, level;
    int mapRead, levelRead;
  };
  // Maps are held to 1 to 10 and levels to 1 to 7. The extremes would overflow if anything were
  // added first; 11 and 8 are the first values past the top.
  const Case cases[] = {{INT_MAX, INT_MAX, 10, 7}, {INT_MIN, INT_MIN, 1, 1}, {11, 8, 10, 7}};
  for (const auto& c : cases) {
    store->setIntegerForKey("game_level", c.map);
    store->setIntegerForKey("curretCharacter", 1);
    store->setIntegerForKey("SquirrelLevel", c.level);
    GameScene* s = start();
    EXPECT_EQ(s->gameLevel, c.mapRead) << c.map;
    EXPECT_EQ(s->characterLevel, c.levelRead) << c.level;
    // Calling the volley and the wave by hand makes the sums happen now, without waiting for their
    // timers.
    s->ScheduleBulletPlayer(0);
    s->ScheduleMonster(0);
    frames(30);
  }
}

// No stop call is expected either: with sound off the set-up leaves the music alone.
TEST_F(SetUpTest, SoundOffStartsNoMusic) {
  eng::SettingsStore::getInstance()->setBoolForKey("soundPermiss", false);
  GameScene* s = start();
  EXPECT_FALSE(s->soundOn);
  EXPECT_EQ(countAudio("playMusic"), 0);
  EXPECT_EQ(countAudio("stopMusic"), 0);
}

TEST_F(SetUpTest, TheBuyButtonsCarryTagsOneAndTwoEightyApart) {
  // The sizes matter, because the positions checked below are worked out from them.
  picture("nen_buyItems.png", 380, 300);
  picture("btnmua.png", 120, 50);
  picture("dong.png", 40, 40);
  GameScene* s = start();
  std::vector<const ButtonSprite*> buy;
  // The buttons are found by their picture among the box's children, in the order they were added,
  // which the loop below relies on for tags and heights.
  for (const eng::Node* c : s->buyItemBox->getChildren()) {
    if (c->pictureName() == "btnmua.png") buy.push_back(dynamic_cast<const ButtonSprite*>(c));
  }
  ASSERT_EQ(buy.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(buy[i]->getTag(), i + 1);
    // Half the full width of 120 gives x = 60 + 90 = 150; with the scaled width of 96 it would be
    // 138. The heights are 57 and 137.
    EXPECT_FLOAT_EQ(buy[i]->getScale(), 0.8f);
    // Placed by the unscaled width.
    EXPECT_EQ(buy[i]->getPosition(), eng::Vec2(60 + 90, 57 + 80 * i));
  }
  EXPECT_EQ(s->buyBoxCloseButton->getPosition(), eng::Vec2(380 - 20 - 25, 300 - 40 - 15));
  EXPECT_FALSE(s->buyItemBox->isVisible());
}

// What flies (enemies, shots, coins, rockets) passes under the special buttons and
// the HUD; the player passes over the special buttons; the dark overlay dims the
// field and those buttons but not the counters; the panels and the box cover the HUD.
TEST_F(SetUpTest, TheHudIsOverTheFieldAndThePanelsOverTheHud) {
  for (const char* gameType : {"StoryLine", "PlayFree"}) {
    SCOPED_TRACE(gameType);
    GameScene* s = start(gameType);
    // The pieces are put near the top of the screen, where the HUD is, though only the draw order
    // is compared.
    Monster* m = monster(eng::Vec2(400, 780), 10);
    Bullet* shot = enemyBullet(eng::Vec2(400, 760), 1);
    m->setType(2);
    s->releaseCoin(m);
    // Guards the back() below, which must not be called on an empty list.
    ASSERT_FALSE(s->coins.empty());
    const std::vector<eng::Node*> order = s->getChildrenInDrawOrder();
    // Gives a node's place in the draw order, where a later place means drawn on top. A node that
    // is not in the scene fails the check by name.
    auto at = [&](const eng::Node* n) {
      const auto it = std::find(order.begin(), order.end(), n);
      EXPECT_NE(it, order.end()) << n->getName();
      return it - order.begin();
    };
    const std::vector<const eng::Node*> field{m, shot, s->coins.back()};
    const std::vector<const eng::Node*> specials{s->bombButton, s->laserButton};
    std::vector<const eng::Node*> hud{s->avatar,    s->hpBarBorder, s->hpBar,
                                      s->coinIcon,  s->coinLabel,   s->pauseButton,
                                      s->powerIcon, s->shieldIcon,  s->magnetIcon};
    // Only free play has this label; in story mode the pointer is null and must not go into the
    // list.
    if (!s->isStoryMode()) hud.push_back(s->scoreLabel);
    const std::vector<const eng::Node*> panels{s->defeatPanel, s->gameOverPanel, s->victoryPanel,
                                               s->pausePanel, s->buyItemBox};
    for (const eng::Node* f : field)
      for (const eng::Node* b : specials) EXPECT_LT(at(f), at(b)) << f->getName();
    for (const eng::Node* b : specials) {
      // The special buttons lie between the flying pieces and the player, so the player is never
      // hidden behind them.
      EXPECT_LT(at(b), at(s->player)) << b->getName();
      EXPECT_LT(at(b), at(s->dimOverlay)) << b->getName();
    }
    for (const eng::Node* h : hud) {
      for (const eng::Node* f : field) EXPECT_LT(at(f), at(h)) << h->getName();
      EXPECT_LT(at(s->dimOverlay), at(h)) << h->getName();
      for (const eng::Node* p : panels) EXPECT_LT(at(h), at(p)) << h->getName();
    }
    // The box opens over a panel left up behind it by the back key.
    for (const eng::Node* p : panels) {
      // The box is one of the panels itself, and a strict comparison with its own place would
      // fail.
      if (p != s->buyItemBox) {
        EXPECT_LT(at(p), at(s->buyItemBox)) << p->getName();
      }
    }
  }
}

}  // namespace
