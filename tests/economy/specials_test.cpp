/*
 * Tests the bomb, the laser and the box that sells charges for both, by calling the battle scene's
 * click handlers directly and stepping frames. A press with a charge left spends it and raises
 * bombActive or laserActive; a press without one opens the box and pauses the battle. Coins are
 * read from the HUD label as well as from the settings, since pickups reach the label before they
 * are stored. Durations are counted at 60 frames a second, with checks placed just before and just
 * after the moment something should end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "battle_fixture.h"
#include "shell/button_sprite.h"

namespace {

using economytest::BattleTest;
using SpecialsTest = BattleTest;

// Keeps the order of the scene's children, which the bomb test relies on: entry 0 is the explosion
// that goes off first.
std::vector<eng::Node*> explosions(eng::Node* scene) {
  std::vector<eng::Node*> out;
  for (eng::Node* n : scene->getChildren()) {
    if (n->getName() == "bombExplosion") out.push_back(n);
  }
  return out;
}

TEST_F(SpecialsTest, BombSetsOffFourExplosionsAndHurtsUntilTheFirstEnds) {
  Settings::numberOfItemLeft.set(2);
  start();
  scene->itemLeftClicked();
  EXPECT_TRUE(scene->bombActive);
  EXPECT_EQ(countAudio("playEffect", "bombEffecting.mp3"), 1);
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 1);
  EXPECT_EQ(scene->bombCountLabel->getString(), "1");

  const auto shown = explosions(scene);
  ASSERT_EQ(shown.size(), 4u);
  // The explosions alternate between three quarters and one quarter of the 480 width and climb by
  // 200 each time.
  const eng::Vec2 places[] = {{360, 170}, {120, 370}, {360, 570}, {120, 770}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i]->getPosition(), places[i]);
    EXPECT_FLOAT_EQ(shown[i]->getScale(), 2.0f);
    EXPECT_FALSE(shown[i]->isVisible());
    EXPECT_LT(shown[i]->getLocalZOrder(), scene->player->getLocalZOrder());
    // An explosion leaves the scene when it ends. The extra reference keeps the pointer valid for
    // the checks after that, and the loop at the end of the test gives it back.
    shown[i]->retain();
  }
  // One after another, 0.2 s apart, each 0.8 s long.
  frames(13);
  EXPECT_TRUE(shown[0]->isVisible());
  EXPECT_FALSE(shown[1]->isVisible());
  frames(12);
  EXPECT_TRUE(shown[1]->isVisible());
  EXPECT_EQ(shown[0]->pictureName(), "ex3.png");
  frames(33);  // 58 frames
  EXPECT_TRUE(scene->bombActive);
  // Now at frame 61. The first explosion ran from 0.2 s to 1.0 s, frame 60, and its end clears
  // bombActive although the other three are still to finish. The last ends at 1.6 s, frame 96,
  // within the 40 frames stepped below.
  frames(3);
  EXPECT_FALSE(scene->bombActive);
  EXPECT_EQ(shown[0]->getParent(), nullptr);
  EXPECT_EQ(shown[1]->getParent(), scene);
  frames(40);
  EXPECT_TRUE(explosions(scene).empty());
  EXPECT_FALSE(scene->bombActive);
  for (auto* e : shown) e->release();
}

// Both bombs share the one bombActive flag. The second starts at frame 30 and its own first
// explosion would end at frame 90, but the first bomb clears the flag for both at frame 60.
TEST_F(SpecialsTest, SecondBombIsCutShortByTheFirstOnesExplosion) {
  Settings::numberOfItemLeft.set(2);
  start();
  scene->itemLeftClicked();
  frames(30);
  scene->itemLeftClicked();
  EXPECT_EQ(Settings::numberOfItemLeft.get(), 0);
  EXPECT_EQ(explosions(scene).size(), 8u);
  frames(31);  // the first bomb's first explosion has ended
  EXPECT_FALSE(scene->bombActive);
  EXPECT_EQ(explosions(scene).size(), 7u);
}

TEST_F(SpecialsTest, NoChargeLeftOpensTheBoxAndAnOpenBoxBlocksBothSpecials) {
  struct Case {
    const char* name;
    bool bomb;
    const Settings::IntKey* charges;
  };
  const Case cases[] = {{"bomb", true, &Settings::numberOfItemLeft},
                        {"laser", false, &Settings::numberOfItemRight}};
  for (const auto& c : cases) {
    start();
    if (c.bomb) {
      scene->itemLeftClicked();
    } else {
      scene->itemRightClicked();
    }
    EXPECT_TRUE(scene->dimOverlay->isVisible()) << c.name;
    EXPECT_TRUE(scene->buyItemBox->isVisible()) << c.name;
    EXPECT_TRUE(scene->paused) << c.name;
    EXPECT_FALSE(scene->bombActive || scene->laserActive) << c.name;
    EXPECT_EQ(countAudio("playEffect"), 0) << c.name;
    // The pop-up: down to 0.7, up to 1.2, settling at 1.
    float low = 2, high = 0;
    // The box moves although the battle is paused. Its scale is sampled once a frame and the
    // extremes can fall between two frames, hence the tolerances; the starting values of low and
    // high lie outside the range the scale passes through.
    for (int i = 0; i < 14; ++i) {
      frames(1);
      low = std::min(low, scene->buyItemBox->getScale());
      high = std::max(high, scene->buyItemBox->getScale());
    }
    EXPECT_NEAR(low, 0.7f, 0.05f) << c.name;
    EXPECT_NEAR(high, 1.2f, 0.02f) << c.name;
    EXPECT_FLOAT_EQ(scene->buyItemBox->getScale(), 1.0f) << c.name;
    EXPECT_EQ(c.charges->get(), 0) << c.name;

    // With the box up, even a charge does nothing.
    Settings::numberOfItemLeft.set(1);
    Settings::numberOfItemRight.set(1);
    scene->itemLeftClicked();
    scene->itemRightClicked();
    EXPECT_FALSE(scene->bombActive || scene->laserActive) << c.name;
    // The pop-up has finished by now, so a running action would mean that a press had opened the
    // box again.
    EXPECT_EQ(scene->buyItemBox->getNumberOfRunningActions(), 0u) << c.name;
    EXPECT_EQ(Settings::numberOfItemLeft.get() + Settings::numberOfItemRight.get(), 2) << c.name;
    // The next case needs both counts at zero again, or its press would fire the special and not
    // open the box.
    Settings::numberOfItemLeft.set(0);
    Settings::numberOfItemRight.set(0);
  }
}

TEST_F(SpecialsTest, LaserBeamsForEightSecondsWithTheCharactersLaserPicture) {
  Settings::numberOfItemRight.set(1);
  start();
  scene->itemRightClicked();
  EXPECT_TRUE(scene->laserActive);
  EXPECT_EQ(countAudio("playEffect", "laserEffecting.mp3"), 1);
  EXPECT_EQ(Settings::numberOfItemRight.get(), 0);
  EXPECT_EQ(scene->laserCountLabel->getString(), "0");
  EXPECT_TRUE(scene->laserBorder->isVisible());
  EXPECT_EQ(scene->player->pictureName(), "Ku_bottom1A.png");
  // 20 above the centre of the laser picture, 100 x 130.
  for (const eng::Node* n :
       {static_cast<eng::Node*>(scene->laserBorder), static_cast<eng::Node*>(scene->shieldEffect),
        static_cast<eng::Node*>(scene->aura)}) {
    // The centre of a 100 by 130 picture is (50, 65), and 20 above it gives 85. When the normal
    // picture returns, the three nodes must move back down to 75.
    EXPECT_EQ(n->getPosition(), eng::Vec2(50, 85)) << n->getName();
  }
  frames(4);
  EXPECT_EQ(scene->laserBeam->pictureName(), "laserRoot_2.png");
  frames(6);
  EXPECT_EQ(scene->laserBeam->pictureName(), "laserRoot_1.png");

  // With the 10 frames already run this makes 479, one short of the 480 in eight seconds. The two
  // frames after it cross the end.
  frames(8 * 60 - 11);
  EXPECT_TRUE(scene->laserActive);
  frames(2);
  EXPECT_FALSE(scene->laserActive);
  EXPECT_FALSE(scene->laserBorder->isVisible());
  EXPECT_EQ(scene->laserBeam->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(scene->player->pictureName(), "Ku_bottom1.png");
  for (const eng::Node* n :
       {static_cast<eng::Node*>(scene->laserBorder), static_cast<eng::Node*>(scene->shieldEffect),
        static_cast<eng::Node*>(scene->aura)}) {
    EXPECT_EQ(n->getPosition(), eng::Vec2(50, 75)) << n->getName();
  }
}

// The first laser's end at frame 480 clears the flag and the border for both. The picture waits
// for the second laser, started at frame 240, and changes back at frame 720; the checks fall at
// frames 481 and 721.
TEST_F(SpecialsTest, SecondLaserKeepsThePictureLongerButTheBeamEndsWithTheFirst) {
  Settings::numberOfItemRight.set(2);
  start();
  scene->itemRightClicked();
  frames(4 * 60);
  scene->itemRightClicked();
  EXPECT_EQ(Settings::numberOfItemRight.get(), 0);
  frames(4 * 60 + 1);
  EXPECT_FALSE(scene->laserActive);
  EXPECT_FALSE(scene->laserBorder->isVisible());
  EXPECT_EQ(scene->player->pictureName(), "Ku_bottom1A.png");
  frames(4 * 60);
  EXPECT_EQ(scene->player->pictureName(), "Ku_bottom1.png");
  EXPECT_FALSE(scene->laserActive);
}

TEST_F(SpecialsTest, LaserPressedWithNoChargeWhileItRunsFreezesTheBeamButNotTheDamage) {
  Settings::numberOfItemRight.set(1);
  start();
  scene->itemRightClicked();
  frames(61);
  scene->itemRightClicked();
  EXPECT_TRUE(scene->buyItemBox->isVisible());
  // The refused press stops the beam's animation but leaves laserActive set, so the picture noted
  // here must still be showing after the box has closed.
  EXPECT_EQ(scene->laserBeam->getNumberOfRunningActions(), 0u);
  const std::string frozen = scene->laserBeam->pictureName();
  scene->btnCloseClicked();
  frames(30);
  EXPECT_FALSE(scene->buyItemBox->isVisible());
  EXPECT_TRUE(scene->laserActive);
  EXPECT_TRUE(scene->laserBorder->isVisible());
  EXPECT_EQ(scene->laserBeam->pictureName(), frozen);
  frames(8 * 60);
  EXPECT_FALSE(scene->laserActive);
}

TEST_F(SpecialsTest, BuyBoxPaysFromTheCoinLabel) {
  struct Case {
    const char* name;
    int tag;
    int stored;    // userCoint when the battle began
    int pickedUp;  // coins collected since
    int charges;   // before
    bool bought;
    int balanceAfter;  // stored and shown
  };
  // A bomb costs 2000 and a laser 1000. In the last case the 1990 stored would not pay for a bomb,
  // but 30 pickups bring the label to 2020, which leaves 20.
  const Case cases[] = {
      {"bomb at its price", 1, 2000, 0, 0, true, 0},
      {"bomb a coin short", 1, 1999, 0, 0, false, 1999},
      {"laser at its price", 2, 1000, 0, 3, true, 0},
      {"laser a coin short", 2, 999, 0, 3, false, 999},
      {"pickups count", 1, 1990, 30, 0, true, 20},
  };
  for (const auto& c : cases) {
    Settings::userCoint.set(c.stored);
    const Settings::IntKey& key =
        c.tag == 1 ? Settings::numberOfItemLeft : Settings::numberOfItemRight;
    Settings::numberOfItemLeft.set(0);
    Settings::numberOfItemRight.set(0);
    key.set(c.charges);
    start();
    for (int i = 0; i < c.pickedUp; ++i) addCoin({240, 220});
    // Takes the added coins into the label. It has to run before the box opens, so that the
    // purchase can count them.
    scene->itemStep();
    scene->openBuyItemBox();
    // Opening the box pauses the battle, which shows the host's banner and pop-up.
    DesktopHost::shared()->clear();

    auto* button = scene->buyItemBox->getChildByTag(c.tag);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(gametest::commitsBy([&] { scene->btnBuyItemsClicked(button); }), c.bought ? 1u : 0u)
        << c.name;
    eng::Label* counter = c.tag == 1 ? scene->bombCountLabel : scene->laserCountLabel;
    const int charges = c.charges + (c.bought ? 1 : 0);
    EXPECT_EQ(key.get(), charges) << c.name;
    EXPECT_EQ(counter->getString(), std::to_string(charges)) << c.name;
    EXPECT_EQ(coinText(), std::to_string(c.balanceAfter)) << c.name;
    // A refused purchase leaves the stored balance as it was, while a paid one stores what the
    // label shows, pickups included.
    EXPECT_EQ(Settings::userCoint.get(), c.bought ? c.balanceAfter : c.stored) << c.name;
    const auto expectedHost =
        c.bought ? nlohmann::ordered_json::array()
                 : nlohmann::ordered_json::parse(R"([{"call":"showTopUp","args":[0,3]}])");
    EXPECT_EQ(hostCalls(), expectedHost) << c.name;
    EXPECT_TRUE(scene->buyItemBox->isVisible()) << c.name;
    EXPECT_TRUE(scene->dimOverlay->isVisible()) << c.name;
  }
}

TEST_F(SpecialsTest, CloseShrinksTheBoxAwayAndClearsTheOverlay) {
  start();
  scene->itemLeftClicked();
  // Lets the pop-up settle at full size, so the shrinking checked below starts from 1.
  frames(15);
  scene->btnCloseClicked();
  frames(3);
  EXPECT_TRUE(scene->buyItemBox->isVisible());
  EXPECT_LT(scene->buyItemBox->getScale(), 1.0f);
  frames(4);
  EXPECT_FALSE(scene->buyItemBox->isVisible());
  EXPECT_FALSE(scene->dimOverlay->isVisible());
  EXPECT_FALSE(scene->paused);
  EXPECT_EQ(scene->buyItemBox->getScale(), 0);
  // The specials answer again.
  Settings::numberOfItemLeft.set(1);
  scene->itemLeftClicked();
  EXPECT_TRUE(scene->bombActive);
}

TEST_F(SpecialsTest, PurchaseResultIsCreditedToTheLabelAndStoredWithoutWrapping) {
  struct Case {
    const char* name;
    int stored, pickedUp, amount, after;
  };
  // The sum is stored, pickups and amount: 700 + 2 + 50 gives 752. The last two cases differ in
  // that one would overflow int and must stop at INT_MAX, while the other reaches it exactly.
  const Case cases[] = {
      {"a pack", 500, 0, 300, 800},
      {"with this battle's pickups", 700, 2, 50, 752},
      {"at the top of the range", INT_MAX - 10, 0, 100, INT_MAX},
      {"exactly to the top", INT_MAX - 100, 0, 100, INT_MAX},
  };
  for (const auto& c : cases) {
    Settings::userCoint.set(c.stored);
    start();
    for (int i = 0; i < c.pickedUp; ++i) addCoin({240, 220});
    scene->itemStep();
    // The box is closed: the result is credited all the same.
    ASSERT_FALSE(scene->buyItemBox->isVisible());
    scene->onSMSResultCallback(0, c.amount);
    EXPECT_EQ(Settings::userCoint.get(), c.after) << c.name;
    EXPECT_EQ(coinText(), std::to_string(c.after)) << c.name;
  }

  // From the host's own thread, carried onto the main loop.
  Settings::userCoint.set(10);
  start();
  std::thread host([] { EGScene::postPurchaseResult(1, 90); });
  // Once joined, the result has been posted, yet the label still reads 10. Only the next frame on
  // the main loop adds the 90.
  host.join();
  EXPECT_EQ(coinText(), "10");
  frames(1);
  EXPECT_EQ(coinText(), "100");
  EXPECT_EQ(Settings::userCoint.get(), 100);
}

}  // namespace
