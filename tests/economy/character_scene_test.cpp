#include "economy/choose_character_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../shell/game_test_support.h"
#include "../shell/stand_in_scenes.h"
#include "battle/bullet.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "shell/button_sprite.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"

namespace {

using gametest::Built;
using Json = nlohmann::ordered_json;

// The request sent to the host when coins are short or the top-up button is pressed. It is
// compared whole, arguments included.
const Json kTopUp = Json::parse(R"({"call": "showTopUp", "args": [0, 3]})");

// Shared pictures, a way to open the screen, and readers that find nodes by name. A renamed node
// therefore fails here even if it looks the same on screen.
class CharacterSceneTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The expected positions in the layout test are reckoned from these sizes; changing one moves
    // the numbers there.
    const std::pair<const char*, std::pair<int, int>> pictures[] = {
        {"nen_nangcap.jpg", {480, 800}}, {"light.png", {300, 360}},
        {"left.png", {52, 70}},          {"right.png", {52, 70}},
        {"nangcap.png", {84, 64}},       {"back.png", {120, 70}},
        {"btnchoi.png", {170, 70}},      {"shopBtn.png", {170, 70}},
        {"muaKu3.png", {170, 70}},       {"tancong.png", {130, 30}},
        {"danh.png", {130, 30}},         {"phongthu.png", {130, 30}},
        {"HP_nen.png", {240, 24}},       {"HP_root.png", {232, 16}},
        {"sucmanh.png", {124, 32}},      {"capdo.png", {120, 34}},
        {"btnnangcap.png", {176, 56}},   {"nangcaphet.png", {130, 80}},
        {"muiten.png", {20, 24}},        {"sao.png", {38, 38}},
    };
    for (const auto& p : pictures) picture(p.first, p.second.first, p.second.second);
    // The heavy shot is 34 wide, which sets how far apart the side shots of a preview start.
    for (int k = 1; k <= 3; ++k) {
      const std::string n = std::to_string(k);
      picture("Ku" + n + ".png", 150, 156);
      picture("Ku_bottom" + n + ".png", 100, 110);
      picture("Ku" + n + "_maxDam.png", 34, 66);
      for (int t = 1; t <= 3; ++t)
        picture("Ku" + n + "_bullet" + std::to_string(t) + ".png", 20, 40);
    }
  }

  // The frame run here counts in the tests' timing: frames(5) after it makes 6, or 0.1 s. Settings
  // that the screen should open with must be stored before this call.
  ChooseCharacterScene* run(int map = 4) {
    auto* scene = ChooseCharacterScene::scene(map);
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }

  template <class T = eng::Node>
  static T* node(eng::Scene* scene, const std::string& name) {
    // A missing name and a node of the wrong type both give null. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    auto* n = dynamic_cast<T*>(scene->getChildByName(name));
    EXPECT_NE(n, nullptr) << name;
    return n;
  }

  void press(eng::Scene* scene, const char* name) {
    eng::Node* b = node(scene, name);
    // The upgrade button stands on its bottom edge.
    eng::Vec2 p = b->getPosition();
    // Moves from the anchor to the middle of the height. The upgrade button has its anchor at 0
    // and is 56 high, so the tap lands 28 above its position; for an anchor of 0.5 nothing is
    // added.
    p.y += (0.5f - b->getAnchorPoint().y) * b->getContentSize().height;
    tap(p);
  }

  static float percent(eng::Scene* scene, const char* bar) {
    return node<eng::ProgressTimer>(scene, bar)->getPercentage();
  }
  static std::string text(eng::Scene* scene, const char* label) {
    return node<eng::Label>(scene, label)->getString();
  }
  static int starsShown(eng::Scene* scene) {
    int n = 0;
    // All five star nodes exist for each character; the rating is how many of them are visible.
    for (int j = 0; j < 5; ++j) n += node(scene, "star" + std::to_string(j))->isVisible();
    return n;
  }
  // Bullets flying out of a preview, by picture.
  static std::vector<std::string> bullets(eng::Scene* scene, const char* preview) {
    std::vector<std::string> out;
    // The list keeps the order of the children: centre, left, right for each volley.
    for (eng::Node* child : node(scene, preview)->getChildren())
      out.push_back(child->pictureName());
    return out;
  }
};

