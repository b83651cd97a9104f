#include "menus/home_scene.h"

#include <gtest/gtest.h>

#include "../shell/game_test_support.h"
#include "../shell/stand_in_scenes.h"
#include "shell/button_sprite.h"
#include "shell/desktop_pages.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"

namespace {

using Json = nlohmann::ordered_json;

class HomeSceneTest : public gametest::GameTest {
 protected:
  // The on and off sound pictures differ in size on purpose: the tests tell by the size which one
  // the button was created with.
  void SetUp() override {
    GameTest::SetUp();
    picture("home.jpg", 480, 800);
    picture("play.png", 200, 80);
    picture("otherGame.png", 90, 60);
    picture("top.png", 70, 50);
    picture("soundOn.png", 64, 40);
    picture("soundOff.png", 30, 30);
    picture("helf.png", 50, 44);
  }

  // One frame is run so that the scene is in place before a test taps it.
  HomeScene* run() {
    auto* scene = HomeScene::scene();
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }

  // ASSERT_NE cannot be used in a function that returns a value, so a failed lookup is reported
  // here and the null handed back.
  ButtonSprite* button(HomeScene* scene, const char* name) {
    auto* b = dynamic_cast<ButtonSprite*>(scene->getChildByName(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }

  void press(HomeScene* scene, const char* name) { tap(button(scene, name)->getPosition()); }
};

TEST_F(HomeSceneTest, BuildsFiveButtonsAroundPlay) {
  auto* scene = run();
  // The outer buttons stand 5 from the sides: otherGame.png is 90 wide, so x is 45 + 5 = 50. Both
  // rows take their height from play.png and otherGame.png, 180 above and 80 below, even for
  // top.png and soundOn.png, which are lower pictures.
  struct Case {
    const char* name;
    const char* picture;
    float x, y;
  };
  // play h 80, other h 60: the corners sit 20 inside the half heights.
  const Case cases[] = {
      {"playButton", "play.png", 240, 130},
      {"otherGameButton", "otherGame.png", 50, 130 + 40 + 30 - 20},
      {"topButton", "top.png", 480 - 35 - 5, 180},
      {"soundButton", "soundOn.png", 32 + 5, 130 - 40 - 30 + 20},
      {"helpButton", "helf.png", 480 - 25 - 5, 80},
  };
  for (const auto& c : cases) {
    ButtonSprite* b = button(scene, c.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pictureName(), c.picture) << c.name;
    EXPECT_EQ(b->getPosition(), eng::Vec2(c.x, c.y)) << c.name;
    EXPECT_EQ(b->getLocalZOrder(), 1) << c.name;
  }
  EXPECT_EQ(scene->getChildByName("background")->getLocalZOrder(), -1);
  // The fields are checked apart from the children, since a child can carry the right name while
  // the scene's own field is not set.
  Json fields;
  scene->inspectFields(fields);
  for (const char* f : {"topButton", "playButton", "soundButton", "otherGameButton", "helpButton"})
    EXPECT_EQ(fields[f], "ButtonSprite") << f;
}

TEST_F(HomeSceneTest, SoundOnAtBuildShowsTheAdAndStartsTheTitleMusic) {
  run();
  EXPECT_EQ(hostCalls(), Json::parse(R"([{"call": "showAdmob", "args": []}])"));
  // The volume has to be set before the music starts, and the comparison covers the order.
  Json expected = Json::parse(R"([{"op": "musicVolume", "value": 1},
                                  {"op": "playMusic", "file": "bg0.mp3", "loop": true}])");
  EXPECT_EQ(audioCalls(), expected);
}

TEST_F(HomeSceneTest, SoundOffAtBuildThenOnRestoresVolumeButStartsNoMusic) {
  // Set before the scene is built, because the build picks the picture and decides about the
  // music.
  Settings::soundPermiss.set(false);
  auto* scene = run();
  ButtonSprite* sound = button(scene, "soundButton");
  EXPECT_EQ(sound->pictureName(), "soundOff.png");
  EXPECT_EQ(countAudio("playMusic"), 0);

  press(scene, "soundButton");
  EXPECT_TRUE(Settings::soundPermiss.get());
  EXPECT_EQ(sound->pictureName(), "soundOn.png");
  // The swap keeps the off picture's size.
  EXPECT_EQ(sound->getContentSize(), eng::Size(30, 30));
  // The volume call is the last one recorded, so nothing was started after it.
  EXPECT_EQ(audioCalls().back(), Json::parse(R"({"op": "musicVolume", "value": 1})"));
  EXPECT_EQ(countAudio("playMusic"), 0);
}

TEST_F(HomeSceneTest, SoundButtonTogglesVolumePictureAndSetting) {
  auto* scene = run();
  ButtonSprite* sound = button(scene, "soundButton");
  press(scene, "soundButton");
  EXPECT_FALSE(Settings::soundPermiss.get());
  EXPECT_EQ(sound->pictureName(), "soundOff.png");
  EXPECT_EQ(sound->getContentSize(), eng::Size(64, 40));
  EXPECT_EQ(audioCalls().back(), Json::parse(R"({"op": "musicVolume", "value": 0})"));
  // The click still sounds with the switch off.
  frames(12);
  // The 12 frames just run are the 0.2 s press lock. Without them this press would click but leave
  // the switch off.
  press(scene, "soundButton");
  EXPECT_TRUE(Settings::soundPermiss.get());
  EXPECT_EQ(sound->pictureName(), "soundOn.png");
  EXPECT_EQ(clicks(), 2);
}

TEST_F(HomeSceneTest, HostButtonsAndBackKeyCallTheHost) {
  gametest::StandIns scenes;
  auto* scene = run();
  // The back key asks for the quit dialog; pressed again it closes it, and
  // never leaves the scene by itself.
  key(eng::KeyCode::KEY_OTHER);
  key(eng::KeyCode::KEY_BACK);
  ASSERT_NE(DesktopPage::current(), nullptr);
  EXPECT_EQ(DesktopPage::current()->getName(), "quitDialog");
  // This press closes the page without asking the host again, so showDialog stands only once in
  // the list at the end.
  key(eng::KeyCode::KEY_BACK);
  EXPECT_EQ(DesktopPage::current(), nullptr);
  frames(60);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
  // Other games: the game's page over the scene, closed by the back key.
  press(scene, "otherGameButton");
  ASSERT_NE(DesktopPage::current(), nullptr);
  EXPECT_EQ(DesktopPage::current()->getName(), "moreGames");
  key(eng::KeyCode::KEY_BACK);
  // The leaderboard: the desktop's score board.
  press(scene, "topButton");
  EXPECT_EQ(scenes.built(), std::vector<gametest::Built>({{"ScoreBoardScene", 1}}));
  EXPECT_EQ(hostCalls(), Json::parse(R"([{"call": "showAdmob", "args": []},
                                         {"call": "showDialog", "args": []},
                                         {"call": "moreGame", "args": []},
                                         {"call": "showTop", "args": []}])"));
}

TEST_F(HomeSceneTest, PlayAndHelpLeadToTheirScenes) {
  struct Case {
    const char* button;
    const char* next;
  };
  for (const Case& c : {Case{"playButton", "ChooseGameType"}, Case{"helpButton", "HelpScene"}}) {
    SCOPED_TRACE(c.button);
    eng::Director::getInstance()->reset();
    gametest::StandIns scenes;
    auto* scene = run();
    press(scene, c.button);
    EXPECT_EQ(scenes.built(), std::vector<gametest::Built>({{c.next, 1}}));
    frames(31);
    ASSERT_NE(gametest::StandIns::running(), nullptr);
    EXPECT_EQ(gametest::StandIns::running()->name(), c.next);
  }
}

// Two presses of play within 0.2 s, in one frame and in the next: one transition.
TEST_F(HomeSceneTest, TwoQuickPressesOfPlayStartOneTransition) {
  gametest::StandIns scenes;
  auto* scene = run();
  eng::Vec2 play = button(scene, "playButton")->getPosition();
  auto* d = eng::Director::getInstance();
  // The lift between the two landings makes the second an event of its own. Fingers landing
  // together would form one event, of which a button tests only the first touch.
  d->queueTouch(eng::TouchPhase::Began, 0, play);
  d->queueTouch(eng::TouchPhase::Ended, 0, play);
  d->queueTouch(eng::TouchPhase::Began, 1, play);
  d->queueTouch(eng::TouchPhase::Ended, 1, play);
  frames(1);
  // A third press, made when the transition has already begun. It adds neither a click nor a
  // scene, so the counts stay at 2 and 1.
  tap(play);
  EXPECT_EQ(scenes.built().size(), 1u);
  EXPECT_EQ(clicks(), 2);
  frames(40);
  EXPECT_EQ(gametest::StandIns::running()->name(), "ChooseGameType");
}

TEST_F(HomeSceneTest, PlaySoundWithKeyReachesTheHomeOverride) {
  auto* scene = run();
  // Drops the volume and title music calls of the build, so that the list shows only what
  // playSound does.
  audio_->clear();
  // Through a base pointer the calls reach the home scene's version only by virtual dispatch. That
  // version is silent with a key and without one.
  EGScene* base = scene;
  base->playSound("takeBlood.mp3", "soundPermiss");
  base->playSound("takeBlood.mp3");
  EXPECT_TRUE(audioCalls().empty());
}

// The home scene has no use for a purchase; its coins go to the stored balance.
TEST_F(HomeSceneTest, APurchaseGoesToTheStoredBalance) {
  auto* scene = run();
  TAVIKJniHelper::onSMSResultCallback(0, 3);
  // The callback comes from outside the frame loop, so a frame is run before the result is read.
  frames(1);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
  // The whole store is compared: the 3 coins are its only entry, so showing the home scene writes
  // no setting by itself.
  EXPECT_EQ(eng::SettingsStore::getInstance()->all(), nlohmann::ordered_json({{"userCoint", 3}}));
}

}  // namespace
