#include "menus/choose_map_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../shell/game_test_support.h"
#include "../shell/stand_in_scenes.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "shell/button_sprite.h"
#include "shell/settings_keys.h"

namespace {

using gametest::Built;
using Json = nlohmann::ordered_json;

class ChooseMapSceneTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    picture("nen_bando.jpg", 480, 800);
    picture("dong2.png", 480, 1700);
    picture("dong1.png", 480, 1600);
    for (int n = 2; n <= 11; ++n) picture("plan" + std::to_string(n) + ".png", 100, 80);
    picture("UI_HandBook_Part2-copy-2.png", 30, 36);
    picture("back.png", 120, 70);
  }

  ChooseMapScene* run() {
    auto* scene = ChooseMapScene::scene();
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }

  static ButtonSprite* planet(ChooseMapScene* scene, int map) {
    auto* b = dynamic_cast<ButtonSprite*>(
        scene->getMap()->getChildByName("planet" + std::to_string(map)));
    EXPECT_NE(b, nullptr) << map;
    return b;
  }

  static eng::Vec2 onScreen(eng::Node* n) {
    return n->getParent()->convertToWorldSpace(n->getPosition());
  }

  void touch(eng::TouchPhase phase, float y, float x = 460) {
    eng::Director::getInstance()->queueTouch(phase, 0, eng::Vec2(x, y));
    frames(1);
  }
};

TEST_F(ChooseMapSceneTest, BuildsTheStripsAndTenPlanetsWithLocksFromSettings) {
  Settings::mapUnlocked(3).set(true);
  Settings::mapUnlocked(1).set(false);  // map 1 has no lock, whatever is stored
  auto* scene = run();
  EXPECT_EQ(hostCalls(), Json::parse(R"([{"call": "hideAdmob", "args": []}])"));
  EXPECT_EQ(scene->getMap()->getPosition(), eng::Vec2(0, 0));
  EXPECT_EQ(scene->getMapHeight(), 3300);
  EXPECT_EQ(scene->getMap()->getChildByName("lowerStrip")->getPosition(), eng::Vec2(240, 0));
  EXPECT_EQ(scene->getMap()->getChildByName("upperStrip")->getPosition(), eng::Vec2(240, 1700));
  EXPECT_EQ(scene->getChildByName("backButton")->getPosition(), eng::Vec2(410, 70));

  const eng::Vec2 points[] = {{137, 209},  {145, 510},  {170, 890},  {305, 1153}, {145, 1449},
                              {129, 1697}, {201, 2041}, {177, 2457}, {225, 2825}, {177, 3161}};
  for (int map = 1; map <= 10; ++map) {
    SCOPED_TRACE(map);
    ButtonSprite* p = planet(scene, map);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTag(), map);
    EXPECT_EQ(p->pictureName(), "plan" + std::to_string(map + 1) + ".png");
    EXPECT_EQ(p->getPosition(), points[map - 1]);
    eng::Node* lock = p->getChildByName("lock");
    EXPECT_EQ(lock != nullptr, map != 1 && map != 3);
    if (lock) {
      EXPECT_EQ(lock->getPosition(), eng::Vec2(50, 40));
    }
  }
}

TEST_F(ChooseMapSceneTest, AnOpenPlanetStoresItsMapAndLeadsToTheCharacterScene) {
  Settings::mapUnlocked(6).set(true);
  struct Case {
    int map;
    float scroll;  // how far the map is dragged first, from off the planets
  };
  for (const Case& c : {Case{1, 0}, Case{6, -1297}}) {
    SCOPED_TRACE(c.map);
    eng::Director::getInstance()->reset();
    gametest::StandIns scenes;
    auto* scene = run();
    touch(eng::TouchPhase::Began, 700);
    touch(eng::TouchPhase::Moved, 700 + c.scroll);
    touch(eng::TouchPhase::Ended, 700 + c.scroll);
    ButtonSprite* p = planet(scene, c.map);
    EXPECT_EQ(scene->getMap()->getPositionY(), c.scroll);
    audio_->clear();
    tap(onScreen(p));
    EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseCharacterScene", c.map}}));
    EXPECT_EQ(Settings::mapType.get(), c.map);
    EXPECT_EQ(clicks(), 1);
    EXPECT_GT(p->getScale(), 1.0f);
  }
}

// The planet reacts on touch-down, so the drag never gets to scroll.
TEST_F(ChooseMapSceneTest, ADragStartingOnAnOpenPlanetSelectsIt) {
  gametest::StandIns scenes;
  auto* scene = run();
  eng::Vec2 p = onScreen(planet(scene, 1));
  touch(eng::TouchPhase::Began, p.y, p.x);
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseCharacterScene", 1}}));
  touch(eng::TouchPhase::Moved, p.y - 300, p.x);
  touch(eng::TouchPhase::Ended, p.y - 300, p.x);
  EXPECT_EQ(scene->getMap()->getPositionY(), 0);
  EXPECT_EQ(scenes.built().size(), 1u);
}

