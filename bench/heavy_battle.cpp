#include "heavy_battle.h"

#include <memory>
#include <string>

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/progress_timer.h"
#include "shell/settings_keys.h"
#include "shell/tp_sprite.h"

namespace bench {

namespace {

// Below 2^24, so every hit still changes the stored float.
constexpr float kMonsterBlood = 1.6e7f;

eng::Action* forever(eng::FiniteTimeAction* a, eng::FiniteTimeAction* b) {
  return eng::RepeatForever::create(eng::Sequence::create(a, b));
}

}  // namespace

void prepareBattleEngine() {
  eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
  eng::AudioEngine::setInstance(std::make_unique<eng::NullAudioEngine>());
  Settings::gameType.set(Settings::kStoryLine);
  Settings::gameLevel.set(1);
  Settings::curretCharacter.set(1);
  Settings::squirrelLevel.set(4);
  Settings::userCoint.set(1234);
}

GameScene* buildHeavyBattle() {
  eng::Director* d = eng::Director::getInstance();
  GameScene* s = GameScene::scene();
  d->runWithScene(s);
  d->step();

  // A fixed cast: no new waves, and no item draw whose pickups would switch
  // the volley or the shield off halfway through a run.
  s->unschedule(GameScene::kWaveTimer);
  s->unschedule(GameScene::kItemTimer);
  s->player->stopAllActions();
  s->player->setVisible(true);
  s->player->setPosition(240, 120);

  // The power volley, the shield and the magnet at once, their bars running.
  s->normalFire = 0;
  s->magnetActive = true;
  for (auto* icon : {s->powerIcon, s->shieldIcon, s->magnetIcon}) icon->setVisible(true);
  for (auto* bar : {s->powerBar, s->shieldBar, s->magnetBar})
    bar->runAction(forever(eng::ProgressTo::create(4, 100), eng::ProgressTo::create(4, 0)));
  s->shieldEffect->setVisible(true);
  s->shieldEffect->runAction(eng::RepeatForever::create(
      eng::Animate::create(eng::Animation::createWithFiles("hieuung%d.png", 1, 6, 0.2f))));
  s->aura->setVisible(true);
  s->aura->runAction(forever(eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f)));

  // Thirty monsters in six columns, shuttling as a wave does, each with its
  // fire timer ticking.
  for (int i = 0; i < kHeavyMonsters; ++i) {
    Monster* m = Monster::createMonster(i % 5 + 1, false);
    m->setPosition(40 + 80 * static_cast<float>(i % 6), 440 + 70 * static_cast<float>(i / 6));
    m->updateHP(99);
    m->setMonsterBlood(kMonsterBlood);
    s->addChild(m);
    s->monsters.push_back(m);
    const float dx = i % 2 ? 40.0f : -40.0f;
    m->runAction(forever(eng::MoveBy::create(1.5f, eng::Vec2(dx, -30)),
                         eng::MoveBy::create(1.5f, eng::Vec2(-dx, 30))));
    m->runAction(forever(eng::DelayTime::create(2.0f), eng::CallFunc::create([] {})));
  }

  // 150 enemy shots, spinning as theirs do, weaving in the band above the
  // player so that none of them ends the battle.
  for (int i = 0; i < kHeavyEnemyBullets; ++i) {
    Bullet* b = Bullet::create(i % 2 ? "bullet_small1.png" : "bullet_small2.png");
    b->setDamage(1);
    b->setPosition(20 + static_cast<float>((i * 37) % 440),
                   260 + static_cast<float>((i * 53) % 500));
    s->addChild(b);
    s->enemyBullets.push_back(b);
    const float dx = static_cast<float>(i % 7) * 10 - 30;
    b->runAction(forever(eng::MoveBy::create(2.0f, eng::Vec2(dx, -60)),
                         eng::MoveBy::create(2.0f, eng::Vec2(-dx, 60))));
    b->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.2f, 180)));
  }

  // The coins of fifteen kills and a few items, hopping and spinning in the
  // upper half: beyond the magnet's reach of the player, so the item step
  // tests every one of them every frame and none is picked up.
  for (int i = 0; i < kHeavyCoins; ++i) {
    TPSprite* c = TPSprite::create("coinRelease.png");
    c->setScale(0.9f);
    c->setPosition(30 + static_cast<float>((i * 67) % 420),
                   420 + static_cast<float>((i * 29) % 300));
    s->addChild(c);
    s->coins.push_back(c);
    const float dx = static_cast<float>(i % 9) * 10 - 40, dy = 40 + static_cast<float>(i % 5) * 10;
    c->runAction(
        forever(eng::EaseQuarticActionOut::create(eng::MoveBy::create(0.5f, eng::Vec2(dx, dy))),
                eng::EaseQuarticActionIn::create(eng::MoveBy::create(0.5f, eng::Vec2(-dx, -dy)))));
    c->runAction(eng::RepeatForever::create(
        eng::RotateBy::create(1.0f / static_cast<float>(i % 10 + 1), 90)));
  }
  for (int i = 0; i < kHeavyItems; ++i) {
    TPSprite* item = TPSprite::create("item" + std::to_string(i % 4) + ".png");
    item->setTag(i % 4);
    item->setPosition(60 + 70 * static_cast<float>(i), 600);
    s->addChild(item);
    s->items.push_back(item);
    item->runAction(
        forever(eng::EaseQuarticActionOut::create(eng::MoveBy::create(2.0f, eng::Vec2(0, -150))),
                eng::MoveBy::create(2.0f, eng::Vec2(0, 150))));
  }

  for (int i = 0; i < 120; ++i) d->step();
  return s;
}

void topUpMonsters(GameScene* scene) {
  for (Monster* m : scene->monsters) m->setMonsterBlood(kMonsterBlood);
}

}  // namespace bench
