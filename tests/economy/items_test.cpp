/*
 * Checks what drops onto the battlefield (items, small bosses, rocket salvos, coins) and what
 * happens when it reaches the player or the bottom edge. A test calls start() for a scene, places
 * things through a release method or addCoin and addItem, then moves time on with frames(), 60 to
 * the second. Pickup, magnet pull and removal are checked after an explicit itemStep(), because
 * frames() alone only runs actions and timers. For random results a test seeds the generator,
 * repeats the expected draws itself, seeds again and calls the scene, so the order and number of
 * lrand48 calls are part of what is pinned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "battle_fixture.h"
#include "economy/items.h"
#include "enemies/monster.h"
#include "engine/action.h"

namespace {

using economytest::BattleTest;
using ItemsTest = BattleTest;

float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
float distance(const eng::Node* a, const eng::Node* b) {
  return distance(a->getPosition(), b->getPosition());
}

// Goes through the draws 0 to 14 against every table row. A small boss needs story mode with the
// map's boss not yet out; once the boss is out, draws 9 and 10 give items as well. Salvo draws
// grow with the map: 2 on map 2, 3 added by map 5, 4 by map 8.
TEST_F(ItemsTest, OneDrawDecidesItemSmallBossOrSalvo) {
  struct Case {
    const char* name;
    bool story;
    int map;
    bool bossOut;
    // The draws that lead to each outcome. A set holds a value once, so count(r) is 0 or 1 and
    // serves directly as the expected growth of the matching list. A draw in none of the sets must
    // add nothing.
    std::set<int> item, smallBoss, salvo;
  };
  const std::set<int> early = {11, 12, 13, 14}, late = {9, 10, 11, 12, 13, 14};
  const Case cases[] = {
      {"map 1", true, 1, false, early, {6, 7, 8}, {}},
      {"map 1, boss out", true, 1, true, late, {}, {}},
      {"map 2", true, 2, false, early, {6, 7, 8}, {2}},
      {"map 4, boss out", true, 4, true, late, {}, {2}},
      {"map 5", true, 5, false, early, {6, 7, 8}, {2, 3}},
      {"map 7", true, 7, false, early, {6, 7, 8}, {2, 3}},
      {"map 8", true, 8, false, early, {6, 7, 8}, {2, 3, 4}},
      {"map 10, boss out", true, 10, true, late, {}, {2, 3, 4}},
      {"free play", false, 1, false, early, {}, {}},
  };
  for (const auto& c : cases) {
    start(c.map, c.story);
    scene->bossAppeared = c.bossOut;
    for (int r = 0; r < 15; ++r) {
      // One scene serves all 15 draws of a row and its lists keep growing, so only the difference
      // from these sizes tells what this draw did.
      const size_t items = scene->items.size(), monsters = scene->monsters.size(),
                   rockets = scene->rockets.size();
      gametest::nextDraw(r);
      scene->scheduleItems(3.0f);
      EXPECT_EQ(scene->items.size() - items, c.item.count(r)) << c.name << ", draw " << r;
      // An assertion that stops the test, since back() below needs a monster to be there.
      ASSERT_EQ(scene->monsters.size() - monsters, c.smallBoss.count(r))
          << c.name << ", draw " << r;
      if (c.smallBoss.count(r)) {
        // The draw is also the monster type: draw 7 brings small boss 7.
        EXPECT_EQ(scene->monsters.back()->getType(), r);
      }
      // Only growth is compared, because the number of rockets in a salvo comes from a further
      // draw.
      EXPECT_EQ(scene->rockets.size() > rockets, c.salvo.count(r) == 1) << c.name << ", draw " << r;
    }
  }
}

TEST_F(ItemsTest, ItemFallsEasedOutAndLeavesAtTheBottomWithoutEffect) {
  start();
  scene->player->setBlood(50);
  srand48(7);
  // The first draw gives the kind, 0 to 3, and the second the column, 60 to 419. Swapping the two
  // in releaseItem would break the expected values even though both ranges stayed right.
  const int kind = static_cast<int>(lrand48() % 4);
  const float x = static_cast<float>(lrand48() % 360 + 60);
  srand48(7);
  scene->releaseItem();
  ASSERT_EQ(scene->items.size(), 1u);
  TPSprite* item = scene->items[0];
  EXPECT_EQ(item->getTag(), kind);
  // Type 0 means not held by the magnet; the magnet tests below expect 10 once it has taken hold.
  EXPECT_EQ(item->getType(), 0);
  EXPECT_EQ(item->pictureName(), "item" + std::to_string(kind) + ".png");
  EXPECT_EQ(item->getParent(), scene);
  EXPECT_LT(item->getLocalZOrder(), scene->player->getLocalZOrder());
  EXPECT_EQ(item->getPosition(), eng::Vec2(x, 852));

  // Quartic ease-out from 852 to -46: at half time 15/16 of the way down.
  frames(300);
  // Half the time leaves 0.5 to the fourth power, 1/16, of the way to go: 852 - 841.875 is about
  // 10.
  EXPECT_NEAR(item->getPositionY(), 852 - 898 * 0.9375f, 0.5f);
  EXPECT_FLOAT_EQ(item->getPositionX(), x);
  frames(300);
  EXPECT_EQ(item->getPosition(), eng::Vec2(x, -46));
  // The finished fall leaves the item in the list and in the scene; it is gone after this step.
  // The hit points stay at 50 and no sound plays, so leaving at the bottom does not count as a
  // pickup.
  scene->itemStep();
  EXPECT_TRUE(scene->items.empty());
  EXPECT_EQ(scene->getChildByName("item"), nullptr);
  EXPECT_EQ(scene->player->getBlood(), 50);
  EXPECT_EQ(countAudio("playEffect"), 0);
}

// The column is the draw modulo (240 - w) * 2, plus w. Width 140 gives 140 to 339, and width 239
// just 239 or 240. At 240 the span is 0 and a modulo would divide by zero; at 300 it is negative.
// Both of those must take the centre.
TEST_F(ItemsTest, SmallBossEntersFromADrawnColumnOrTheCentreWhenTooWide) {
  struct Case {
    int w;
    int map;
    float every;  // its fire interval
  };
  // 240 and wider leave no span to draw from: the centre column.
  const Case cases[] = {{140, 1, 3.0f}, {239, 3, 2.2f}, {240, 6, 1.5f}, {300, 10, 1.5f}};
  for (const auto& c : cases) {
    picture("monster7.png", c.w, 118);
    // The picture has a new width in each case, and a texture still cached from the case before
    // would keep the old one.
    eng::TextureCache::getInstance()->removeAll();
    start(c.map);
    srand48(11);
    const long r = lrand48();
    const long span = (240 - c.w) * 2;
    const float x = span > 0 ? static_cast<float>(r % span + c.w) : 240.0f;
    // The second number of the sequence. If it comes next after releaseSmallBoss, exactly one
    // number was used, also when the centre column makes the draw pointless.
    const long next = lrand48();
    srand48(11);
    scene->releaseSmallBoss(7);
    EXPECT_EQ(lrand48(), next) << "one draw, whatever the width";

    ASSERT_EQ(scene->monsters.size(), 1u);
    Monster* boss = scene->monsters[0];
    EXPECT_EQ(boss->getParent(), scene);
    EXPECT_EQ(boss->getPosition(), eng::Vec2(x, 918)) << c.w;
    EXPECT_GE(boss->getPositionX() - c.w / 2.0f, 0) << c.w;
    EXPECT_EQ(boss->getType(), 7);
    EXPECT_FALSE(boss->getIsBoss());
    // Hit points grow with the map: 65 on map 1, 110 on map 10.
    EXPECT_EQ(boss->getMonsterBlood(), 5 * c.map + 60);
    EXPECT_EQ(boss->getBloodBar()->getPercentage(), 99);
    // The entry and the fire rhythm run side by side.
    EXPECT_EQ(boss->getNumberOfRunningActions(), 2u);

    // A straight 3 s move to (240, 711): half way at 1.5 s.
    frames(90);
    EXPECT_NEAR(boss->getPositionX(), (x + 240) / 2, 0.01f) << c.w;
    EXPECT_NEAR(boss->getPositionY(), (918 + 711) / 2.0f, 0.01f) << c.w;
  }
}

// Follows a salvo through three stages of about a second each: a slide to the right edge, a move
// back over the drawn column, and the dive. For width 26 the column is r % 454 + 13, from 13 to
// 466, which keeps the whole rocket on a field 480 wide. Widths 480 and 500 leave no span and take
// the centre.
TEST_F(ItemsTest, RocketsSlideAlongTheTopSettleOverTheirColumnAndDive) {
  struct Case {
    int w;
    bool centre;  // too wide to draw a column
  };
  const Case cases[] = {{26, false}, {480, true}, {500, true}};
  for (const auto& c : cases) {
    picture("rocket1.png", c.w, 64);
    eng::TextureCache::getInstance()->removeAll();
    start(2);
    srand48(5);
    // One to three rockets. After this draw each rocket uses two more, start column first and
    // target column second, so the expected values must be collected in the same interleaved
    // order.
    const int n = static_cast<int>(lrand48() % 3) + 1;
    std::vector<float> x0, x2;
    for (int i = 0; i < n; ++i) {
      x0.push_back(static_cast<float>((lrand48() % 480) / 2 + 45));
      // Drawn even when the centre is used, or the start column of the next rocket would come from
      // the wrong number.
      const long r = lrand48();
      x2.push_back(c.centre ? 240.0f
                            : std::trunc(static_cast<float>(r % (480 - c.w)) + c.w / 2.0f));
    }
    srand48(5);
    scene->releaseRocket();
    ASSERT_EQ(scene->rockets.size(), static_cast<size_t>(n)) << c.w;
    EXPECT_EQ(countAudio("playEffect", "rocket.mp3"), n);
    for (int i = 0; i < n; ++i) {
      TPSprite* rocket = scene->rockets[static_cast<size_t>(i)];
      EXPECT_EQ(rocket->getPosition(), eng::Vec2(x0[static_cast<size_t>(i)], 758)) << c.w;
      ASSERT_EQ(rocket->getChildrenCount(), 1u);
      const eng::Node* flame = rocket->getChildren()[0];
      EXPECT_EQ(flame->pictureName(), "rocket1_1.png");
      // Anchored at its top middle and placed at the bottom middle of the rocket, the flame hangs
      // below it.
      EXPECT_EQ(flame->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
      EXPECT_EQ(flame->getPosition(), eng::Vec2(c.w / 2.0f, 0));
    }
    frames(60);
    for (TPSprite* rocket : scene->rockets) {
      // The right side of the rocket touches x = 480: the centre is at 467 for width 26 and at 230
      // for width 500.
      EXPECT_EQ(rocket->getPosition(), eng::Vec2(480 - c.w / 2.0f, 758)) << c.w;
    }
    // One frame more than a second, so that the change after the move, flame gone and second
    // picture shown, has taken place too.
    frames(61);
    for (int i = 0; i < n; ++i) {
      TPSprite* rocket = scene->rockets[static_cast<size_t>(i)];
      EXPECT_NEAR(rocket->getPositionX(), x2[static_cast<size_t>(i)], 0.01f) << c.w;
      EXPECT_GE(rocket->getPositionX(), 0) << c.w;
      EXPECT_EQ(rocket->getChildrenCount(), 0u);
      EXPECT_EQ(rocket->pictureName(), "rocket2.png");
    }
    // The dive is 800 + h straight down, h of the first picture.
    frames(60);
    for (TPSprite* rocket : scene->rockets) EXPECT_NEAR(rocket->getPositionY(), 758 - 864, 0.01f);
    scene->itemStep();
    EXPECT_TRUE(scene->rockets.empty());
    EXPECT_EQ(scene->getChildByName("rocket"), nullptr);
  }
}

// Wave monsters spill as many coins as their kind, up to three, and small bosses spill three. A
// boss spills a single coin, and only when its draw modulo 3 is 1.
TEST_F(ItemsTest, CoinsSpilledByMonsterKind) {
  start();
  struct Case {
    const char* name;
    int kind;
    bool boss;
    long bossDraw;  // lrand48() % 3 for a boss
    size_t coins;
  };
  const Case cases[] = {
      {"wave monster 1", 1, false, 0, 1}, {"wave monster 2", 2, false, 0, 2},
      {"wave monster 3", 3, false, 0, 3}, {"wave monster 5", 5, false, 0, 3},
      {"small boss", 6, false, 0, 3},     {"small boss 8", 8, false, 0, 3},
      {"boss, draw 1", 1, true, 1, 1},    {"boss, draw 0", 1, true, 0, 0},
      {"boss, draw 2", 1, true, 2, 0},
  };
  for (const auto& c : cases) {
    Monster* m = Monster::createMonster(c.kind, c.boss);
    if (c.boss) m->setTag(GameScene::kBossTag);
    m->setPosition(200, 500);
    scene->addChild(m);
    // The cases share one scene. This empties the list alone, so the count below covers just the
    // coins of this monster.
    scene->coins.clear();
    // Set directly before the call so that no other code uses up the draw.
    if (c.boss) gametest::nextDraw(c.bossDraw);
    scene->releaseCoin(m);
    EXPECT_EQ(scene->coins.size(), c.coins) << c.name;
    for (TPSprite* coin : scene->coins) {
      EXPECT_EQ(coin->getPosition(), eng::Vec2(200, 500)) << c.name;
      EXPECT_EQ(coin->getParent(), scene);
      // Tag 0 marks a coin the magnet has not taken; a held one has tag 1.
      EXPECT_EQ(coin->getTag(), 0);
    }
  }
}

TEST_F(ItemsTest, CoinHopsFallsAwayAndSpinsAtItsOwnSpeed) {
  start();
  Monster* m = Monster::createMonster(1, false);
  m->setPosition(200, 500);
  scene->addChild(m);
  srand48(3);
  // Three draws in this order: sideways shift -50 to 49, hop height 40 to 89, and spin factor 1 to
  // 10.
  const float dx = static_cast<float>(lrand48() % 100 - 50);
  const float dy = static_cast<float>(lrand48() % 50 + 40);
  const int k = static_cast<int>(lrand48() % 10) + 1;
  srand48(3);
  scene->releaseCoin(m);
  ASSERT_EQ(scene->coins.size(), 1u);
  TPSprite* coin = scene->coins[0];
  EXPECT_EQ(coin->pictureName(), "coinRelease.png");
  EXPECT_FLOAT_EQ(coin->getScale(), 0.9f);

  // The hop is eased out: most of it in the first frames.
  frames(6);
  EXPECT_GT(coin->getPositionY() - 500, dy * 0.5f);
  // With the 6 frames above this makes 30, the half second the hop lasts.
  frames(24);
  EXPECT_NEAR(coin->getPositionX(), 200 + dx, 0.01f);
  EXPECT_NEAR(coin->getPositionY(), 500 + dy, 0.01f);
  // The fall is eased in: slow at first.
  frames(120);
  EXPECT_GT(coin->getPositionY(), 500 + dy - 800 * 0.1f);
  frames(120);
  // The fall ends 800 below the place of the spill, not below the top of the hop, so the coin
  // covers 800 + dy on its way down.
  EXPECT_NEAR(coin->getPositionY(), 500 - 800, 0.01f);
  EXPECT_NEAR(coin->getPositionX(), 200 + dx, 0.01f);
  // 90 degrees every 1/k s, 4.5 s so far.
  EXPECT_NEAR(coin->getRotation(), 90.0f * 4.5f * static_cast<float>(k), 0.5f);
}

TEST_F(ItemsTest, CoinWithinReachIsCountedOnTheLabel) {
  // The label counts on from the stored balance, so 40 and one coin read 41.
  Settings::userCoint.set(40);
  start();
  // Reach is half the character's width: 50.
  TPSprite* touching = addCoin({290, 220});
  TPSprite* beyond = addCoin({291, 220});
  TPSprite* gone = addCoin({100, 0});
  // Removal from the scene can drop the last reference to a sprite. Holding one here keeps the
  // pointers valid for the parent checks after the step.
  touching->retain();
  gone->retain();
  scene->itemStep();
  ASSERT_EQ(scene->coins.size(), 1u);
  EXPECT_EQ(scene->coins[0], beyond);
  EXPECT_EQ(touching->getParent(), nullptr);
  EXPECT_EQ(gone->getParent(), nullptr);
  touching->release();
  gone->release();
  EXPECT_EQ(scene->coinsCollected, 1);
  EXPECT_EQ(coinText(), "41");
  EXPECT_EQ(countAudio("playEffect", "takeCoin.mp3"), 1);
  // The stored balance waits for the end of the battle.
  EXPECT_EQ(Settings::userCoint.get(), 40);

  // Several coins within reach in one step count one by one: 1 + 3 collected, 41 + 3 shown.
  for (int i = 0; i < 3; ++i) addCoin({240, 200});
  scene->itemStep();
  EXPECT_EQ(scene->coinsCollected, 4);
  EXPECT_EQ(coinText(), "44");

  // At both ends of the range the counter moves by one coin and never wraps.
  for (const auto& [shown, after] : {std::pair{"2147483646", "2147483647"},
                                     {"2147483647", "2147483647"},
                                     {"-2147483648", "-2147483647"}}) {
    // The new text is worked out from the text on the label, so writing it sets the starting
    // value. At 2147483647, the largest 32-bit int, one more would overflow, so the text must stay
    // as it is.
    scene->coinLabel->setString(shown);
    addCoin({240, 200});
    scene->itemStep();
    EXPECT_EQ(coinText(), after) << shown;
  }
}

// The magnet marks coins by their tag and items by their type code.
struct Held {
  const char* name;
  bool coin;
};
const Held kHeld[] = {{"coin", true}, {"item", false}};

// The magnet takes hold up to 222 units from the player and not at 223. Coins and items follow the
// same rules and differ only in how they are marked, so the same steps run for both.
TEST_F(ItemsTest, MagnetTakesHoldWithinReachAndPullsFifteenUnitsAFrame) {
  for (const auto& h : kHeld) {
    start();
    auto add = [&](eng::Vec2 at) {
      return h.coin ? addCoin(at) : addItem(static_cast<int>(ItemKind::Power), at);
    };
    auto held = [&](TPSprite* s) { return h.coin ? s->getTag() == 1 : s->getType() == 10; };
    TPSprite* inRange = add({240, 220 + 222});
    TPSprite* outOfRange = add({240 - 223, 220});
    // A slow fall of 50 units a second gives each sprite an action of its own, which shows whether
    // the magnet pauses it and later lets it go on.
    inRange->runAction(eng::MoveBy::create(10, eng::Vec2(0, -500)));
    outOfRange->runAction(eng::MoveBy::create(10, eng::Vec2(0, -500)));
    scene->handleWhenPlayerReachItemU();
    EXPECT_TRUE(scene->magnetActive);

    scene->itemStep();
    EXPECT_TRUE(held(inRange)) << h.name;
    EXPECT_TRUE(inRange->isPaused()) << h.name;
    // Taking hold and the first pull happen in the same step: 222 - 15 = 207.
    EXPECT_NEAR(distance(inRange, scene->player), 207, 0.01f) << h.name;
    EXPECT_FALSE(held(outOfRange)) << h.name;
    EXPECT_FALSE(outOfRange->isPaused()) << h.name;
    EXPECT_EQ(outOfRange->getPosition(), eng::Vec2(17, 220)) << h.name;

    // Once held it is pulled from any distance, and its own fall waits.
    inRange->setPosition(240, 720);
    frames(5);
    EXPECT_EQ(inRange->getPosition(), eng::Vec2(240, 720)) << h.name;
    scene->itemStep();
    EXPECT_NEAR(inRange->getPositionY(), 705, 0.01f) << h.name;

    // The magnet ends: it falls on from where it is, still marked.
    frames(8 * 60 + 1);
    EXPECT_FALSE(scene->magnetActive);
    scene->itemStep();
    EXPECT_FALSE(inRange->isPaused()) << h.name;
    EXPECT_TRUE(held(inRange)) << h.name;
    frames(1);
    EXPECT_LT(inRange->getPositionY(), 705) << h.name;

    // A new magnet pulls it at once, whatever the distance.
    scene->handleWhenPlayerReachItemU();
    const eng::Vec2 before = inRange->getPosition();
    // The sprite is still more than 480 units away. It is pulled because the mark outlived the
    // first magnet, without a new range check.
    scene->itemStep();
    EXPECT_NEAR(distance(before, inRange->getPosition()), 15, 0.01f) << h.name;
  }
}

TEST_F(ItemsTest, PulledIntoReachIsTakenInTheSameFrameAndHeldOnesStillLeaveAtTheBottom) {
  for (const auto& h : kHeld) {
    start();
    scene->player->setBlood(20);
    auto add = [&](eng::Vec2 at) {
      return h.coin ? addCoin(at) : addItem(static_cast<int>(ItemKind::Blood), at);
    };
    scene->handleWhenPlayerReachItemU();
    // At 64 it is out of pickup reach, which is 50. The step pulls first and tests reach
    // afterwards, so it is taken at 49 without waiting for another frame.
    add({240, 220 + 64});  // 49 after one pull
    TPSprite* low = add({100, 10});
    scene->itemStep();
    EXPECT_EQ((h.coin ? scene->coins : scene->items).size(), 1u) << h.name;
    if (h.coin) {
      EXPECT_EQ(scene->coinsCollected, 1);
    } else {
      EXPECT_EQ(scene->player->getBlood(), 200);
    }
    // Held and pulled down under the bottom edge: removed, without effect.
    low->setPosition(100, 0);
    // The first blood item filled the points to 200, where a second fill would not show. Back at
    // 20, a wrong effect becomes visible.
    scene->player->setBlood(20);
    scene->itemStep();
    EXPECT_TRUE((h.coin ? scene->coins : scene->items).empty()) << h.name;
    EXPECT_EQ(scene->coinsCollected, h.coin ? 1 : 0);
    EXPECT_EQ(scene->player->getBlood(), 20);
  }
}

TEST_F(ItemsTest, BloodFillsTheHitPointsEvenWhenFull) {
  for (float blood : {200.0f, 37.0f}) {
    start();
    scene->player->setBlood(blood);
    // The bar is in percent of 200 hit points, hence the half: 37 points are 18.5.
    scene->hpBar->setPercentage(blood / 2);
    addItem(static_cast<int>(ItemKind::Blood), {240, 240});
    scene->itemStep();
    EXPECT_TRUE(scene->items.empty());
    EXPECT_EQ(scene->player->getBlood(), 200);
    EXPECT_EQ(scene->hpBar->getPercentage(), 100);
    EXPECT_EQ(countAudio("playEffect", "takeBlood.mp3"), 1) << blood;
  }
}

// normalFire is 0 while power fire runs and 1 otherwise. The bar fills from 0 to 100 over eight
// seconds, so it stands at 50 after 240 frames.
TEST_F(ItemsTest, PowerFireRunsEightSecondsAndASecondPickupRestartsIt) {
  start();
  addItem(static_cast<int>(ItemKind::Power), {240, 220});
  scene->itemStep();
  EXPECT_EQ(countAudio("playEffect", "takePower.mp3"), 1);
  EXPECT_EQ(scene->normalFire, 0);
  EXPECT_TRUE(scene->powerIcon->isVisible());
  EXPECT_TRUE(scene->powerBar->isVisible());
  frames(240);
  EXPECT_NEAR(scene->powerBar->getPercentage(), 50, 0.5f);

  addItem(static_cast<int>(ItemKind::Power), {240, 220});
  scene->itemStep();
  EXPECT_EQ(scene->powerBar->getPercentage(), 0);
  // The first pickup would have run out one second ago. Power fire still being on shows that its
  // timer was replaced, not left running beside the new one.
  frames(300);  // 9 s after the first
  EXPECT_EQ(scene->normalFire, 0);
  EXPECT_TRUE(scene->powerIcon->isVisible());
  // 481 frames after the second pickup, one past its eight seconds.
  frames(181);
  EXPECT_EQ(scene->normalFire, 1);
  EXPECT_FALSE(scene->powerIcon->isVisible());
  EXPECT_FALSE(scene->powerBar->isVisible());
}

// Both effects show the same aura, and neither checks whether the other still needs it: the first
// to end hides it and stops its actions. The second keeps its flag, icon and remaining time, only
// without the ring. Both orders are run because each effect has its own ending.
TEST_F(ItemsTest, ShieldAndMagnetShareTheRingAndWhicheverEndsFirstHidesIt) {
  struct Case {
    const char* name;
    bool shieldFirst;
  };
  for (const Case c : {Case{"shield first", true}, Case{"magnet first", false}}) {
    start();
    auto take = [&](ItemKind kind) {
      addItem(static_cast<int>(kind), {240, 220});
      scene->itemStep();
    };
    take(c.shieldFirst ? ItemKind::Shield : ItemKind::Magnet);
    // The second effect starts two seconds later, which leaves a two-second window where only it
    // is active.
    frames(120);
    take(c.shieldFirst ? ItemKind::Magnet : ItemKind::Shield);
    EXPECT_EQ(countAudio("playEffect", "takeDefense.mp3"), 1);
    EXPECT_EQ(countAudio("playEffect", "takeManget.mp3"), 1);
    EXPECT_TRUE(scene->shieldActive && scene->magnetActive) << c.name;
    EXPECT_TRUE(scene->aura->isVisible());
    EXPECT_TRUE(scene->shieldEffect->isVisible());
    EXPECT_TRUE(scene->shieldIcon->isVisible() && scene->magnetIcon->isVisible());
    EXPECT_GT(scene->shieldEffect->getNumberOfRunningActions(), 0u);

    frames(8 * 60 - 120 + 1);  // the first one has ended
    EXPECT_EQ(scene->shieldActive, !c.shieldFirst) << c.name;
    EXPECT_EQ(scene->magnetActive, c.shieldFirst) << c.name;
    EXPECT_FALSE(scene->aura->isVisible()) << c.name;
    EXPECT_EQ(scene->aura->getNumberOfRunningActions(), 0u) << c.name;
    // The shield's own animation lasts as long as the shield.
    EXPECT_EQ(scene->shieldEffect->isVisible(), !c.shieldFirst) << c.name;
    EXPECT_EQ(scene->shieldEffect->getNumberOfRunningActions() > 0, !c.shieldFirst) << c.name;
    EXPECT_EQ(scene->shieldIcon->isVisible(), !c.shieldFirst) << c.name;
    EXPECT_EQ(scene->magnetIcon->isVisible(), c.shieldFirst) << c.name;

    // 601 frames after the first pickup; the second effect ended at 600.
    frames(120);
    EXPECT_FALSE(scene->shieldActive || scene->magnetActive) << c.name;
    EXPECT_FALSE(scene->shieldEffect->isVisible() || scene->shieldBar->isVisible() ||
                 scene->magnetBar->isVisible())
        << c.name;
  }
}

// The old end at eight seconds must not fire after a second pickup, neither for the shield nor for
// the aura. The check at 11 seconds lies past the old end and before the new one at 14.
TEST_F(ItemsTest, ShieldPickedUpAgainRunsEightSecondsFromThen) {
  start();
  scene->handleWhenPlayerReachItemProtected();
  frames(360);
  scene->handleWhenPlayerReachItemProtected();
  EXPECT_EQ(scene->shieldBar->getPercentage(), 0);
  frames(300);  // 11 s after the first
  EXPECT_TRUE(scene->shieldActive);
  EXPECT_TRUE(scene->aura->isVisible());
  frames(181);
  EXPECT_FALSE(scene->shieldActive);
  EXPECT_FALSE(scene->aura->isVisible());
}

// A rocket takes 100 points only from a player with more than 100: 101 leaves 1. At exactly 100
// nothing is subtracted and the defeat panel appears. The rows with a shield expect the same
// numbers as those without.
TEST_F(ItemsTest, RocketCostsAHundredHitPointsThroughTheShield) {
  struct Case {
    float blood;
    bool shield;
    float after;  // hit points left; the battle is lost at 100 or less
  };
  const Case cases[] = {
      {101, false, 1}, {101, true, 1}, {200, false, 100}, {100, false, 100}, {100, true, 100}};
  for (const auto& c : cases) {
    start(2);
    scene->player->setBlood(c.blood);
    if (c.shield) scene->handleWhenPlayerReachItemProtected();
    auto* rocket = TPSprite::create("rocket1.png");
    rocket->setPosition(240, 260);
    // This move would carry the rocket about 67 units down in the ten frames after the hit, so an
    // unchanged position shows that the hit stopped it.
    rocket->runAction(eng::MoveBy::create(1, eng::Vec2(0, -400)));
    scene->addChild(rocket);
    scene->rockets.push_back(rocket);
    // The rocket leaves the list at once and the scene after the explosion; this reference keeps
    // it readable until the last check.
    rocket->retain();

    scene->itemStep();
    EXPECT_TRUE(scene->rockets.empty());
    EXPECT_EQ(countAudio("playEffect", "monsterDie.mp3"), 1);
    EXPECT_EQ(scene->player->getBlood(), c.after) << c.blood;
    if (c.blood > 100) {
      EXPECT_FLOAT_EQ(scene->hpBar->getPercentage(), c.after / 2) << c.blood;
    }
    // 100 or less: the battle is lost.
    EXPECT_EQ(scene->defeatPanel->isVisible(), c.blood <= 100) << c.blood;
    // It explodes where it hit, twice its size, and then goes.
    EXPECT_EQ(rocket->getParent(), scene);
    EXPECT_FLOAT_EQ(rocket->getScale(), 2.0f);
    frames(10);
    EXPECT_EQ(rocket->getPosition(), eng::Vec2(240, 260));
    frames(40);
    EXPECT_EQ(rocket->getParent(), nullptr);
    rocket->release();
  }
}

// Either rocket alone is fatal at 100 points, and both are 10 units from the player. The first
// ends the battle; the second must be cleared away without a second defeat sound or a second
// result entry.
TEST_F(ItemsTest, TwoFatalRocketsInOneFrameLoseTheBattleOnce) {
  for (bool story : {true, false}) {
    start(2, story);
    // Drops the host calls recorded during start(), so only those made by the step are counted.
    DesktopHost::shared()->clear();
    scene->player->setBlood(100);
    for (float x : {230.0f, 250.0f}) {
      auto* rocket = TPSprite::create("rocket1.png");
      rocket->setPosition(x, 220);
      scene->addChild(rocket);
      scene->rockets.push_back(rocket);
    }
    scene->itemStep();
    EXPECT_TRUE(scene->rockets.empty());
    EXPECT_EQ(countAudio("playEffect", "overGame.mp3"), 1) << story;
    int boards = 0;
    // The comparison adds 1 for each matching call. Free play sends its result once, story mode
    // sends none.
    for (const auto& call : hostCalls()) boards += call["call"] == "insertTop";
    EXPECT_EQ(boards, story ? 0 : 1);
  }
}

}  // namespace
