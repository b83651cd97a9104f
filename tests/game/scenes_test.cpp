// Every scene of the game, as registered by name: a completed purchase is
// credited exactly once wherever it lands, while the scene runs and while a
// fade leads into it or out of it.
#include "game/scenes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../shell/game_test_support.h"
#include "battle/game_scene.h"
#include "economy/choose_character_scene.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "shell/coins.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {

class ScenesTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
    registerScenes();
  }
  void TearDown() override {
    SceneTable::clear();
    GameTest::TearDown();
  }

  // The balance a scene shows, for the scenes that show one.
  static std::optional<int> shownBalance(eng::Scene* scene) {
    if (auto* battle = dynamic_cast<GameScene*>(scene))
      return Coins::parse(battle->coinLabel->getString());
    if (auto* character = dynamic_cast<ChooseCharacterScene*>(scene)) {
      auto* label = dynamic_cast<eng::Label*>(character->getChildByName("balanceLabel"));
      EXPECT_NE(label, nullptr);
      EXPECT_EQ(character->getBalance(), Coins::parse(label ? label->getString() : ""));
      return character->getBalance();
    }
    return std::nullopt;
  }

  // The host completes a purchase of `coins` from its own thread; the game
  // takes it over at the start of the next frame.
  void purchase(int coins) {
    TAVIKJniHelper::onSMSResultCallback(0, coins);
    frames(1);
  }
};

enum class When { Running, FadingIn, FadingOut };

TEST_F(ScenesTest, APurchaseIsCreditedOnceOnEverySceneAndAcrossEveryFade) {
  auto* director = eng::Director::getInstance();
  for (const std::string& name : SceneTable::names()) {
    for (When when : {When::Running, When::FadingIn, When::FadingOut}) {
      const char* how = when == When::Running    ? "running"
                        : when == When::FadingIn ? "fading in"
                                                 : "fading out";
      SCOPED_TRACE(name + " " + how);
      director->reset();
      eng::SettingsStore::getInstance()->close();
      Settings::firstTime.set(false);
      Settings::userCoint.set(700);
      Settings::gameType.set(Settings::kStoryLine);

      if (when == When::FadingIn) {
        director->runWithScene(eng::Scene::create());
        frames(1);
      }
      eng::Scene* scene = SceneTable::build(name, 1);
      ASSERT_NE(scene, nullptr);
      if (when == When::FadingIn) {
        director->replaceScene(eng::TransitionFade::create(0.5f, scene));
      } else {
        director->runWithScene(scene);
        frames(1);
        if (when == When::FadingOut)
          director->replaceScene(eng::TransitionFade::create(0.5f, eng::Scene::create()));
      }
      frames(1);
      ASSERT_EQ(director->getRunningScene()->isTransition(), when != When::Running);
      const int before = Settings::userCoint.get();

      purchase(1000);
      EXPECT_EQ(Settings::userCoint.get(), before + 1000);
      // The fade ends, the scene keeps running: nothing is credited twice or lost.
      frames(45);
      EXPECT_EQ(Settings::userCoint.get(), before + 1000);
      if (when != When::FadingOut) {
        ASSERT_EQ(director->getRunningScene(), scene) << "the scene moved on by itself";
        const std::optional<int> shown = shownBalance(scene);
        if (shown) {
          EXPECT_EQ(*shown, before + 1000);
        }
      }
    }
  }
}

// A battle that has started another scene stores no more coins: its count
// would overwrite a purchase credited to the scene coming in.
TEST_F(ScenesTest, ABattleLeavingStoresNothingOverAPurchaseCreditedDuringItsFade) {
  Settings::firstTime.set(false);
  Settings::userCoint.set(700);
  Settings::gameType.set(Settings::kStoryLine);
  auto* battle = static_cast<GameScene*>(SceneTable::build(SceneName::kGameScene, 1));
  eng::Director::getInstance()->runWithScene(battle);
  frames(1);
  battle->btnMenuClicked();
  frames(1);
  ASSERT_TRUE(battle->isLeaving());
  purchase(1000);
  EXPECT_EQ(Settings::userCoint.get(), 1700);
  // A shot hits home while the battle fades out.
  battle->overGame();
  EXPECT_EQ(Settings::userCoint.get(), 1700);
  EXPECT_FALSE(battle->defeatPanel->isVisible());
}

}  // namespace
