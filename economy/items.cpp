// Item drops and pickups, coins and rockets.
#include "economy/items.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_lists.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "shell/coins.h"
#include "shell/eg_support.h"
#include "shell/scene_support.h"
#include "shell/tp_sprite.h"

using BattleLists::distance;
using BattleLists::eraseAt;
using BattleLists::removeAt;

namespace {

// Magnet reach, pull speed per frame and the effects' length.
constexpr float kMagnetRange = 222;
constexpr float kPullStep = 15;
constexpr float kEffectSeconds = 8.0f;
// The marks of a coin (node tag) and an item (type code) the magnet holds.
constexpr int kHeldCoin = 1;
constexpr int kHeldItem = 10;

// lrand48() % span + offset, or the centre column where the span is empty (a
// picture as wide as the field it is placed in). The draw is made either way,
// so the draws after it do not depend on picture sizes.
float drawInSpan(long span, float offset) {
  const long r = lrand48();
  return span > 0 ? static_cast<float>(r % span) + offset : 240.0f;
}

// One pull step of 15 units straight toward the target's centre.
void pullToward(eng::Node* node, const eng::Node* target) {
  const eng::Vec2 p = node->getPosition(), t = target->getPosition();
  const float heading = EGSupport::getDirectionByRotate(p.x, p.y, t.x, t.y);
  node->setPosition(EGSupport::getPointInCircle(p.x, p.y, kPullStep, heading));
}

// A magnet-held node is marked once and then pulled at any distance; when the
// magnet ends it carries on with its own fall, still marked.
template <class IsHeld, class Hold>
void magnetStep(GameScene& scene, eng::Node* node, IsHeld isHeld, Hold hold) {
  if (scene.magnetActive) {
    if (!isHeld() && distance(node, scene.player) <= kMagnetRange) {
      node->pause();
      hold();
      pullToward(node, scene.player);
    } else if (isHeld()) {
      pullToward(node, scene.player);
    }
  } else if (isHeld()) {
    node->resume();
  }
}

// A bar that runs from 0 to 100 % over the effect's length and then calls
// `end`; a restart stops the pending end first.
void runEffectBar(eng::ProgressTimer* bar, std::function<void()> end) {
  bar->stopAllActions();
  bar->setPercentage(0);
  bar->setVisible(true);
  bar->runAction(eng::Sequence::create(eng::ProgressTo::create(kEffectSeconds, 100),
                                       eng::CallFunc::create(std::move(end))));
}

// The ring on the player grows quickly and shrinks slowly, for as long as it runs.
eng::Action* auraPulse(float shrinkSeconds) {
  return eng::RepeatForever::create(eng::Sequence::create(
      eng::ScaleTo::create(0.1f, 2.5f), eng::ScaleTo::create(shrinkSeconds, 0.5f)));
}

}  // namespace

void GameScene::scheduleItems(float) {
  const int r = static_cast<int>(lrand48() % 15);
  const int threshold = bossAppeared ? 9 : 11;
  if (r >= threshold) releaseItem();
  if (!isStoryMode()) return;
  if (r >= 6 && r <= 8 && !bossAppeared) releaseSmallBoss(r);
  // Later maps launch salvos more often; map 1 never does.
  const int lastRocketDraw = gameLevel >= 8 && gameLevel <= 10  ? 4
                             : gameLevel >= 5 && gameLevel <= 7 ? 3
                             : gameLevel >= 2 && gameLevel <= 4 ? 2
                                                                : -1;
  if (r >= 2 && r <= lastRocketDraw) releaseRocket();
}

void GameScene::releaseItem() {
  const int kind = static_cast<int>(lrand48() % 4);
  auto* item = TPSprite::create(SceneSupport::format("item%d.png", kind));
  item->setName("item");
  item->setTag(kind);
  items.push_back(item);
  const float x = static_cast<float>(lrand48() % 360 + 60);
  const float h = item->getContentSize().height;
  item->setPosition(x, 800 + h);
  addChild(item);
  item->runAction(
      eng::EaseQuarticActionOut::create(eng::MoveTo::create(10.0f, eng::Vec2(x, -h / 2 - 20))));
}