TEST_F(CharacterSceneTest, LaysOutTheScreenFromThePictureSizes) {
  auto* scene = run();
  struct Case {
    const char* name;
    float x, y;
  };
  // back (70, 55); previews at y 55 + 160; portrait (122, 625) 150 x 156.
  const Case cases[] = {
      {"background", 240, 400},
      {"light", 175, 580},
      {"nextButton", 480 - 26 - 2, 510},
      {"previousButton", 26 + 2, 510},
      {"topUpButton", 310, 800 - 32 - 5},
      {"balanceLabel", 310 - 50, 763 - 32 + 20},
      {"backButton", 70, 55},
      {"playButton", 480 - 85 - 20, 55},
      {"portrait", 122, 625},
      {"currentPreview", 100, 215},
      {"nextPreview", 240, 215},
      {"attackCaption", 182, 625 - 78 - 40},
      {"strikeCaption", 182, 507 - 30},
      {"defenceCaption", 182, 507 - 60},
      {"attackCaptionFrame", 322, 507},
      {"defenceCaptionFrame", 322, 447},
      {"attackBar", 322, 507},
      {"defenceBar", 322, 447},
      {"powerCaption", 360, 285},
      {"levelCaption", 360 - 74.4f, 285 - 16 - 30},
      {"levelLabel", 360 - 74.4f + 120 + 10, 239 - 5},
      {"upgradeButton", 240 + 50 + 88, 215 - 55 + 12},
      {"star0", 122 + 75 + 10, 585},
      {"star4", 122 + 75 + 38 * 4 + 10, 585},
  };
  for (const Case& c : cases) {
    // For example, the upgrade button is at x 240 + 50 + 88 = 378: the next preview's centre, half
    // the ship's width and half the button's own. Its y is 215 - 55 + 12 = 172.
    eng::Vec2 p = node(scene, c.name)->getPosition();
    EXPECT_NEAR(p.x, c.x, 1e-3) << c.name;
    EXPECT_NEAR(p.y, c.y, 1e-3) << c.name;
  }
  // The arrow starts 10 beyond the scaled preview and swings right and back.
  eng::Node* arrow = node(scene, "upgradeArrow");
  EXPECT_EQ(arrow->getLocalZOrder(), 5);
  // The preview is drawn at 0.8, so its half width is 40 and the arrow starts at 150. run() has
  // already played one frame of the swing, which is the 20 / 18.
  EXPECT_NEAR(arrow->getPositionX(), 100 + 40 + 10 + 20.0f / 18, 1e-3);
  EXPECT_EQ(arrow->getPositionY(), 245);
  frames(23);
  // 24 frames after the start, counting the one in run(), the arrow is back where it began.
  EXPECT_NEAR(arrow->getPositionX(), 150, 1e-3);

  EXPECT_EQ(node(scene, "balanceLabel")->getAnchorPoint(), eng::Vec2(1, 0.5f));
  EXPECT_EQ(node(scene, "balanceLabel")->getScale(), 0.7f);
  // The price is a child of the button, so it is looked up there and its position is relative to
  // the button.
  eng::Node* price = node(scene, "upgradeButton")->getChildByName("upgradePriceLabel");
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->getPosition(), eng::Vec2(88 + 40, 25));
  EXPECT_EQ(node(scene, "upgradeButton")->getAnchorPoint(), eng::Vec2(0.5f, 0));
  EXPECT_EQ(node(scene, "currentPreview")->getScale(), 0.8f);
  // Opening the screen makes just this one call. Later tests rely on it: the log is not empty even
  // when no top-up was asked for.
  EXPECT_EQ(hostCalls(), Json::parse(R"([{"call": "hideAdmob", "args": []}])"));
}

