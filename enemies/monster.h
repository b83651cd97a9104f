// Every enemy of a battle: wave monsters, small bosses and map bosses. A picture
// with hit points, a health bar that follows it, a soft shadow and an explosion
// when it dies; where it moves and when it fires is attached from outside.
#pragma once

#include <string>

#include "shell/tp_sprite.h"

namespace eng {
class ProgressTimer;
}

class Monster : public TPSprite {
 public:
  // Kind 1..5 wave monsters and 6..8 small bosses ("monster%d.png"), or with
  // isBoss a map boss of kind 1..10 ("boss%d_0.png").
  static Monster* createMonster(int kind, bool isBoss);
  ~Monster() override = default;

  const char* className() const override { return "Monster"; }

  bool initMonster(int kind, bool isBoss);
  // Bar frame, bar and shadow, in that order; the bar is kept in bloodBar.
  void createTimerHP(bool isBoss);
  // The bar's percentage, clamped to 0..100 by the bar.
  void updateHP(float percent);
  // Stops everything the monster does, drops its bar and shadow, and plays the
  // explosion where it stands; the node removes itself when it ends.
  void monsterDie();

  // The kind number. It is the monster's own field: the TPSprite type code is
  // not used for monsters.
  int getType() const { return kind; }
  void setType(int k) { kind = k; }

  // Truncated toward zero: 22.9 reads as 22.
  int getMonsterBlood() const { return static_cast<int>(monsterBlood); }
  void setMonsterBlood(float blood) { monsterBlood = blood; }
  bool getIsBoss() const { return isBoss; }
  eng::ProgressTimer* getBloodBar() const { return bloodBar; }
  // Shows or hides the bar with its frame; the bar keeps counting either way.
  void setBarVisible(bool visible);

  // The picture a monster of this kind is drawn with.
  static std::string pictureFor(int kind, bool isBoss);

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  Monster() = default;

 private:
  eng::ProgressTimer* bloodBar = nullptr;  // a child: the scene graph owns it
  int kind = 0;
  float monsterBlood = 0;
  bool isBoss = false;
};
