// The battle tick: background scroll and every contact of the frame. Lists are
// walked from the last element down, so erasing the current one is safe; a node
// taken off the scene leaves its list in the same step.
#include <cstdlib>

#include "battle/battle_lists.h"
#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "engine/progress_timer.h"
#include "shell/flashing.h"

using BattleLists::distance;
using BattleLists::eraseAt;
using BattleLists::removeAt;

void GameScene::update(float) {
  keyboardStep();
  scrollBackground();
  enemyBulletsAgainstPlayer();
  dropPlayerBulletsOffScreen();
  hitMonsters();
  itemStep();
}

void GameScene::scrollBackground() {
  for (TPSprite* tile : {background1, background2, background3})
    tile->setPositionY(tile->getPositionY() - 4);
  // The first tile only wraps at -1600, the other two at -800; one wrap a frame.
  if (background1->getPositionY() <= -1600)
    background1->setPositionY(background3->getPositionY() + background3->getContentSize().height);
  else if (background2->getPositionY() <= -800)
    background2->setPositionY(background1->getPositionY() + background1->getContentSize().height);
  else if (background3->getPositionY() <= -800)
    background3->setPositionY(background2->getPositionY() + background2->getContentSize().height);
}

void GameScene::enemyBulletsAgainstPlayer() {
  for (size_t i = enemyBullets.size(); i-- > 0;) {
    Bullet* b = enemyBullets[i];
    // The specials clear all enemy fire.
    if (bombActive || laserActive) {
      removeAt(enemyBullets, i);
      continue;
    }
    const eng::Vec2 p = b->getPosition();
    if (p.x < -50 || p.x >= 530 || p.y <= -50 || p.y >= 850) {
      removeAt(enemyBullets, i);
      continue;
    }
    // With the shield up a bullet flies on through the player.
    if (shieldActive || distance(b, player) > player->getContentSize().width / 3.5f) continue;

    const float hp = player->getBlood() - static_cast<float>(b->getDamage());
    if (hp <= 0) {
      // Later hits in this frame only lower the guard and cannot end the
      // battle twice; a rebirth sets the real value again.
      player->setBlood(10000);
      overGame();
    } else {
      damageFlash->runAction(Flashing::hurt());
      player->setBlood(hp);
      hpBar->setPercentage(hp / 200 * 100);
    }
    // overGame leaves the bullet lists alone: b is still entry i.
    removeAt(enemyBullets, i);
  }
}

void GameScene::dropPlayerBulletsOffScreen() {
  for (size_t i = playerBullets.size(); i-- > 0;) {
    Bullet* b = playerBullets[i];
    const eng::Vec2 p = b->getPosition();
    if (p.x > 480 || p.x < 0 || p.y > b->getContentSize().height + 800) removeAt(playerBullets, i);
  }
}

float GameScene::barMaximum(const Monster* m) {
  const float kind = static_cast<float>(m->getType());
  return m->getTag() == kBossTag ? 300 * kind + 1000 : 3 * kind + 20;
}

void GameScene::hitMonsters() {
  for (size_t i = monsters.size(); i-- > 0;) {
    Monster* m = monsters[i];
    // Not yet below the top edge: nothing touches it.
    if (m->getPositionY() >= 800) continue;
    const int hp = m->getMonsterBlood();
    const float max = barMaximum(m);

    if (bombActive) {
      if (hp > 4) {
        m->setMonsterBlood(static_cast<float>(hp - 4));
        m->updateHP(static_cast<float>(hp - 4) / max * 100);
      } else {
        killMonster(m);
      }
      continue;
    }

    if (laserActive) {
      const eng::Size ms = m->getContentSize(), ps = player->getContentSize();
      const eng::Vec2 mp = m->getPosition(), pp = player->getPosition();
      const bool inBeam = mp.y + ms.height / 2 >= pp.y + ps.height / 2 &&
                          mp.x + ms.width / 2 >= pp.x - ps.width / 2 &&
                          mp.x - ms.width / 2 <= pp.x + ps.width / 2;
      if (!inBeam) continue;
      if (hp >= 2) {
        m->setMonsterBlood(static_cast<float>(hp - 2));
        m->updateHP(static_cast<float>(hp - 2) / max * 100);
      } else {
        killMonster(m);
      }
      continue;
    }

    const float reach = m->getContentSize().width / 2;
    // A death takes only m off `monsters` (entry i) and clears at most the enemy
    // fire; the player's bullets stay as they are, so j stays valid.
    for (size_t j = playerBullets.size(); j-- > 0;) {
      Bullet* b = playerBullets[j];
      if (distance(m, b) > reach) continue;
      const int left = m->getMonsterBlood() - b->getDamage();
      if (left <= 0) {
        killMonster(m);
        removeAt(playerBullets, j);
        break;
      }
      if (m->getTag() == kBossTag && lrand48() % 2 == 1) releaseCoin(m);
      // The bullet becomes a hit spark that goes by itself; it is off the list now.
      eraseAt(playerBullets, j);
      b->stopAllActions();
      b->setTexture("ex1.png");
      b->setScale(0.5f);
      b->runAction(
          eng::Sequence::create(eng::ScaleTo::create(0.07f, 1.3f), eng::RemoveSelf::create()));
      m->setMonsterBlood(static_cast<float>(left));
      m->updateHP(static_cast<float>(left) / max * 100);
    }
  }
}

void GameScene::killMonster(Monster* m) {
  // Kept alive through the call-outs whatever they remove.
  eng::RefPtr<Monster> keep(m);
  playSound("monsterDie.mp3", false);
  if (m->getTag() == kBossTag) {
    m->setScale(3.0f);
    if (isStoryMode())
      handlewhenBossDied();
    else
      canReleaseBoss = true;
  } else {
    releaseCoin(m);
  }
  m->monsterDie();
  for (size_t i = monsters.size(); i-- > 0;) {
    if (monsters[i] == m) {
      eraseAt(monsters, i);
      break;
    }
  }
}
