// The bomb and the laser, and the in-battle buy-item box.
#include <string>

#include "battle/battle_lists.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "engine/action.h"
#include "engine/label.h"
#include "shell/button_sprite.h"
#include "shell/coins.h"
#include "shell/scene_support.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {

constexpr int kBombPrice = 2000;
constexpr int kLaserPrice = 1000;
constexpr int kBuyBombTag = 1;
constexpr int kBuyLaserTag = 2;
constexpr float kLaserSeconds = 8.0f;
// The character's pending return to its usual picture after a laser.
constexpr int kPictureRestoreTag = 10;

// The beam, the shield and the ring sit 20 units above the character's centre,
// whichever picture it shows.
void placeOnCharacter(GameScene& scene) {
  const eng::Size s = scene.player->getContentSize();
  const eng::Vec2 at(s.width / 2, s.height / 2 + 20);
  scene.laserBorder->setPosition(at);
  scene.shieldEffect->setPosition(at);
  scene.aura->setPosition(at);
}

}  // namespace

void GameScene::openBuyItemBox() {
  PauseGame();
  dimOverlay->setVisible(true);
  buyItemBox->setVisible(true);
  BattleLists::popUp(buyItemBox);
}

namespace {

// The box opens on the row of the special that ran out.
void focusBuyRow(TPSprite* box, int tag) {
  for (eng::Node* child : box->getChildren())
    if (auto* b = dynamic_cast<ButtonSprite*>(child); b && b->getTag() > 0)
      b->setFocusFirst(b->getTag() == tag);
}

}  // namespace

void GameScene::itemLeftClicked() {
  if (dimOverlay->isVisible()) return;
  const int n = Settings::numberOfItemLeft.get();
  if (n <= 0) {
    focusBuyRow(buyItemBox, kBuyBombTag);
    openBuyItemBox();
    return;
  }
  playSound("bombEffecting.mp3", false);
  bombActive = true;
  for (int i = 1; i <= 4; ++i) {
    auto* explosion = TPSprite::create("ex1.png");
    explosion->setName("bombExplosion");
    explosion->setScale(2.0f);
    explosion->setPosition(i % 2 == 0 ? 120.0f : 360.0f, 200.0f * static_cast<float>(i) - 30);
    addChild(explosion);
    explosion->setVisible(false);
    // Each explosion that ends stops the damage, so a second bomb fired meanwhile
    // is cut short by the first one's next explosion.
    explosion->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.2f * static_cast<float>(i)), eng::Show::create(),
        eng::Animate::create(eng::Animation::createWithFiles("ex%d.png", 1, 8, 0.1f)),
        eng::CallFunc::create([this] { bombActive = false; }), eng::RemoveSelf::create()));
  }
  Settings::numberOfItemLeft.set(n - 1);
  bombCountLabel->setString(Coins::format(n - 1));
}

void GameScene::itemRightClicked() {
  if (dimOverlay->isVisible()) return;
  // Even with no charge left: a running beam then stays on its current frame.
  laserBeam->stopAllActions();
  const int n = Settings::numberOfItemRight.get();
  if (n <= 0) {
    focusBuyRow(buyItemBox, kBuyLaserTag);
    openBuyItemBox();
    return;
  }
  laserActive = true;
  playSound("laserEffecting.mp3", false);
  laserBorder->setVisible(true);
  laserBeam->runAction(eng::RepeatForever::create(
      eng::Animate::create(eng::Animation::createWithFiles("laserRoot_%d.png", 1, 3, 0.05f))));
  // The end is not cancelled by a second laser: the beam ends 8 s after the first.
  runAction(
      eng::Sequence::create(eng::DelayTime::create(kLaserSeconds), eng::CallFunc::create([this] {
                              laserActive = false;
                              laserBorder->setVisible(false);
                              laserBeam->stopAllActions();
                            })));
  Settings::numberOfItemRight.set(n - 1);
  laserCountLabel->setString(Coins::format(n - 1));

  player->stopActionByTag(kPictureRestoreTag);
  player->setTexture(SceneSupport::format("Ku_bottom%dA.png", character));
  placeOnCharacter(*this);
  const std::string usual = SceneSupport::format("Ku_bottom%d.png", character);
  auto* restore = eng::Sequence::create(eng::DelayTime::create(kLaserSeconds),
                                        eng::CallFunc::create([this, usual] {
                                          player->setTexture(usual);
                                          placeOnCharacter(*this);
                                        }));
  restore->setTag(kPictureRestoreTag);
  player->runAction(restore);
}

void GameScene::btnBuyItemsClicked(eng::Node* button) {
  const bool bomb = button->getTag() == kBuyBombTag;
  const int balance = Coins::parse(coinLabel->getString());
  const int price = bomb ? kBombPrice : kLaserPrice;
  if (balance < price) {
    TAVIKJniHelper::showTopUp(0, 3);
    return;
  }
  const Settings::IntKey& charges = bomb ? Settings::numberOfItemLeft : Settings::numberOfItemRight;
  const int n = Coins::add(charges.get(), 1);
  {
    // The balance includes this battle's pickups, which are stored with it.
    Settings::Transaction bought;
    Settings::userCoint.set(balance - price);
    charges.set(n);
  }
  setUserCoint();
  (bomb ? bombCountLabel : laserCountLabel)->setString(Coins::format(n));
}

void GameScene::btnCloseClicked() {
  buyItemBox->runAction(
      eng::Sequence::create(eng::ScaleTo::create(0.1f, 0), eng::CallFunc::create([this] {
                              buyItemBox->setVisible(false);
                              dimOverlay->setVisible(false);
                              ResumeGame();
                            })));
}

void GameScene::onSMSResultCallback(int, int amount) {
  // Held at the top of the range: a large pack never wraps the balance negative.
  Settings::userCoint.set(Coins::add(Coins::parse(coinLabel->getString()), amount));
  setUserCoint();
}