void GameScene::releaseSmallBoss(int type) {
  Monster* boss = Monster::createMonster(type, false);
  const eng::Size s = boss->getContentSize();
  const long w = static_cast<long>(s.width);
  // From w to below 480 - w; a picture 240 or wider has no such span.
  const float x = drawInSpan((240 - w) * 2, static_cast<float>(w));
  boss->setPosition(x, 800 + s.height);
  boss->updateHP(99);
  boss->setMonsterBlood(static_cast<float>(5 * gameLevel + 60));
  boss->setType(type);
  addChild(boss);
  monsters.push_back(boss);

  boss->runAction(
      eng::Sequence::create(eng::MoveTo::create(3.0f, eng::Vec2(240, 800 - s.height / 2 - 30)),
                            eng::CallFunc::create([this, boss] { smallBossMove(boss); })));
  const float every = gameLevel <= 2 ? 3.0f : gameLevel <= 5 ? 2.2f : 1.5f;
  boss->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::DelayTime::create(every),
                            eng::CallFunc::create([this, boss] { smallBossFire(boss); }))));
}

void GameScene::releaseRocket() {
  const int n = static_cast<int>(lrand48() % 3) + 1;
  for (int i = 0; i < n; ++i) {
    playSound("rocket.mp3", false);
    const float x0 = static_cast<float>((lrand48() % 480) / 2 + 45);
    auto* rocket = TPSprite::create("rocket1.png");
    rocket->setName("rocket");
    const eng::Size s = rocket->getContentSize();
    const float top = 800 - s.height / 2 - 10;
    rocket->setPosition(x0, top);
    addChild(rocket);
    rockets.push_back(rocket);
    auto* flame = TPSprite::create("rocket1_1.png");
    flame->setName("flame");
    flame->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    flame->setPosition(s.width / 2, 0);
    rocket->addChild(flame);

    // Along the top to the right edge, back over its target column, then the dive.
    const float x1 = 480 - s.width / 2;
    const long w = static_cast<long>(s.width);
    const float x2 = std::trunc(drawInSpan(480 - w, s.width / 2));
    rocket->runAction(eng::Sequence::create(
        eng::MoveTo::create(1.0f, eng::Vec2(x1, top)),
        eng::MoveTo::create(1.0f, eng::Vec2(x2, top)), eng::CallFuncN::create([](eng::Node* r) {
          r->removeAllChildren();
          static_cast<TPSprite*>(r)->setTexture("rocket2.png");
        }),
        eng::MoveBy::create(1.0f, eng::Vec2(0, -800 - s.height))));
  }
}

void GameScene::releaseCoin(Monster* monster) {
  int count;
  if (monster->getTag() == kBossTag) {
    count = lrand48() % 3 == 1 ? 1 : 0;
  } else {
    count = std::min(monster->getType(), 3);
  }
  for (int i = 0; i < count; ++i) {
    auto* coin = TPSprite::create("coinRelease.png");
    coin->setName("coin");
    coin->setScale(0.9f);
    coin->setPosition(monster->getPosition());
    addChild(coin);
    coins.push_back(coin);
    const float dx = static_cast<float>(lrand48() % 100 - 50);
    const float dy = static_cast<float>(lrand48() % 50 + 40);
    // A small hop, then it falls away, speeding up.
    coin->runAction(eng::Sequence::create(
        eng::EaseQuarticActionOut::create(eng::MoveBy::create(0.5f, eng::Vec2(dx, dy))),
        eng::EaseQuarticActionIn::create(eng::MoveBy::create(4.0f, eng::Vec2(0, -800 - dy)))));
    const int k = static_cast<int>(lrand48() % 10) + 1;
    coin->runAction(
        eng::RepeatForever::create(eng::RotateBy::create(1.0f / static_cast<float>(k), 90)));
  }
}

