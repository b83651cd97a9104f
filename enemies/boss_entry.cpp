// Boss release, patrol and fire rhythm, the free-play boss timer and the warning.
#include <cstdlib>
#include <vector>

#include "battle/game_scene.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "shell/flashing.h"
#include "shell/tp_sprite.h"

namespace {

// One cycle of a kind's fire: `calls` fires, each after `before` seconds
// (none: it fires first), then a rest of `after`.
struct Rhythm {
  int calls;
  float before;
  float after;
};

// Kinds 1, 6, 7 and 9 fire the moment they arrive; the others wait first.
bool rhythmOf(int kind, Rhythm& out) {
  static const Rhythm kRhythms[] = {
      {1, 0, 0.9f}, {4, 0.3f, 1.5f}, {4, 0.3f, 1.5f}, {5, 0.15f, 2.0f}, {4, 0.5f, 2.0f},
      {1, 0, 1.5f}, {1, 0, 1.5f},    {4, 1.5f, 2.5f}, {1, 0, 4.0f},     {3, 0.2f, 2.0f},
  };
  if (kind < 1 || kind > 10) return false;
  out = kRhythms[kind - 1];
  return true;
}

}  // namespace

void GameScene::releaseBoss(int kind) {
  Monster* boss = Monster::createMonster(kind, true);
  boss->setPosition(240, 900);
  addChild(boss, 0);
  boss->setTag(kBossTag);
  monsters.push_back(boss);
  boss->setMonsterBlood(static_cast<float>(300 * kind + 1000));
  boss->updateHP(99);

  // Above the top edge it cannot be hit yet, but it already fires. Its bar,
  // under the picture, would glide down through the HUD's own bar: it shows
  // once the boss has taken its place, clear of the HUD.
  const float h = boss->getContentSize().height;
  boss->setBarVisible(false);
  boss->runAction(eng::Sequence::create(eng::MoveTo::create(3, eng::Vec2(240, 800 - h / 2 - 20)),
                                        eng::CallFuncN::create([this](eng::Node* b) {
                                          static_cast<Monster*>(b)->setBarVisible(true);
                                          bossMove(b);
                                        })));

  Rhythm rhythm;
  if (!rhythmOf(kind, rhythm)) return;
  std::vector<eng::FiniteTimeAction*> cycle;
  for (int i = 0; i < rhythm.calls; ++i) {
    if (rhythm.before > 0) cycle.push_back(eng::DelayTime::create(rhythm.before));
    cycle.push_back(eng::CallFuncN::create([this](eng::Node* b) { BossFire(b); }));
  }
  cycle.push_back(eng::DelayTime::create(rhythm.after));
  boss->runAction(eng::RepeatForever::create(eng::Sequence::create(cycle)));
}

void GameScene::bossMove(eng::Node* boss) {
  // From the centre to the left edge, across to the right edge, back: 16 s a lap.
  const float w = boss->getContentSize().width;
  boss->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::MoveBy::create(4, eng::Vec2(w / 2 - 240, 0)),
                            eng::MoveBy::create(8, eng::Vec2(480 - w, 0)),
                            eng::MoveBy::create(4, eng::Vec2(w / 2 - 240, 0)))));
}

void GameScene::ScheduleBoss(float) {
  // The tick opens the gate again when the boss dies.
  if (!canReleaseBoss) return;
  releaseBoss(static_cast<int>(lrand48() % 10) + 1);
  canReleaseBoss = false;
}

void GameScene::warning() {
  playSound("warning.mp3", false);
  auto* banner = TPSprite::create("canhbao_bg.png");
  banner->setName("warningBanner");
  const float w = banner->getContentSize().width;
  banner->setPosition(480 + w / 2, 532);
  addChild(banner, 0);
  // In from the right, a rest in the centre while it blinks, out to the left:
  // 5 s, one wave interval, so it is gone as the boss arrives.
  banner->runAction(eng::Sequence::create(
      eng::MoveTo::create(2, eng::Vec2(240, 532)), eng::DelayTime::create(1),
      eng::MoveTo::create(2, eng::Vec2(-w / 2, 532)), eng::RemoveSelf::create()));
  banner->runAction(eng::Sequence::create(eng::DelayTime::create(2), Flashing::banner(1, 4)));
}