TEST_F(CharacterSceneTest, OpensOnTheSquirrelWhateverWasChosenBefore) {
  // Character 3 is stored as the last choice, and opening the screen overwrites it with 1.
  Settings::curretCharacter.set(3);
  Settings::squirrelLevel.set(1);
  Settings::userCoint.set(1234);
  auto* scene = run();
  EXPECT_EQ(Settings::curretCharacter.get(), 1);
  EXPECT_EQ(scene->getShownCharacter(), 1);
  EXPECT_EQ(node(scene, "portrait")->pictureName(), "Ku1.png");
  EXPECT_EQ(text(scene, "balanceLabel"), "1234");
  EXPECT_EQ(text(scene, "levelLabel"), "1");
  // The first upgrade costs 2000 + 500 x 1.
  EXPECT_EQ(
      dynamic_cast<eng::Label*>(node(scene, "upgradeButton")->getChildByName("upgradePriceLabel"))
          ->getString(),
      "2500");
  EXPECT_EQ(starsShown(scene), 3);
  EXPECT_EQ(node(scene, "playButton")->pictureName(), "btnchoi.png");
  EXPECT_TRUE(node(scene, "upgradeButton")->isVisible());
}

TEST_F(CharacterSceneTest, StatBarsFollowTheCharacterTable) {
  struct Case {
    int character;
    int level;
    float attack, strike;
  };
  // Each row is a share of that character's own maximum, not of one common scale: 90 / 150 gives
  // 60, while 150 / 180 gives 83.3.
  const Case cases[] = {
      {1, 1, 60.0f, 110.0f / 170 * 100},  // squirrel: 90 of 150, 110 of 170
      {2, 4, 150.0f / 180 * 100, 150.0f / 180 * 100},
      {3, 7, 100.0f, 100.0f},  // lion: 200 of 200
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    // The screen opens on the squirrel, so the level is stored first and the loop below browses on
    // to the character wanted.
    Settings::characterLevel(c.character).set(c.level);
    auto* scene = run();
    while (scene->getShownCharacter() != c.character) scene->btnNextClicked();
    EXPECT_NEAR(percent(scene, "attackBar"), c.attack, 1e-4);
    EXPECT_NEAR(percent(scene, "strikeBar"), c.strike, 1e-4);
    // The defence bar is full in all three rows, whatever the character and level.
    EXPECT_EQ(percent(scene, "defenceBar"), 100.0f);
    EXPECT_EQ(text(scene, "levelLabel"), std::to_string(c.level));
  }
}

TEST_F(CharacterSceneTest, PreviewPicturesFollowTheLevel) {
  struct Case {
    int level;
    const char* centre;
    const char* side;
  };
  const Case cases[] = {
      {1, "Ku2_bullet1.png", "Ku2_bullet1.png"}, {3, "Ku2_bullet3.png", "Ku2_bullet3.png"},
      {4, "Ku2_maxDam.png", "Ku2_bullet1.png"},  {6, "Ku2_maxDam.png", "Ku2_bullet3.png"},
      {7, "Ku2_maxDam.png", "Ku2_maxDam.png"},
  };
  // No scene is needed, as the two functions work from character and level alone. From level 4 the
  // side picture is that of level - 3, so 6 gives bullet3, the same rule as for the volleys in
  // battle.
  for (const Case& c : cases) {
    EXPECT_EQ(Bullet::centrePicture(2, c.level), c.centre) << c.level;
    EXPECT_EQ(Bullet::sidePicture(2, c.level), c.side) << c.level;
  }
}

