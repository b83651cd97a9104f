/*
 * Builds an enemy's picture with its health bar and shadow as child nodes, and takes them down
 * again at death. Hit points and the bar's percentage are separate values: setting one leaves the
 * other alone, so the caller keeps them in step. The bar pointer doubles as a sign of life, being
 * null once the monster has died.
 */
#include "enemies/monster.h"

#include <nlohmann/json.hpp>

#include "engine/action.h"
#include "engine/progress_timer.h"
#include "shell/scene_support.h"

Monster* Monster::createMonster(int kind, bool isBoss) {
  auto* monster = new Monster();
  monster->initMonster(kind, isBoss);
  monster->autorelease();
  return monster;
}

std::string Monster::pictureFor(int kind, bool isBoss) {
  return SceneSupport::format(isBoss ? "boss%d_0.png" : "monster%d.png", kind);
}

bool Monster::initMonster(int k, bool boss) {
  // Kind and boss flag come first, since both the picture and the shadow made in createTimerHP are
  // chosen by them.
  kind = k;
  isBoss = boss;
  initWithFile(pictureFor(kind, isBoss));
  createTimerHP(isBoss);
  return true;
}

void Monster::createTimerHP(bool boss) {
  const eng::Size size = getContentSize();
  // Ordinary monsters carry their bar above the picture, bosses below it.
  const eng::Vec2 barAt(size.width / 2, boss ? -10.0f : size.height + 10);

  auto* frame = eng::Sprite::create(boss ? "barBloodBossBorder.jpg" : "bloodBar_smallMonster2.jpg");
  frame->setName("barFrame");
  frame->setPosition(barAt);
  addChild(frame, 0);

  bloodBar = eng::ProgressTimer::create(
      eng::Sprite::create(boss ? "barBloodBossRoot.jpg" : "bloodBar_smallMonster1.jpg"));
  bloodBar->setName("bloodBar");
  bloodBar->setType(eng::ProgressTimer::Type::BAR);
  // With the midpoint at the left and change along x only, the bar empties from right to left at
  // full height.
  bloodBar->setMidpoint(eng::Vec2(0, 0.5f));
  bloodBar->setBarChangeRate(eng::Vec2(1, 0));
  bloodBar->setPercentage(100);
  bloodBar->setPosition(barAt);
  addChild(bloodBar, 0);

  auto* shadow = eng::Sprite::create(pictureFor(kind, boss));
  shadow->setName("shadow");
  // Counted from the picture's bottom left corner: for a 100 by 80 picture the shadow is centred
  // at (100, 0), and z -1 draws it behind.
  shadow->setPosition(size.width, 40 - size.height / 2);
  shadow->setColor(eng::Color3B::BLACK);
  shadow->setScale(0.6f);
  shadow->setOpacity(50);
  addChild(shadow, -1);
}

void Monster::setBarVisible(bool visible) {
  // Dead monsters have dropped their children, the bar among them.
  if (!bloodBar) return;
  bloodBar->setVisible(visible);
  if (eng::Node* frame = getChildByName("barFrame")) frame->setVisible(visible);
}

void Monster::updateHP(float percent) {
  // A hit reported after death finds no bar and does nothing.
  if (bloodBar) bloodBar->setPercentage(percent);
}

void Monster::monsterDie() {
  // Its movement and its fire timer are actions: a dying monster never fires again.
  stopAllActions();
  removeAllChildrenWithCleanup(true);
  // The scene graph owned the bar, so the pointer must not outlive the removal above.
  bloodBar = nullptr;
  auto* explosion = eng::Animation::createWithFiles("ex%d.png", 1, 8, 0.08f);
  // Started after stopAllActions, which would otherwise end the explosion too and leave the node
  // in the scene.
  runAction(eng::Sequence::create(eng::Animate::create(explosion), eng::RemoveSelf::create()));
}

void Monster::inspectExtra(nlohmann::ordered_json& out) const {
  TPSprite::inspectExtra(out);
  out["kind"] = kind;
  out["monsterBlood"] = eng::shortestDouble(monsterBlood);
  out["isBoss"] = isBoss;
}
