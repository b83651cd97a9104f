// Story-mode waves: the wave timer and what each firing spawns. A map is
// (gameLevel + 15) x 2 firings long: waves until the one before last, which
// also sounds the warning, then the boss, then nothing.
#include <cstdlib>

#include "battle/game_scene.h"
#include "enemies/monster.h"
#include "enemies/scripts.h"
#include "engine/action.h"

namespace {

// The pause between two shots of a wave monster; later maps shoot faster.
float fireDelay(int gameLevel) {
  if (gameLevel <= 1) return 3.5f;
  if (gameLevel == 2) return 3.0f;
  if (gameLevel <= 5) return 2.2f;
  return 1.5f;
}

Formation (*const kPaths[])(int) = {
    &Scripts::moveDown,          &Scripts::moveLeft,           &Scripts::moveRight,
    &Scripts::moveCrossLeftDown, &Scripts::moveCrossRightDown, &Scripts::moveCrossRightUp,
    &Scripts::moveCrossLeftUp,
};

}  // namespace

void GameScene::ScheduleMonster(float) {
  ++waveCount;
  const int bossWave = (gameLevel + 15) * 2;
  if (waveCount == bossWave) {
    playBackgroundMusic("bg3.mp3");
    bossAppeared = true;
    releaseBoss(gameLevel);
    return;
  }
  if (waveCount > bossWave || bossAppeared) return;
  if (waveCount == bossWave - 1) warning();

  // The draws in this order: size, path (which draws once more itself), the
  // two travel times, the kind.
  const int n = static_cast<int>(lrand48() % 3) + 2;
  const int path = static_cast<int>(lrand48() % 7);
  waveScript = kPaths[path](n);
  waveStartPoints = waveScript.startPoints;
  waveTargets = waveScript.targets;
  const float outbound = static_cast<float>(lrand48() % 8 + 4);
  const float back = static_cast<float>(lrand48() % 4 + 3);
  const int kind = static_cast<int>(lrand48() % 5) + 1;

  const eng::Vec2 travel = waveTargets.empty() ? eng::Vec2() : waveTargets.front();
  const float delay = fireDelay(gameLevel);
  for (const eng::Vec2& start : waveStartPoints) {
    Monster* m = Monster::createMonster(kind, false);
    m->setPosition(start);
    m->updateHP(99);
    m->setMonsterBlood(static_cast<float>(3 * kind + 20));
    addChild(m, 0);
    monsters.push_back(m);

    // Fires at once, even from off the screen, then every `delay`.
    m->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::CallFuncN::create([this](eng::Node* self) { monsterFire(self); }),
        eng::DelayTime::create(delay))));
    m->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(outbound, travel), eng::MoveTo::create(back, start))));
  }
}