TEST_F(CharacterSceneTest, BothPreviewsFireEveryTenthOfASecond) {
  Settings::squirrelLevel.set(3);
  auto* scene = run();
  // Just long enough for one volley from each preview.
  frames(5);
  EXPECT_EQ(bullets(scene, "currentPreview"),
            std::vector<std::string>({"Ku1_bullet3.png", "Ku1_bullet3.png", "Ku1_bullet3.png"}));
  // The next preview shows level 3 + 1, where the centre turns heavy and the sides go back to
  // bullet1.
  EXPECT_EQ(bullets(scene, "nextPreview"),
            std::vector<std::string>({"Ku1_maxDam.png", "Ku1_bullet1.png", "Ku1_bullet1.png"}));
  // Centre at the middle of the ship; the sides one scaled centre-width apart.
  const auto& kids = node(scene, "nextPreview")->getChildren();
  EXPECT_EQ(kids[0]->getLocalZOrder(), -1);
  EXPECT_EQ(kids[0]->getScale(), 0.7f);
  // 34 x 0.7 = 23.8, so the sides start 11.9 to either side of the middle, 50.
  const float b = 34 * 0.7f;
  // They start 5 below the centre and drift 10 sideways for every 100 up.
  auto drift = [](eng::Node* n) { return (n->getPositionY() - (55 - 5)) / 10; };
  EXPECT_NEAR(kids[1]->getPositionX() + drift(kids[1]), 50 - b / 2, 1e-3);
  EXPECT_NEAR(kids[2]->getPositionX() - drift(kids[2]), 50 + b / 2, 1e-3);
  EXPECT_EQ(kids[1]->getRotation(), 358);
  EXPECT_EQ(kids[2]->getRotation(), 2);
  // Each volley flies 0.2 s and goes; two are in the air at a time.
  frames(60);
  // A volley lives 0.2 s and a new one comes each 0.1 s, so two volleys of three are alive. A
  // larger number would mean that shots are not removed.
  EXPECT_EQ(bullets(scene, "currentPreview").size(), 6u);
  EXPECT_EQ(bullets(scene, "nextPreview").size(), 6u);
  EXPECT_TRUE(node(scene, "upgradeArrow")->isVisible());
}

TEST_F(CharacterSceneTest, AtTheTopLevelOnlyTheCurrentPreviewFires) {
  Settings::squirrelLevel.set(7);
  auto* scene = run();
  // The upgrade button is hidden by the preview tick rather than when the screen is built, so the
  // tick has to have run.
  frames(5);
  EXPECT_EQ(node(scene, "nextPreview")->pictureName(), "nangcaphet.png");
  // The picture is swapped on the same node, which has to take on the new picture's size as well.
  EXPECT_EQ(node(scene, "nextPreview")->getContentSize(), eng::Size(130, 80));
  EXPECT_TRUE(bullets(scene, "nextPreview").empty());
  EXPECT_EQ(bullets(scene, "currentPreview").size(), 3u);
  EXPECT_FALSE(node(scene, "upgradeButton")->isVisible());
  EXPECT_FALSE(node(scene, "upgradeArrow")->isVisible());
}

TEST_F(CharacterSceneTest, BrowsingWrapsAroundAndStoresTheChoice) {
  auto* scene = run();
  struct Step {
    const char* button;
    int character;
    int stars;
    const char* play;
    bool upgrade;
  };
  // The steps build on each other. They pass both ends, 3 on to 1 and 1 back to 3. With nothing
  // bought, 2 and 3 are locked, so their play button shows a buying picture and there is no
  // upgrade.
  const Step steps[] = {
      {"nextButton", 2, 4, "shopBtn.png", false},     {"nextButton", 3, 5, "muaKu3.png", false},
      {"nextButton", 1, 3, "btnchoi.png", true},      {"previousButton", 3, 5, "muaKu3.png", false},
      {"previousButton", 2, 4, "shopBtn.png", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.character));
    press(scene, s.button);
    // 12 frames are 0.2 s, the time a pressed button stays locked. Without the wait the second
    // press of the same arrow would be ignored.
    frames(12);
    EXPECT_EQ(scene->getShownCharacter(), s.character);
    EXPECT_EQ(Settings::curretCharacter.get(), s.character);
    EXPECT_EQ(node(scene, "portrait")->pictureName(), "Ku" + std::to_string(s.character) + ".png");
    EXPECT_EQ(node(scene, "currentPreview")->pictureName(),
              "Ku_bottom" + std::to_string(s.character) + ".png");
    EXPECT_EQ(starsShown(scene), s.stars);
    EXPECT_EQ(node(scene, "playButton")->pictureName(), s.play);
    EXPECT_EQ(node(scene, "playButton")->getContentSize(), eng::Size(170, 70));
    EXPECT_EQ(node(scene, "upgradeButton")->isVisible(), s.upgrade);
  }
}

