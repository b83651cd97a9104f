/*
 * Takes a running battle through its stops and exits: pause and resume, the buy box, defeat,
 * free-play game over, rebirth and the moves to other scenes. Each test gets its battle from
 * playing(), which fills the lists and then empties the audio and host-call records, so that what
 * is counted afterwards comes from the act under test. The tests press buttons and keys or call
 * the scene's handlers directly, then read flags, panels, labels, stored settings and those
 * records. A setting that the battle reads while it is being built has to be stored before
 * playing() is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../shell/stand_in_scenes.h"
#include "battle_fixture.h"
#include "engine/action.h"
#include "engine/label.h"
#include "shell/button_sprite.h"
#include "shell/settings_keys.h"

namespace {

using battletest::BattleTest;
using eng::Vec2;
using Json = nlohmann::ordered_json;

class FlowTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (const char* button : {"choitiep.png", "menu.png", "taisinh.png", "mantiep.png"})
      picture(button, 120, 50);
  }

  // A battle a few seconds in, with something on every list the pause names.
  GameScene* playing(const std::string& gameType = "StoryLine") {
    // The battle runs its 30 frames before the extras go in, so they stand exactly where they were
    // put when the test begins.
    GameScene* s = start(gameType);
    frames(30);
    monster(Vec2(100, 600), 50);
    // Helper bullets stand still, so this one gets a slow fall of about 10 points a second.
    // Without it, the check that a paused bullet keeps its height would prove nothing.
    enemyBullet(Vec2(400, 700), 1)->runAction(eng::MoveBy::create(10, Vec2(0, -100)));
    auto* coin = TPSprite::create("coin.png");
    s->addChild(coin);
    s->coins.push_back(coin);
    auto* item = TPSprite::create("item0.png");
    s->addChild(item);
    s->items.push_back(item);
    auto* rocket = TPSprite::create("rocket1.png");
    s->addChild(rocket);
    s->rockets.push_back(rocket);
    // The monster and bullet helpers add to kept_ themselves; the rocket is made here by hand, so
    // its reference is taken here.
    kept_.emplace_back(rocket);
    // Clearing comes last, so that the music and host calls of the battle's own start do not count
    // in the tests.
    audio_->clear();
    DesktopHost::shared()->clear();
    return s;
  }

  std::vector<std::string> hostCallNames() const {
    std::vector<std::string> names;
    for (const Json& c : hostCalls()) names.push_back(c["call"]);
    return names;
  }

  std::vector<std::string> audioOps() const {
    std::vector<std::string> ops;
    for (const Json& c : audioCalls()) ops.push_back(c["op"]);
    return ops;
  }

  // Every node the pause stops, and the scene.
  std::vector<const eng::Node*> pausedByPause(const GameScene* s) const {
    // Built from the lists as they stand at the call, so a volley fired between the pause and the
    // resume checks would be covered too.
    std::vector<const eng::Node*> v{s, s->player, s->powerBar, s->shieldBar, s->magnetBar};
    for (auto* n : s->enemyBullets) v.push_back(n);
    for (auto* n : s->playerBullets) v.push_back(n);
    for (auto* n : s->monsters) v.push_back(n);
    for (auto* n : s->coins) v.push_back(n);
    for (auto* n : s->items) v.push_back(n);
    return v;
  }

  // A button's position is in its parent's coordinates. Going through the parent gives the right
  // screen point for buttons on the scene and for those on a panel alike.
  void pressButton(ButtonSprite* b) { tap(b->getParent()->convertToWorldSpace(b->getPosition())); }
};

// Runs the same script twice, once with the pause and continue buttons and once with the back key
// for both steps, since either way in must have the same effects and the same way out.
TEST_F(FlowTest, PauseStopsTheListedNodesAndKeepsTheBackKey) {
  for (const bool byKey : {false, true}) {
    GameScene* s = playing();
    if (byKey)
      key(eng::KeyCode::KEY_BACK);
    else
      pressButton(s->pauseButton);
    EXPECT_TRUE(s->paused);
    EXPECT_TRUE(s->pausePanel->isVisible());
    EXPECT_TRUE(s->dimOverlay->isVisible());
    for (const eng::Node* n : pausedByPause(s)) EXPECT_TRUE(n->isPaused()) << n->getName();
    // Rockets are on no list the pause names.
    EXPECT_FALSE(s->rockets[0]->isPaused());
    // The order is part of the check: the advert call comes before the pop-up call.
    const std::vector<std::string> host{"showAdmob", "showPopup"};
    EXPECT_EQ(hostCallNames(), host);
    EXPECT_EQ(countAudio("pauseMusic"), 1);
    EXPECT_EQ(countAudio("pauseAllEffects"), 1);

    // Nothing moves, the tick does not run, no volley, no score.
    const size_t shots = s->playerBullets.size();
    // Baselines for the 30 frames that follow: a running tick would lower the tile, a running
    // action would lower the bullet, and the fire timer would add shots.
    const float y = s->background1->getPositionY();
    const float bullet = s->enemyBullets[0]->getPositionY();
    frames(30);
    EXPECT_EQ(s->playerBullets.size(), shots);
    EXPECT_EQ(s->background1->getPositionY(), y);
    EXPECT_EQ(s->enemyBullets[0]->getPositionY(), bullet);

    // The panel's pop-up still plays: the panel is not paused.
    EXPECT_FLOAT_EQ(s->pausePanel->getScale(), 1.0f);

    // Pressing pause again does nothing while the panel is up.
    DesktopHost::shared()->clear();
    // Called directly, so that the handler's own guard is tested and not whether a press can still
    // reach the button under the panel.
    s->btnPauseClicked();
    EXPECT_TRUE(hostCallNames().empty());

    if (byKey)
      key(eng::KeyCode::KEY_BACK);
    else
      pressButton(s->continueButton);
    EXPECT_FALSE(s->paused);
    EXPECT_FALSE(s->pausePanel->isVisible());
    EXPECT_FALSE(s->dimOverlay->isVisible());
    for (const eng::Node* n : pausedByPause(s)) EXPECT_FALSE(n->isPaused()) << n->getName();
    EXPECT_EQ(hostCallNames().back(), "hideAdmob");
    EXPECT_EQ(countAudio("resumeMusic"), 1);
    EXPECT_EQ(countAudio("resumeAllEffects"), 1);
    const float resumedAt = s->background1->getPositionY();
    // The tick is already running again by the time the press or key returns, so the tile has
    // moved below y. The next single frame then has to take off exactly 4, which shows that the
    // tick runs once a frame after the resume and not twice.
    EXPECT_LT(resumedAt, y);
    frames(1);
    EXPECT_EQ(s->background1->getPositionY(), resumedAt - 4);
  }
}

// Whatever opens it (a press, a key, the tick, a timed call), a panel is drawn
// small on the frame it first shows on, then pops up to its full size.
TEST_F(FlowTest, EveryPanelAndTheBoxShowSmallOnTheirFirstFrame) {
  // Gives the buy box a picture of known size, as two kinds of case below open it.
  picture("nen_buyItems.png", 380, 300);
  auto* d = eng::Director::getInstance();
  // Touches go in one frame at a time, so that the frame the panel shows on is
  // the one looked at.
  auto pressOnly = [d](const ButtonSprite* b) {
    const Vec2 p = b->getParent()->convertToWorldSpace(b->getPosition());
    d->queueTouch(eng::TouchPhase::Began, 0, p);
    d->queueTouch(eng::TouchPhase::Ended, 0, p);
  };
  // The pointer to member names the panel to watch, so that one loop can serve panels held in
  // different fields of the scene.
  struct Case {
    const char* what;
    const char* gameType;
    TPSprite* GameScene::*panel;
    std::function<void(GameScene*)> open;
  };
  const Case cases[] = {
      {"pause button", "StoryLine", &GameScene::pausePanel,
       [&](GameScene* s) { pressOnly(s->pauseButton); }},
      {"back key", "StoryLine", &GameScene::pausePanel,
       [d](GameScene*) {
         // Press and release are both queued without running a frame, which leaves it to the loop
         // below to step up to the first frame that shows the panel.
         d->queueKey(eng::KeyCode::KEY_BACK, true);
         d->queueKey(eng::KeyCode::KEY_BACK, false);
       }},
      {"defeat in the tick", "StoryLine", &GameScene::defeatPanel,
       [this](GameScene* s) {
         // With 5 blood left, a hit of 9 ends the battle in the next tick.
         s->player->setBlood(5);
         enemyBullet(s->player->getPosition(), 9);
       }},
      {"game over in the tick", "PlayFree", &GameScene::gameOverPanel,
       [this](GameScene* s) {
         s->player->setBlood(5);
         enemyBullet(s->player->getPosition(), 9);
       }},
      {"victory after the boss", "StoryLine", &GameScene::victoryPanel,
       [](GameScene* s) { s->handlewhenBossDied(); }},
      {"box, no bomb left", "StoryLine", &GameScene::buyItemBox,
       [&](GameScene* s) { pressOnly(s->bombButton); }},
      {"box again, after closing to nothing", "StoryLine", &GameScene::buyItemBox,
       [&](GameScene* s) {
         // A box that was closed has shrunk to scale 0. Opening it again has to start from 0.7 and
         // not from what the closing left, so the box is taken through a full open and close
         // first.
         s->openBuyItemBox();
         frames(30);
         s->btnCloseClicked();
         frames(30);
         ASSERT_FLOAT_EQ(s->buyItemBox->getScale(), 0);
         pressOnly(s->bombButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameScene* s = playing(c.gameType);
    TPSprite* panel = s->*c.panel;
    c.open(s);
    // Stops on the very frame the panel appears. Some cases open it in a later frame, and the
    // limit of 400 makes a panel that never shows fail the assert below instead of looping for
    // ever.
    for (int i = 0; i < 400 && !panel->isVisible(); ++i) frames(1);
    ASSERT_TRUE(panel->isVisible());
    // 0.7 at once; at most one frame's step of the rise towards 1.2.
    EXPECT_GE(panel->getScale(), 0.7f);
    // The upper bound catches a panel drawn once at full size before its pop-up starts. Fifteen
    // frames later the rise and the settling back to 1 are over.
    EXPECT_LE(panel->getScale(), 0.75f);
    frames(15);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
  }
}

// Each block starts a battle of its own, puts it in one state and sends the back key. Only the
// buying state may react; the other two must stay as they are.
TEST_F(FlowTest, TheBackKeyInEveryStateOfTheBattle) {
  {  // buying: resumes, the box stays with its buttons
    GameScene* s = playing();
    s->buyItemBox->setVisible(true);
    s->openBuyItemBox();
    ASSERT_TRUE(s->paused);
    key(eng::KeyCode::KEY_BACK);
    EXPECT_FALSE(s->paused);
    // Two separate things are checked: `paused` is the battle's own flag, isPaused() tells whether
    // the scene node is stopped. The back key has to undo both.
    EXPECT_FALSE(s->isPaused());
    EXPECT_FALSE(s->dimOverlay->isVisible());
    EXPECT_TRUE(s->buyItemBox->isVisible());
  }
  {  // defeated: nothing
    GameScene* s = playing();
    s->overGame();
    // overGame() makes sounds of its own, so the record is emptied again to leave just what the
    // key causes.
    audio_->clear();
    key(eng::KeyCode::KEY_BACK);
    EXPECT_FALSE(s->paused);
    EXPECT_FALSE(s->pausePanel->isVisible());
    EXPECT_TRUE(s->defeatPanel->isVisible());
    EXPECT_TRUE(audioCalls().empty());
  }
  {  // won, with the victory panel up: nothing
    GameScene* s = playing();
    // No battle is won here: showing the panel and the overlay by hand is enough for the key to be
    // ignored, so that rule rests on what is visible.
    s->victoryPanel->setVisible(true);
    s->dimOverlay->setVisible(true);
    key(eng::KeyCode::KEY_BACK);
    EXPECT_FALSE(s->paused);
    EXPECT_FALSE(s->pausePanel->isVisible());
  }
}

TEST_F(FlowTest, ADefeatStoresTheCoinsAndStopsTheBattle) {
  // With the sound switched off the defeat is the same, and silent.
  for (const bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    eng::Director::getInstance()->reset();
    // Stored before playing(), because the battle takes its sound setting while it is being set
    // up.
    Settings::soundPermiss.set(sound);
    Settings::userCoint.set(0);
    GameScene* s = playing();
    // The coin label's text is the purse itself: nothing else is set to 321, yet that is the sum
    // stored at the defeat.
    s->coinLabel->setString("321");
    s->player->setBlood(5);
    enemyBullet(s->player->getPosition(), 9);
    frames(1);
    EXPECT_EQ(Settings::userCoint.get(), 321);
    EXPECT_TRUE(s->isPaused());
    EXPECT_TRUE(s->defeatPanel->isVisible());
    EXPECT_TRUE(s->dimOverlay->isVisible());
    EXPECT_FALSE(s->player->isVisible());
    // The effects are paused before the defeat sound starts; the other way round the pause would
    // catch that sound as well.
    const std::vector<std::string> ops{"pauseMusic", "pauseAllEffects", "playEffect"};
    EXPECT_EQ(audioOps(), sound ? ops : std::vector<std::string>{});
    EXPECT_EQ(countAudio("playEffect", "overGame.mp3"), sound ? 1 : 0);
    frames(20);
    EXPECT_FLOAT_EQ(s->defeatPanel->getScale(), 1.0f);
  }
}

// A defeat does not stop the same nodes as a pause: the monsters stop with the scene, while enemy
// bullets keep their actions and the `paused` flag stays false.
TEST_F(FlowTest, ADefeatStopsEverythingButTheBullets) {
  GameScene* s = playing();
  s->player->setBlood(5);
  enemyBullet(s->player->getPosition(), 9);
  frames(1);
  for (const Monster* m : s->monsters) EXPECT_TRUE(m->isPaused());
  EXPECT_FALSE(s->enemyBullets[0]->isPaused()) << "bullets keep flying";
  EXPECT_FALSE(s->gameOverPanel->isVisible());
  EXPECT_FALSE(s->paused) << "the pause flag is for the pause panel and the box";

  // Neither the drag nor the tick works now.
  const float y = s->background1->getPositionY();
  auto* d = eng::Director::getInstance();
  // The drag starts on the player, where it would normally take hold, and then moves far off. The
  // player must not end up at the finger.
  d->queueTouch(eng::TouchPhase::Began, 0, s->player->getPosition());
  frames(1);
  d->queueTouch(eng::TouchPhase::Moved, 0, Vec2(10, 10));
  frames(1);
  EXPECT_NE(s->player->getPosition(), Vec2(10, 10));
  EXPECT_EQ(s->background1->getPositionY(), y);
}

// `best` is what the panel shows and `storesBest` tells whether the key is written. Only a score
// above the stored one counts: 151 beats 150, while 150 against 150 leaves it alone. A score of 0
// with nothing stored shows 0 and creates no key.
TEST_F(FlowTest, AFreePlayGameOverKeepsTheBestScoreRule) {
  struct Case {
    int score;
    int stored;  // -1: none stored
    int best;
    bool storesBest;
  };
  const Case cases[] = {
      {0, -1, 0, false},
      {150, 150, 150, false},
      {151, 150, 151, true},
      {10, 150, 150, false},
  };
  for (const auto& c : cases) {
    eng::SettingsStore::getInstance()->close();
    if (c.stored >= 0) Settings::hightScore.set(c.stored);
    GameScene* s = playing("PlayFree");
    s->score = c.score;
    s->coinsCollected = 17;
    s->coinLabel->setString("321");
    // overGame() is called directly, so the count holds its commits alone and none from a tick
    // around it.
    const uint64_t commits = gametest::commitsBy([&] { s->overGame(); });
    const std::string at = std::to_string(c.score) + " vs " + std::to_string(c.stored);
    // The coins and a new best in one commit.
    EXPECT_EQ(commits, 1u) << at;
    EXPECT_EQ(Settings::userCoint.get(), 321) << at;
    EXPECT_TRUE(s->gameOverPanel->isVisible()) << at;
    EXPECT_FALSE(s->defeatPanel->isVisible()) << at;
    EXPECT_EQ(s->gameOverCoinLabel->getString(), "17") << at;
    EXPECT_EQ(s->gameOverScoreLabel->getString(), std::to_string(c.score)) << at;
    EXPECT_EQ(s->gameOverBestLabel->getString(), std::to_string(c.best)) << at;
    const bool stored = eng::SettingsStore::getInstance()->all().contains("hightScore");
    EXPECT_EQ(stored, c.stored >= 0 || c.storesBest) << at;
    // With nothing stored, max(-1, 0) gives 0, which is what the setting reads as without a key.
    // For 10 against 150 it stays 150.
    EXPECT_EQ(Settings::hightScore.get(), std::max(c.stored, c.best)) << at;
    ASSERT_FALSE(hostCalls().empty());
    // The score goes to the host after every game over, a new best or not.
    EXPECT_EQ(hostCalls().back()["call"], "insertTop") << at;
    EXPECT_EQ(hostCalls().back()["args"][0], c.score) << at;
  }
}

// 1999 falls one short, 2000 is just enough and leaves 0, and 2500 leaves 500. Both game types are
// tried, as each has its own panel with its own rebirth button.
TEST_F(FlowTest, RebirthCostsTwoThousandCoins) {
  for (const int coins : {1999, 2000, 2500}) {
    for (const char* type : {"StoryLine", "PlayFree"}) {
      GameScene* s = playing(type);
      s->coinLabel->setString(std::to_string(coins));
      s->score = 40;
      s->overGame();
      // The entry's own blink would mix with the rebirth's.
      s->player->stopAllActions();
      DesktopHost::shared()->clear();
      audio_->clear();
      pressButton(s->isStoryMode() ? s->defeatRebirthButton : s->gameOverRebirthButton);
      const std::string at = std::to_string(coins) + " " + type;
      // Too few coins lead to the top-up call alone: the battle stays stopped, the panel stays up
      // and the purse is untouched.
      if (coins < 2000) {
        const std::vector<std::string> host{"showTopUp"};
        EXPECT_EQ(hostCallNames(), host) << at;
        EXPECT_EQ(hostCalls()[0]["args"], Json::array({0, 3})) << at;
        EXPECT_TRUE(s->isPaused()) << at;
        EXPECT_TRUE(s->dimOverlay->isVisible()) << at;
        EXPECT_TRUE((s->isStoryMode() ? s->defeatPanel : s->gameOverPanel)->isVisible()) << at;
        EXPECT_EQ(s->coinLabel->getString(), std::to_string(coins)) << at;
        continue;
      }
      EXPECT_TRUE(hostCallNames().empty()) << at;
      EXPECT_EQ(s->coinLabel->getString(), std::to_string(coins - 2000)) << at;
      // The new sum is stored at once as well as shown, so leaving the battle now would not give
      // the 2000 back.
      EXPECT_EQ(Settings::userCoint.get(), coins - 2000) << at;
      EXPECT_FALSE(s->defeatPanel->isVisible()) << at;
      EXPECT_FALSE(s->gameOverPanel->isVisible()) << at;
      EXPECT_FALSE(s->dimOverlay->isVisible()) << at;
      EXPECT_EQ(s->player->getBlood(), 200) << at;
      EXPECT_FLOAT_EQ(hpPercent(), 100) << at;
      EXPECT_FALSE(s->isPaused()) << at;
      for (const Monster* m : s->monsters) EXPECT_FALSE(m->isPaused()) << at;
      EXPECT_EQ(countAudio("resumeMusic"), 1) << at;
      EXPECT_EQ(countAudio("resumeAllEffects"), 1) << at;
      // Five blinks over 2 s from the press, then the player stays in sight.
      int hides = 0;
      bool was = true;
      // 125 frames are a little over 2 s at 60 a second, enough to see the last blink end.
      for (int i = 0; i < 125; ++i) {
        frames(1);
        // Counts the changes from visible to hidden, so a blink that hides the player for several
        // frames adds one.
        hides += was && !s->player->isVisible();
        was = s->player->isVisible();
      }
      EXPECT_EQ(hides, 5) << at;
      EXPECT_TRUE(s->player->isVisible()) << at;
      // The score goes on from where it stood.
      if (!s->isStoryMode()) {
        EXPECT_GT(s->score, 40) << at;
      }
    }
  }
}

TEST_F(FlowTest, ThePanelButtonsLeadOnByName) {
  gametest::StandIns scenes;
  {  // menu from the pause panel: the coins picked up are not stored
    // Leaving by the menu is not a defeat: the label says 777, but the key is never written.
    GameScene* s = playing();
    s->coinLabel->setString("777");
    pressButton(s->pauseButton);
    pressButton(s->pauseMenuButton);
    EXPECT_FALSE(eng::SettingsStore::getInstance()->all().contains("userCoint"));
    EXPECT_EQ(countAudio("playMusic", "bg0.mp3"), 1);
    // Gives the change of scene time to finish before the running scene is looked up.
    frames(40);
    ASSERT_NE(gametest::StandIns::running(), nullptr);
    EXPECT_EQ(gametest::StandIns::running()->name(), "ChooseGameType");
  }
  {  // next map, from the victory panel of map 3
    eng::SettingsStore::getInstance()->setIntegerForKey("game_level", 3);
    GameScene* s = playing();
    s->victoryPanel->setVisible(true);
    s->dimOverlay->setVisible(true);
    pressButton(s->nextMapButton);
    EXPECT_FALSE(s->victoryPanel->isVisible());
    EXPECT_FALSE(s->dimOverlay->isVisible());
    EXPECT_EQ(countAudio("playMusic", "bg0.mp3"), 1);
    frames(40);
    ASSERT_NE(gametest::StandIns::running(), nullptr);
    EXPECT_EQ(gametest::StandIns::running()->name(), "ChooseCharacterScene");
    // The next map travels as the scene's argument: 3 + 1 = 4.
    EXPECT_EQ(gametest::StandIns::running()->arg(), 4);
  }
  {  // after map 10
    // winGame() is called directly, so no tenth map has to be played to reach the end scene.
    playing()->winGame();
    frames(40);
    ASSERT_NE(gametest::StandIns::running(), nullptr);
    EXPECT_EQ(gametest::StandIns::running()->name(), "GameEnd");
  }
  const std::vector<gametest::Built> built{
      {"ChooseGameType", 1}, {"ChooseCharacterScene", 4}, {"GameEnd", 1}};
  // The whole list is compared, so a scene built twice or in another order fails too.
  EXPECT_EQ(scenes.built(), built);
}

TEST_F(FlowTest, AScenesNotThereYetLeavesTheBattleAsItIs) {
  // With the table empty, none of the three ways out finds its scene.
  SceneTable::clear();
  GameScene* s = playing();
  s->victoryPanel->setVisible(true);
  s->dimOverlay->setVisible(true);
  // Capturing starts after the battle is set up, so the count below holds only what the three
  // calls print, one line each.
  testing::internal::CaptureStderr();
  pressButton(s->nextMapButton);
  s->btnMenuClicked();
  s->winGame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  // Enough frames for a change of scene to show, had one been started by mistake.
  frames(40);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), s);
  EXPECT_TRUE(s->victoryPanel->isVisible());
  EXPECT_TRUE(s->dimOverlay->isVisible());
  EXPECT_EQ(countAudio("playMusic"), 0);
}

}  // namespace