TEST_F(ChooseMapSceneTest, ALockedPlanetClicksTwiceAndOnlyWobbles) {
  gametest::StandIns scenes;
  auto* scene = run();
  ButtonSprite* locked = planet(scene, 2);
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    tap(onScreen(locked));
    EXPECT_EQ(clicks(), 2 * press);
    EXPECT_GT(locked->getScale(), 1.0f);
    frames(20);
    EXPECT_EQ(locked->getScale(), 1.0f);
  }
  EXPECT_TRUE(scenes.built().empty());
  EXPECT_FALSE(eng::SettingsStore::getInstance()->all().contains("MapType"));
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
}

// Locks are read when the scene is built: a map opened meanwhile shows on the
// next visit.
TEST_F(ChooseMapSceneTest, LocksAreReadOncePerVisit) {
  gametest::StandIns scenes;
  auto* scene = run();
  Settings::mapUnlocked(2).set(true);
  tap(onScreen(planet(scene, 2)));
  EXPECT_TRUE(scenes.built().empty());

  eng::Director::getInstance()->reset();
  scene = run();
  EXPECT_EQ(planet(scene, 2)->getChildByName("lock"), nullptr);
  tap(onScreen(planet(scene, 2)));
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseCharacterScene", 2}}));
}

TEST_F(ChooseMapSceneTest, TheMapFollowsTheFingerAndSnapsBackOnLift) {
  // H = 3300, so the map may rest between 800 - 3300 = -2500 and 0.
  struct Case {
    const char* what;
    std::vector<float> moves;  // finger y after each move, from 700
    float whileDown;
    float afterLift;
  };
  const Case cases[] = {
      {"within the ends", {650, 400}, -300, -300},
      {"down past the upper end", {200, -400, -2100}, -2800, -2500},
      {"up past the lower end", {750, 900}, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Director::getInstance()->reset();
    auto* scene = run();
    touch(eng::TouchPhase::Began, 700);
    for (float y : c.moves) touch(eng::TouchPhase::Moved, y);
    EXPECT_EQ(scene->getMap()->getPosition(), eng::Vec2(0, c.whileDown));
    touch(eng::TouchPhase::Ended, c.moves.back());
    EXPECT_EQ(scene->getMap()->getPosition(), eng::Vec2(0, c.afterLift));
  }
}

// The strips' pictures set how far the map scrolls, yet with either missing
// or damaged the map still scrolls to planet 10, which shows whole and leads
// on to map 10.
TEST_F(ChooseMapSceneTest, TheLastPlanetIsReachedWhateverBecameOfTheStrips) {
  struct Case {
    const char* what;
    const char* lower;  // dong2.png: "" missing, "junk" damaged, else kept
    const char* upper;  // dong1.png
    float height;
  };
  const Case cases[] = {
      {"both strips", "keep", "keep", 3300},    {"no lower strip", "", "keep", 3221},
      {"no upper strip", "keep", "", 3221},     {"no strips", "", "", 3221},
      {"damaged strips", "junk", "junk", 3221},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Director::getInstance()->reset();
    eng::TextureCache::getInstance()->removeAll();
    Settings::mapUnlocked(10).set(true);
    for (const auto& [file, what] : {std::pair{"dong2.png", c.lower}, {"dong1.png", c.upper}}) {
      const std::string kept = file == std::string("dong2.png") ? "1700" : "1600";
      std::filesystem::remove(dir_ / file);
      if (std::string(what) == "keep") picture(file, 480, std::stoi(kept));
      if (std::string(what) == "junk") std::ofstream(dir_ / file) << "not a picture at all";
    }
    gametest::StandIns scenes;
    auto* scene = run();
    EXPECT_EQ(scene->getMapHeight(), c.height);
    touch(eng::TouchPhase::Began, 700);
    touch(eng::TouchPhase::Moved, -4000);
    touch(eng::TouchPhase::Ended, -4000);
    const eng::Vec2 at = onScreen(planet(scene, 10));
    EXPECT_LE(at.y + 40, 800) << at.y;
    EXPECT_GE(at.y - 40, 0) << at.y;
    frames(12);
    tap(at);
    EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseCharacterScene", 10}}));
  }
}

// No cancel handler: the map stays where it was dragged until a touch is lifted.
TEST_F(ChooseMapSceneTest, ACancelledTouchLeavesTheMapWhereItWas) {
  auto* scene = run();
  touch(eng::TouchPhase::Began, 400);
  touch(eng::TouchPhase::Moved, 650);
  touch(eng::TouchPhase::Cancelled, 650);
  EXPECT_EQ(scene->getMap()->getPositionY(), 250);
  frames(30);
  EXPECT_EQ(scene->getMap()->getPositionY(), 250);
  tap(eng::Vec2(460, 400));
  EXPECT_EQ(scene->getMap()->getPositionY(), 0);
}

// The keys start on the lowest open map not won yet (the next one is still
// locked), with the map scrolled to show it whole; moving the focus scrolls as
// far as the next planet needs, never past the map's ends. A touch first:
// the map opens at the bottom as ever, until a key brings the focus back.
TEST_F(ChooseMapSceneTest, TheKeysStartOnTheNextMapAndScrollItIntoView) {
  struct Case {
    const char* what;
    int openUpTo;  // maps 2 to this one are open
    int first;
    float mapY;
  };
  // Planets are 80 tall here and stay 20 clear of the screen's edges.
  const Case cases[] = {
      {"a new player", 1, 1, 0},
      {"maps 1 to 4 won", 5, 5, 800 - (1449 + 40 + 20)},
      {"every map open", 10, 10, 800 - (3161 + 40 + 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Director::getInstance()->reset();
    eng::SettingsStore::getInstance()->close();
    for (int map = 2; map <= c.openUpTo; ++map) Settings::mapUnlocked(map).set(true);
    EXPECT_EQ(ChooseMapScene::nextMapToPlay(), c.first);
    auto* scene = run();
    EXPECT_EQ(scene->getFocusedNode(), planet(scene, c.first));
    EXPECT_EQ(scene->getMap()->getPositionY(), c.mapY);
  }

  // Down from map 10: map 9 shows without a scroll, map 8 (at 2457) needs the
  // map to come down until it stands 20 over the bottom edge.
  key(eng::KeyCode::KEY_DOWN_ARROW);
  auto* scene = static_cast<ChooseMapScene*>(eng::Director::getInstance()->getRunningScene());
  EXPECT_EQ(scene->getFocusedNode(), planet(scene, 9));
  EXPECT_EQ(scene->getMap()->getPositionY(), 800 - (3161 + 40 + 20));
  key(eng::KeyCode::KEY_PAD_DPAD_DOWN);
  EXPECT_EQ(scene->getFocusedNode(), planet(scene, 8));
  EXPECT_EQ(scene->getMap()->getPositionY(), -(2457 - 40 - 20));
  // The zigzag does not skip a planet on the way down.
  for (int map = 7; map >= 1; --map) {
    key(eng::KeyCode::KEY_S);
    EXPECT_EQ(scene->getFocusedNode(), planet(scene, map));
  }
  EXPECT_EQ(scene->getMap()->getPositionY(), -(209 - 40 - 20));
  key(eng::KeyCode::KEY_RIGHT_ARROW);
  EXPECT_EQ(scene->getFocusedNode(), scene->getChildByName("backButton"));

  eng::Director::getInstance()->reset();
  Settings::mapUnlocked(5).set(true);
  Settings::mapUnlocked(6).set(false);
  eng::Director::getInstance()->setPointing(true);
  scene = run();
  EXPECT_EQ(scene->getMap()->getPositionY(), 0);
  key(eng::KeyCode::KEY_UP_ARROW);
  EXPECT_EQ(scene->getFocusedNode(), planet(scene, 5));
  EXPECT_EQ(scene->getMap()->getPositionY(), 800 - (1449 + 40 + 20));
}

// With the planets' own sizes the one at the bottom edge stands level with
// the back button, which must not come between two planets on the way down.
TEST_F(ChooseMapSceneTest, TheKeysWalkEveryPlanetInTurnAndReachBackAtTheEnd) {
  const int sizes[] = {150, 220, 160, 150, 220, 160, 170, 160, 220, 180};  // plan2 to plan11
  for (int n = 2; n <= 11; ++n) {
    const int w = sizes[n - 2];
    picture("plan" + std::to_string(n) + ".png", w, w == 220 ? 160 : w);
  }
  for (int map = 2; map <= 10; ++map) Settings::mapUnlocked(map).set(true);
  auto* scene = run();
  ASSERT_EQ(scene->getFocusedNode(), planet(scene, 10));
  for (int map = 9; map >= 1; --map) {
    key(eng::KeyCode::KEY_DOWN_ARROW);
    EXPECT_EQ(scene->getFocusedNode(), planet(scene, map)) << "down to " << map;
  }
  key(eng::KeyCode::KEY_DOWN_ARROW);
  EXPECT_EQ(scene->getFocusedNode(), scene->getChildByName("backButton"));
  for (int map = 1; map <= 10; ++map) {
    key(eng::KeyCode::KEY_UP_ARROW);
    EXPECT_EQ(scene->getFocusedNode(), planet(scene, map)) << "up to " << map;
  }
}

TEST_F(ChooseMapSceneTest, BackButtonAndBackKeyLeadToTheGameType) {
  {
    gametest::StandIns scenes;
    auto* scene = run();
    eng::Node* back = scene->getChildByName("backButton");
    tap(back->getPosition());
    EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseGameType", 1}}));
    EXPECT_GT(back->getScale(), 1.0f);
  }
  eng::Director::getInstance()->reset();
  gametest::StandIns scenes;
  run();
  key(eng::KeyCode::KEY_BACK);
  EXPECT_EQ(scenes.built(), std::vector<Built>({{"ChooseGameType", 1}}));
}

}  // namespace