// The keys: the play button first; left and right browse the pilots as the
// arrows' buttons do wherever the focus is, up and down go through the rest,
// back included.
// A locked pilot hides the upgrade button, and a focus on it goes back to play.
TEST_F(CharacterSceneTest, KeysStartOnPlayAndLeftAndRightBrowseThePilots) {
  auto* scene = run();
  // Gives a readable word when nothing has the focus instead of following a null pointer.
  auto focus = [scene] {
    const eng::Node* f = scene->getFocusedNode();
    return f ? f->getName() : "none";
  };
  EXPECT_EQ(focus(), "playButton");
  // Going up from play leads to upgrade and then to top-up; S goes back down one step.
  key(eng::KeyCode::KEY_UP_ARROW);
  EXPECT_EQ(focus(), "upgradeButton");
  key(eng::KeyCode::KEY_PAD_DPAD_UP);
  EXPECT_EQ(focus(), "topUpButton");
  key(eng::KeyCode::KEY_S);
  EXPECT_EQ(focus(), "upgradeButton");

  // The count is taken just before the key, so the difference belongs to that key press alone.
  const int clicksBefore = clicks();
  key(eng::KeyCode::KEY_RIGHT_ARROW);
  EXPECT_EQ(scene->getShownCharacter(), 2);
  EXPECT_EQ(clicks(), clicksBefore + 1) << "pressed as a tap";
  EXPECT_EQ(focus(), "playButton") << "the elephant is locked: no upgrade button";
  // Lets the pressed arrow unlock before the next browsing key. From 2 the first left gives 1, and
  // the second wraps round to 3.
  frames(12);
  key(eng::KeyCode::KEY_PAD_DPAD_LEFT);
  frames(12);
  key(eng::KeyCode::KEY_A);
  EXPECT_EQ(scene->getShownCharacter(), 3);
  EXPECT_EQ(Settings::curretCharacter.get(), 3);
  EXPECT_EQ(focus(), "playButton");
  // Back lies beside play, where left and right do not go: down reaches it.
  key(eng::KeyCode::KEY_DOWN_ARROW);
  EXPECT_EQ(focus(), "backButton");
  // Down from the last stop goes round to play again.
  key(eng::KeyCode::KEY_PAD_DPAD_DOWN);
  EXPECT_EQ(focus(), "playButton");
}

TEST_F(CharacterSceneTest, UpgradesCostFiveHundredPerLevelPlusTwoThousand) {
  struct Case {
    int level;
    int balance;
    bool sound;
    int levelAfter;
    int balanceAfter;
    bool topUp;
  };
  // Level 1 costs 2500 and level 6 costs 5000. The first two rows pay with the exact price, the
  // third keeps 9000 - 5000 = 4000, and the last is one coin short: nothing is taken and the host
  // is asked for a top-up.
  const Case cases[] = {
      {1, 2500, true, 2, 0, false},
      {6, 5000, true, 7, 0, false},
      {6, 9000, false, 7, 4000, false},
      {1, 2499, true, 1, 2499, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " with " + std::to_string(c.balance));
    // The scene, the host log and the audio log are cleared between rows, or a top-up or sound
    // from an earlier row could be counted in a later one.
    eng::Director::getInstance()->reset();
    DesktopHost::shared()->clear();
    audio_->clear();
    Settings::squirrelLevel.set(c.level);
    Settings::userCoint.set(c.balance);
    Settings::soundPermiss.set(c.sound);
    auto* scene = run();
    // The level and the coins paid for it in one commit.
    EXPECT_EQ(gametest::commitsBy([&] { press(scene, "upgradeButton"); }), c.topUp ? 0u : 1u);
    EXPECT_EQ(Settings::squirrelLevel.get(), c.levelAfter);
    EXPECT_EQ(Settings::userCoint.get(), c.balanceAfter);
    EXPECT_EQ(scene->getBalance(), c.balanceAfter);
    EXPECT_EQ(text(scene, "balanceLabel"), std::to_string(c.balanceAfter));
    EXPECT_EQ(text(scene, "levelLabel"), std::to_string(c.levelAfter));
    // Compared as a truth value because the last call differs: after a paid upgrade it is still
    // the one made on opening.
    EXPECT_EQ(hostCalls().back() == kTopUp, c.topUp);
    // The effect plays only for a paid upgrade with sound switched on; the third row pays in
    // silence.
    EXPECT_EQ(countAudio("playEffect", "upgrade.mp3"), c.sound && !c.topUp ? 1 : 0);
  }
}

