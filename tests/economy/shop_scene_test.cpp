/*
 * Drives the shop scene with taps and frames, then checks what it leaves in the stored settings,
 * on its labels and in the calls made to the host. A test builds the scene through run(), and the
 * purchase tests store the balance first, because a pack is paid from that balance. A refused pack
 * shows up as a host call, a paid one as a single settings commit. Loops that build a scene for
 * each case reset the director first, so one case's scene does not carry over into the next.
 */
#include "economy/shop_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../shell/game_test_support.h"
#include "../shell/stand_in_scenes.h"
#include "engine/label.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"

namespace {

using gametest::Built;
using Json = nlohmann::ordered_json;

const Json kShopTopUp = Json::parse(R"({"call": "showTopUp", "args": [0, 3]})");

class ShopSceneTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The layout test has these button sizes worked into its numbers, so change both together. The
    // back button, 120 by 70, is expected at 60 + 10 across and 35 + 10 up.
    picture("cuahang.jpg", 480, 800);
    picture("btnmua.png", 160, 80);
    picture("back.png", 120, 70);
    picture("btnchoi.png", 170, 70);
  }

  ShopScene* run(int map = 3) {
    auto* scene = ShopScene::scene(map);
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }

  static eng::Node* node(eng::Scene* scene, const std::string& name) {
    eng::Node* n = scene->getChildByName(name);
    EXPECT_NE(n, nullptr) << name;
    return n;
  }
  static std::string text(eng::Scene* scene, const char* label) {
    return dynamic_cast<eng::Label*>(node(scene, label))->getString();
  }
  // Presses the buy button of a pack and lets its press lock run out.
  void buy(eng::Scene* scene, int tag) {
    tap(node(scene, "buyButton" + std::to_string(tag))->getPosition());
    // Twelve frames are 0.2 s at 60 frames a second. Buying the same pack twice in a row relies on
    // this wait.
    frames(12);
  }
};

TEST_F(ShopSceneTest, StoresTheMapAsTheNextBattlesLevelWhenBuilt) {
  for (int map : {1, 7}) {
    eng::Director::getInstance()->reset();
    // Differs from both maps in the loop, so a scene that stored nothing would fail the check.
    Settings::gameLevel.set(5);
    run(map);
    EXPECT_EQ(Settings::gameLevel.get(), map);
  }
}

TEST_F(ShopSceneTest, LaysOutFourPacksTwoLabelsAndTheBottomButtons) {
  auto* scene = run();
  // One base height for each tag. The 32 added below is half the button's scaled height, 80 * 0.8
  // / 2, while the 80 taken off x is half its unscaled width. Pack 1 thus sits at (385, 195).
  const float baseY[] = {163, 303, 446, 587};
  for (int tag = 1; tag <= 4; ++tag) {
    eng::Node* b = node(scene, "buyButton" + std::to_string(tag));
    EXPECT_EQ(b->getTag(), tag);
    EXPECT_EQ(b->getScale(), 0.8f);
    EXPECT_EQ(b->getPosition(), eng::Vec2(480 - 80 - 15, baseY[tag - 1] + 32)) << tag;
  }
  EXPECT_EQ(node(scene, "backButton")->getPosition(), eng::Vec2(70, 45));
  EXPECT_EQ(node(scene, "playButton")->getPosition(), eng::Vec2(480 - 85 - 20, 45));
  EXPECT_EQ(node(scene, "lastLasersLabel")->getPosition(), eng::Vec2(110, 600));
  EXPECT_EQ(node(scene, "lastBombsLabel")->getPosition(), eng::Vec2(110, 460));
  EXPECT_EQ(node(scene, "lastBombsLabel")->getScale(), 0.4f);
  EXPECT_EQ(text(scene, "lastLasersLabel"), "0");
  // Building the shop must not ask the host for anything by itself.
  EXPECT_TRUE(hostCalls().empty());
}

