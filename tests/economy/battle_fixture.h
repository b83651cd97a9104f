// A battle built from the stored settings over pictures of chosen sizes, with
// its own tick and timers stopped, so a test drives the item step and the
// specials itself while the engine still runs the actions frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../shell/game_test_support.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "shell/settings_keys.h"
#include "shell/tp_sprite.h"

namespace economytest {

class BattleTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    picture("Ku_bottom1.png", 100, 110);
    picture("Ku_bottom1A.png", 100, 130);
    for (int i = 0; i < 4; ++i) picture("item" + std::to_string(i) + ".png", 52, 52);
    picture("coinRelease.png", 30, 30);
    picture("rocket1.png", 26, 64);
    picture("rocket1_1.png", 30, 160);
    picture("rocket2.png", 26, 96);
    for (int k = 1; k <= 8; ++k) picture("monster" + std::to_string(k) + ".png", 140, 118);
    picture("boss1_0.png", 300, 250);
    picture("ex1.png", 120, 120);
    picture("laserBorder.png", 80, 800);
    picture("nen_buyItems.png", 400, 300);
    picture("btnmua.png", 160, 80);
    picture("dong.png", 56, 56);
    picture("nenden.png", 480, 800);
  }

  // A story battle on `map` (or free play), the player at (240, 220) and still.
  GameScene* start(int map = 1, bool story = true) {
    Settings::gameType.set(story ? Settings::kStoryLine : Settings::kPlayFree);
    Settings::gameLevel.set(map);
    scene = GameScene::scene();
    eng::Director::getInstance()->runWithScene(scene);
    scene->unscheduleAllCallbacks();
    scene->player->stopAllActions();
    scene->player->setVisible(true);
    scene->player->setPosition(240, 220);
    audio_->clear();
    return scene;
  }

  TPSprite* addCoin(eng::Vec2 at) {
    auto* coin = TPSprite::create("coinRelease.png");
    coin->setPosition(at);
    scene->addChild(coin);
    scene->coins.push_back(coin);
    return coin;
  }

  TPSprite* addItem(int kind, eng::Vec2 at) {
    auto* item = TPSprite::create("item" + std::to_string(kind) + ".png");
    item->setTag(kind);
    item->setPosition(at);
    scene->addChild(item);
    scene->items.push_back(item);
    return item;
  }

  std::string coinText() const { return scene->coinLabel->getString(); }

  GameScene* scene = nullptr;
};

}  // namespace economytest