TEST_F(CharacterSceneTest, TheTopLevelCannotBeUpgraded) {
  // A level stored past the top (a save from elsewhere) is the top level: its
  // price is never reckoned from the stored number.
  eng::SettingsStore::getInstance()->setIntegerForKey("SquirrelLevel", INT_MAX);
  Settings::lionLevel.set(7);
  Settings::lionLocked.set(false);
  // Plenty of coins, so a refusal below can only come from the level.
  Settings::userCoint.set(100000);
  auto* scene = run();
  EXPECT_EQ(text(scene, "levelLabel"), "7");
  // The price shown is that of level 7: 2000 + 500 x 7.
  EXPECT_EQ(
      dynamic_cast<eng::Label*>(node(scene, "upgradeButton")->getChildByName("upgradePriceLabel"))
          ->getString(),
      "5500");
  frames(6);
  press(scene, "upgradeButton");  // hidden by the preview tick
  EXPECT_EQ(Settings::squirrelLevel.get(), 7);
  // Browsing to the open lion shows its upgrade button until the next tick; a
  // press in that moment must not take it past the top level.
  frames(12);
  // Back from the squirrel wraps round to the lion, unlocked above and already at level 7.
  scene->btnPreviousClicked();
  ASSERT_TRUE(node(scene, "upgradeButton")->isVisible());
  // Calls the handler directly, in the moment before the tick hides the button, so the handler
  // itself has to refuse.
  scene->btnUpgradeClicked();
  EXPECT_EQ(Settings::lionLevel.get(), 7);
  EXPECT_EQ(Settings::userCoint.get(), 100000);
  frames(6);
  EXPECT_FALSE(node(scene, "upgradeButton")->isVisible());
}

TEST_F(CharacterSceneTest, BuyingALockedCharacterNeedsItsFullPrice) {
  struct Case {
    int character;
    int balance;
    bool bought;
  };
  // The elephant costs 20000 and the lion 30000. Each is tried with the exact price and with one
  // coin less.
  const Case cases[] = {{2, 20000, true}, {2, 19999, false}, {3, 30000, true}, {3, 29999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.character) + " with " + std::to_string(c.balance));
    eng::Director::getInstance()->reset();
    DesktopHost::shared()->clear();
    // Drops what the last row stored. Otherwise the elephant bought in the first row would still
    // be open in the second.
    eng::SettingsStore::getInstance()->close();
    Settings::userCoint.set(c.balance);
    // From here on, scenes the screen leads to are recorded by name and number, so the test can
    // tell staying from leaving.
    gametest::StandIns scenes;
    auto* scene = run(6);
    while (scene->getShownCharacter() != c.character) scene->btnNextClicked();
    const Settings::BoolKey& lock =
        c.character == 2 ? Settings::elephantLocked : Settings::lionLocked;
    // The unlocking and the payment go out in one commit, so neither can be stored without the
    // other; a refusal commits nothing.
    EXPECT_EQ(gametest::commitsBy([&] { press(scene, "playButton"); }), c.bought ? 1u : 0u);
    EXPECT_EQ(lock.get(), !c.bought);
    EXPECT_TRUE(scenes.built().empty()) << "the scene stays";
    if (c.bought) {
      EXPECT_EQ(Settings::userCoint.get(), 0);
      EXPECT_EQ(text(scene, "balanceLabel"), "0");
      EXPECT_EQ(node(scene, "playButton")->pictureName(), "btnchoi.png");
      EXPECT_TRUE(node(scene, "upgradeButton")->isVisible());
      // Only the call from opening the screen: buying with enough coins asks for no top-up.
      EXPECT_EQ(hostCalls().size(), 1u);
      // The same button now has a second meaning. Once it has unlocked, pressing it plays on to
      // the shop with the map number given to run().
      frames(12);
      press(scene, "playButton");
      EXPECT_EQ(scenes.built(), std::vector<Built>({{"ShopScene", 6}}));
    } else {
      EXPECT_EQ(Settings::userCoint.get(), c.balance);
      EXPECT_EQ(hostCalls().back(), kTopUp);
      EXPECT_FALSE(node(scene, "upgradeButton")->isVisible());
    }
  }
}