TEST_F(ShopSceneTest, APackIsPaidFromTheStoredBalanceOrTheHostIsAsked) {
  struct Case {
    int tag;
    int balance;
    int balanceAfter;
    int bombs, lasers;  // charges after, from 2 and 2
    const char* bombsLabel;
    const char* lasersLabel;
  };
  // Each price is tried exactly, and packs 4 and 1 also one coin short, where nothing may change.
  // Pack 2 takes 18000 coins and adds 5 bombs and 10 lasers, so 2 and 2 become 7 and 12.
  const Case cases[] = {
      {4, 1000, 0, 2, 7, "0", "5"},      {4, 999, 999, 2, 2, "0", "0"},
      {3, 2000, 0, 7, 2, "5", "0"},      {2, 18000, 0, 7, 12, "5", "10"},
      {1, 50000, 0, 27, 27, "25", "25"}, {1, 49999, 49999, 2, 2, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pack " + std::to_string(c.tag) + " with " + std::to_string(c.balance));
    eng::Director::getInstance()->reset();
    // Drops the calls of the case before. Otherwise the top-up asked for at 999 coins would be
    // counted against the paid pack that follows.
    DesktopHost::shared()->clear();
    Settings::userCoint.set(c.balance);
    Settings::numberOfItemLeft.set(2);
    Settings::numberOfItemRight.set(2);
    auto* scene = run();
    // Every pack costs something, so an unchanged balance means a refusal.
    bool bought = c.balanceAfter != c.balance;
    // The coins and both charges in one commit.
    EXPECT_EQ(gametest::commitsBy([&] { buy(scene, c.tag); }), bought ? 1u : 0u);
    EXPECT_EQ(Settings::userCoint.get(), c.balanceAfter);
    EXPECT_EQ(Settings::numberOfItemLeft.get(), c.bombs);
    EXPECT_EQ(Settings::numberOfItemRight.get(), c.lasers);
    EXPECT_EQ(text(scene, "lastBombsLabel"), c.bombsLabel);
    EXPECT_EQ(text(scene, "lastLasersLabel"), c.lasersLabel);
    EXPECT_EQ(hostCalls(), bought ? Json::array() : Json::array({kShopTopUp}));
  }
}

// Settings add up over the purchases while the labels do not: two packs of 5 bombs store 10 but
// show 5, and the laser label falls back to 0 because the last pack holds no lasers.
TEST_F(ShopSceneTest, TheLabelsShowTheLatestPackOnly) {
  Settings::userCoint.set(10000);
  auto* scene = run();
  buy(scene, 4);
  buy(scene, 3);
  buy(scene, 3);
  EXPECT_EQ(Settings::userCoint.get(), 10000 - 1000 - 2000 - 2000);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 10);
  EXPECT_EQ(Settings::numberOfItemRight.get(), 5);
  EXPECT_EQ(text(scene, "lastBombsLabel"), "5");
  EXPECT_EQ(text(scene, "lastLasersLabel"), "0");
}

TEST_F(ShopSceneTest, BackKeepsTheMapAndPlayStartsTheBattle) {
  struct Case {
    const char* button;  // null: the back key
    Built next;
  };
  const Case cases[] = {
      {"backButton", {"ChooseCharacterScene", 8}},
      {nullptr, {"ChooseCharacterScene", 8}},
      {"playButton", {"GameScene", 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button ? c.button : "back key");
    eng::Director::getInstance()->reset();
    gametest::StandIns scenes;
    auto* scene = run(8);
    if (c.button) {
      eng::Node* b = node(scene, c.button);
      tap(b->getPosition());
      // Counted right after the tap with no frame in between, while all three actions are still on
      // the button.
      EXPECT_EQ(b->getNumberOfRunningActions(), 3u) << "press pulse, re-arm and its own pulse";
    } else {
      key(eng::KeyCode::KEY_BACK);
    }
    EXPECT_EQ(scenes.built(), std::vector<Built>{c.next});
    EXPECT_EQ(Settings::gameLevel.get(), 8);
  }
}

TEST_F(ShopSceneTest, PurchasesAreCreditedToTheStoredBalanceSaturating) {
  run();
  struct Case {
    int before;
    int amount;
    int after;
  };
  // The second case would pass the top of int by one, INT_MAX - 1 + 2, and must stop at INT_MAX.
  for (const Case& c : {Case{0, 3000, 3000}, Case{INT_MAX - 1, 2, INT_MAX}}) {
    Settings::userCoint.set(c.before);
    TAVIKJniHelper::onSMSResultCallback(0, c.amount);
    frames(1);
    EXPECT_EQ(Settings::userCoint.get(), c.after) << c.before << " + " << c.amount;
  }
}

}  // namespace