void GameScene::handleWhenPlayerReachItemProtected() {
  aura->setVisible(true);
  aura->runAction(auraPulse(0.5f));
  shieldEffect->setVisible(true);
  shieldEffect->runAction(eng::RepeatForever::create(
      eng::Animate::create(eng::Animation::createWithFiles("hieuung%d.png", 1, 6, 0.2f))));
  shieldIcon->setVisible(true);
  shieldActive = true;
  runEffectBar(shieldBar, [this] {
    shieldActive = false;
    shieldIcon->setVisible(false);
    shieldBar->setVisible(false);
    // The ring is shared with the magnet: whichever ends first takes it away.
    aura->stopAllActions();
    aura->setVisible(false);
    shieldEffect->stopAllActions();
    shieldEffect->setVisible(false);
  });
}

void GameScene::handleWhenPlayerReachItemU() {
  aura->runAction(auraPulse(0.4f));
  magnetIcon->setVisible(true);
  aura->setVisible(true);
  magnetActive = true;
  runEffectBar(magnetBar, [this] {
    magnetActive = false;
    magnetIcon->setVisible(false);
    magnetBar->setVisible(false);
    aura->stopAllActions();
    aura->setVisible(false);
  });
}

namespace {

void takeItem(GameScene& scene, int kind) {
  switch (static_cast<ItemKind>(kind)) {
    case ItemKind::Blood:
      scene.playSound("takeBlood.mp3", false);
      scene.hpBar->setPercentage(100);
      scene.player->setBlood(200);
      break;
    case ItemKind::Power:
      scene.playSound("takePower.mp3", false);
      scene.normalFire = 0;
      scene.powerIcon->setVisible(true);
      runEffectBar(scene.powerBar, [&scene] {
        scene.normalFire = 1;
        scene.powerIcon->setVisible(false);
        scene.powerBar->setVisible(false);
      });
      break;
    case ItemKind::Shield:
      scene.playSound("takeDefense.mp3", false);
      scene.handleWhenPlayerReachItemProtected();
      break;
    case ItemKind::Magnet:
      scene.playSound("takeManget.mp3", false);
      scene.handleWhenPlayerReachItemU();
      break;
  }
}

}  // namespace

void GameScene::itemStep() {
  const float reach = player->getContentSize().width / 2;

  for (size_t i = coins.size(); i-- > 0;) {
    TPSprite* coin = coins[i];
    if (coin->getPositionY() <= 0) {
      removeAt(coins, i);
      continue;
    }
    magnetStep(
        *this, coin, [coin] { return coin->getTag() == kHeldCoin; },
        [coin] { coin->setTag(kHeldCoin); });
    if (distance(coin, player) <= reach) {
      playSound("takeCoin.mp3", false);
      ++coinsCollected;
      coinLabel->setString(Coins::format(Coins::add(Coins::parse(coinLabel->getString()), 1)));
      // Once the victory panel shows, the save and the panel follow each coin.
      if (victoryPanel->isVisible()) bankVictoryCoins();
      removeAt(coins, i);
    }
  }

  for (size_t i = items.size(); i-- > 0;) {
    TPSprite* item = items[i];
    if (item->getPositionY() <= 0) {
      removeAt(items, i);
      continue;
    }
    magnetStep(
        *this, item, [item] { return item->getType() == kHeldItem; },
        [item] { item->setType(kHeldItem); });
    if (distance(item, player) <= reach) {
      takeItem(*this, item->getTag());
      removeAt(items, i);
    }
  }

  for (size_t i = rockets.size(); i-- > 0;) {
    TPSprite* rocket = rockets[i];
    if (rocket->getPositionY() <= 0) {
      removeAt(rockets, i);
      continue;
    }
    // The shield does not stop a rocket.
    if (distance(rocket, player) <= reach) {
      playSound("monsterDie.mp3", false);
      rocket->stopAllActions();
      const int blood = static_cast<int>(player->getBlood());
      rocket->setScale(2.0f);
      rocket->runAction(eng::Sequence::create(
          eng::Animate::create(eng::Animation::createWithFiles("ex%d.png", 1, 8, 0.08f)),
          eng::RemoveSelf::create()));
      eraseAt(rockets, i);
      if (blood > 100) {
        player->setBlood(static_cast<float>(blood - 100));
        hpBar->setPercentage(player->getBlood() / 200 * 100);
      } else {
        overGame();
      }
    }
  }
}