TEST_F(CharacterSceneTest, PlayTakesTheMapNumberOnToTheShop) {
  gametest::StandIns scenes;
  // 9 differs from the default of run(), so a fixed number in the screen would show up.
  auto* scene = run(9);
  EXPECT_EQ(scene->getMapNumber(), 9);
  press(scene, "playButton");
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"ShopScene", 9}}));
}

TEST_F(CharacterSceneTest, BackDependsOnTheGameType) {
  struct Case {
    const char* type;  // null: never stored
    bool key;
    const char* next;
  };
  // A type that was never stored behaves like the story: back leads to the map. The back key and
  // the button are both tried for free play and must agree.
  const Case cases[] = {
      {nullptr, false, "ChooseMapScene"},
      {"StoryLine", true, "ChooseMapScene"},
      {"PlayFree", false, "ChooseGameType"},
      {"PlayFree", true, "ChooseGameType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type ? c.type : "unset") + (c.key ? " key" : " button"));
    eng::Director::getInstance()->reset();
    // Without this the type stored by one row would still be there in the next.
    eng::SettingsStore::getInstance()->close();
    if (c.type) Settings::gameType.set(c.type);
    gametest::StandIns scenes;
    auto* scene = run();
    if (c.key)
      key(eng::KeyCode::KEY_BACK);
    else
      press(scene, "backButton");
    // The recorded number is 1 for both destinations, not the map 4 that run() opened with.
    EXPECT_EQ(scenes.built(), std::vector<Built>({{c.next, 1}}));
  }
}

TEST_F(CharacterSceneTest, TopUpAsksTheHostAndPurchasesAreCreditedSaturating) {
  Settings::userCoint.set(100);
  auto* scene = run();
  press(scene, "topUpButton");
  EXPECT_EQ(hostCalls().back(), kTopUp);

  struct Case {
    int before;
    int amount;
    int after;
  };
  // The second row would reach INT_MAX + 290, past what an int can hold, so the sum has to stop at
  // INT_MAX. The third starts at the limit and must stay there.
  for (const Case& c :
       {Case{100, 5000, 5100}, Case{INT_MAX - 10, 300, INT_MAX}, Case{INT_MAX, INT_MAX, INT_MAX}}) {
    // Changes the store behind the open scene's back, so the checks below also show that the
    // purchase makes the scene read its balance afresh.
    Settings::userCoint.set(c.before);
    TAVIKJniHelper::onSMSResultCallback(7, c.amount);
    // The scene is given one frame to take up the new balance before its label is read.
    frames(1);
    EXPECT_EQ(Settings::userCoint.get(), c.after) << c.before << " + " << c.amount;
    EXPECT_EQ(scene->getBalance(), c.after);
    EXPECT_EQ(text(scene, "balanceLabel"), std::to_string(c.after));
  }
}

}  // namespace
