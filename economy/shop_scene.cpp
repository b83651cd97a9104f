/*
 * Builds the shop screen and carries out its purchases. A button's tag leads a touch back to its
 * row in the pack table; the row's price leaves the stored coins and its bombs and lasers join the
 * stored charges. Lasting state is kept in Settings, while the scene holds just its map number and
 * pointers to its nodes. Those pointers are set in initScene, so it has to run before a handler
 * does.
 */
#include "economy/shop_scene.h"

#include <string>

#include "economy/back_and_play.h"
#include "engine/label.h"
#include "shell/button_sprite.h"
#include "shell/coins.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {
// Row i belongs to tag i + 1, in the order baseY, price, bombs, lasers: tag 3 sells 5 bombs and no
// lasers for 2000 coins.
const ShopScene::Pack kPackTable[ShopScene::kPacks] = {
    {163, 50000, 25, 25},
    {303, 18000, 5, 10},
    {446, 2000, 5, 0},
    {587, 1000, 0, 5},
};
}  // namespace

const ShopScene::Pack* ShopScene::pack(int tag) {
  if (tag < 1 || tag > kPacks) return nullptr;
  return &kPackTable[tag - 1];
}

ShopScene* ShopScene::scene(int mapNumber) {
  auto* scene = new ShopScene();
  scene->initScene(mapNumber);
  scene->autorelease();
  return scene;
}

void ShopScene::initScene(int mapNumber) {
  mapNumber_ = mapNumber;
  // Stored here because btnPlayClicked hands no map number to the game scene, while back() passes
  // its own.
  Settings::gameLevel.set(mapNumber_);

  auto* background = TPSprite::create("cuahang.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background);

  for (int i = 0; i < kPacks; ++i) {
    ButtonSprite* buy = ButtonSprite::create("btnmua.png");
    buy->setName("buyButton" + std::to_string(i + 1));
    buy->setScale(0.8f);
    eng::Size size = buy->getContentSize();
    // Half the scaled height lifts the centre so that the bottom edge lands on baseY: a picture
    // 100 high at base 163 is centred at 203.
    buy->setPosition(480 - size.width / 2 - 15, kPackTable[i].baseY + size.height * 0.8f / 2);
    buy->setTag(i + 1);
    buy->executeTouchFunction([this, buy] { btnBuyClicked(buy); });
    addChild(buy);
  }

  const BackAndPlay foot = addBackAndPlay(
      this, 10, [this] { back(); }, [this] { btnPlayClicked(); });
  backButton_ = foot.back;
  playButton_ = foot.play;
  playButton_->setFocusFirst(true);

  lastLasersLabel_ = eng::Label::createWithBMFont("fontNumber.fnt", "0");
  lastLasersLabel_->setName("lastLasersLabel");
  lastLasersLabel_->setScale(0.4f);
  lastLasersLabel_->setPosition(110, 600);
  addChild(lastLasersLabel_);
  lastBombsLabel_ = eng::Label::createWithBMFont("fontNumber.fnt", "0");
  lastBombsLabel_->setName("lastBombsLabel");
  lastBombsLabel_->setScale(0.4f);
  lastBombsLabel_->setPosition(110, 460);
  addChild(lastBombsLabel_);

  registerBackPressed();
}

void ShopScene::btnBuyClicked(eng::Node* button) {
  const Pack* p = pack(button->getTag());
  if (!p) return;
  int balance = Settings::userCoint.get();
  // A balance equal to the price is enough and leaves 0; a smaller one changes nothing in
  // Settings.
  if (balance < p->price) {
    TAVIKJniHelper::showTopUp(0, 3);
    return;
  }
  {
    // The block groups the three writes, so the price is not stored without the charges it paid
    // for.
    Settings::Transaction bought;
    Settings::userCoint.set(balance - p->price);
    // Held at the top of the range, as coins are.
    Settings::numberOfItemLeft.set(Coins::add(Settings::numberOfItemLeft.get(), p->bombs));
    Settings::numberOfItemRight.set(Coins::add(Settings::numberOfItemRight.get(), p->lasers));
  }
  // The labels show what the last pack held, not the totals owned: a second 5-bomb pack still
  // reads 5.
  lastLasersLabel_->setString(Coins::format(p->lasers));
  lastBombsLabel_->setString(Coins::format(p->bombs));
}

void ShopScene::back() {
  SceneSupport::pulse(backButton_);
  SceneTable::replaceWithFade(SceneName::kChooseCharacterScene, mapNumber_);
}

void ShopScene::btnPlayClicked() {
  SceneSupport::pulse(playButton_);
  SceneTable::replaceWithFade(SceneName::kGameScene);
}

void ShopScene::onBackPressed() { back(); }

void ShopScene::inspectFields(nlohmann::ordered_json& fields) const {
  EGScene::inspectFields(fields);
  fields["mapNumber"] = mapNumber_;
  fields["backButton"] = nodeField(backButton_);
  fields["playButton"] = nodeField(playButton_);
  fields["lastLasersLabel"] = nodeField(lastLasersLabel_);
  fields["lastBombsLabel"] = nodeField(lastBombsLabel_);
}
