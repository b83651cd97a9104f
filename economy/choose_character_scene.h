// The character scene: browse the three pilots, buy the two locked ones, upgrade
// the shown one, and go on to the shop. Every change is stored at once.
#pragma once

#include <array>
#include <string>

#include "shell/eg_scene.h"
#include "shell/settings_keys.h"

class ButtonSprite;
namespace eng {
class Label;
class ProgressTimer;
class Sprite;
}  // namespace eng

class ChooseCharacterScene : public EGScene {
 public:
  static constexpr int kMaxLevel = Settings::kMaxCharacterLevel;

  // One row of the character table.
  struct Character {
    int stars;
    int attackBase;  // attack = 10 * level + attackBase
    int strikeBase;  // strike = 10 * level + strikeBase
    int attackMax;
    int strikeMax;
    int price;              // 0: always open
    const char* buyButton;  // the play button's picture while locked
  };
  static const Character& character(int k);
  // Coins to go from `level` to the next one.
  static int upgradePrice(int level) { return 500 * level + 2000; }

  static ChooseCharacterScene* scene(int mapNumber);
  const char* className() const override { return "ChooseCharacterScene"; }

  void initScene(int mapNumber);
  void initCharacter(int k);
  void scheduleBullet(float dt);
  void SetBullet(int slot, int level);
  void changeCharacterStar();
  void CheckButtonPlay();

  void btnNextClicked();
  void btnPreviousClicked();
  void btnUpgradeClicked();
  void btnPlayClicked();
  void showBoxBuyCoin();
  void back();
  void onBackPressed() override;

  void setUserCoint();
  void onSMSResultCallback(int a, int amount) override;

  int getMapNumber() const { return mapNumber_; }
  int getBalance() const { return balance_; }
  int getShownCharacter() const { return shownCharacter_; }

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  ChooseCharacterScene() = default;

 private:
  bool isLocked(int k) const;
  // Shows character k, chosen for the battle, with its stats, stars and play button.
  void browseTo(int k);

  int mapNumber_ = 0;
  int balance_ = 0;
  int shownCharacter_ = 0;
  eng::Sprite* portrait_ = nullptr;
  eng::Sprite* currentPreview_ = nullptr;
  eng::Sprite* nextPreview_ = nullptr;
  eng::Sprite* upgradeArrow_ = nullptr;
  ButtonSprite* upgradeButton_ = nullptr;
  eng::Label* upgradePriceLabel_ = nullptr;
  eng::Label* levelLabel_ = nullptr;
  eng::ProgressTimer* attackBar_ = nullptr;
  eng::ProgressTimer* strikeBar_ = nullptr;
  eng::ProgressTimer* defenceBar_ = nullptr;
  std::array<eng::Sprite*, 5> stars_{};
  ButtonSprite* playButton_ = nullptr;
  ButtonSprite* nextButton_ = nullptr;
  ButtonSprite* previousButton_ = nullptr;
  ButtonSprite* backButton_ = nullptr;
  ButtonSprite* topUpButton_ = nullptr;
  eng::Label* balanceLabel_ = nullptr;
};
