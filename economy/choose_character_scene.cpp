/*
 * Lays out its nodes once in initScene; afterwards, apart from the short-lived preview bullets,
 * calls only change pictures, texts, percentages and visibility on them. shownCharacter_ drives
 * the display: the arrow buttons go through browseTo, which sets it before refreshing stats,
 * buttons and stars, and a 0.1 s timer fires the preview bullets from it. Settings holds levels,
 * locks and coins, while balance_ is a copy that setUserCoint renews after a purchase, an upgrade
 * or a top-up result. initCharacter writes to the sprites, labels and bars, so it may run only
 * once they exist.
 */
#include "economy/choose_character_scene.h"

#include "battle/bullet.h"
#include "economy/back_and_play.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "shell/button_sprite.h"
#include "shell/coins.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {

// Row k - 1 belongs to pilot k. In each row both maxima lie 70 above their bases, and a level adds
// 10, so the attack and strike bars reach 100 % at level 7.
const ChooseCharacterScene::Character kCharacters[3] = {
    {3, 80, 100, 150, 170, 0, "btnchoi.png"},       // squirrel
    {4, 110, 110, 180, 180, 20000, "shopBtn.png"},  // elephant
    {5, 130, 130, 200, 200, 30000, "muaKu3.png"},   // lion
};

// Null means the pilot has no lock at all, which is the case for pilot 1; callers must test the
// pointer or go through isLocked first.
const Settings::BoolKey* lockKey(int k) {
  if (k == 2) return &Settings::elephantLocked;
  if (k == 3) return &Settings::lionLocked;
  return nullptr;
}

// Stat bars fill from their left end.
eng::ProgressTimer* statBar(eng::Node* frame) {
  auto* bar = eng::ProgressTimer::create(TPSprite::create("HP_root.png"));
  bar->setType(eng::ProgressTimer::Type::BAR);
  bar->setMidpoint(eng::Vec2(0, 0.5f));
  bar->setBarChangeRate(eng::Vec2(1, 0));
  // The position is copied once, so the frame must already be in place, and the bar must be added
  // to the same parent to lie over it.
  bar->setPosition(frame->getPosition());
  return bar;
}

}  // namespace

// A number outside 1 to 3 falls back to pilot 1's row, which keeps the table index between 0 and
// 2.
const ChooseCharacterScene::Character& ChooseCharacterScene::character(int k) {
  if (k < 1 || k > 3) k = 1;
  return kCharacters[k - 1];
}

// The scene is handed to the autorelease pool, so the caller has to pass it on or retain it before
// the pool drains.
ChooseCharacterScene* ChooseCharacterScene::scene(int mapNumber) {
  auto* scene = new ChooseCharacterScene();
  scene->initScene(mapNumber);
  scene->autorelease();
  return scene;
}

void ChooseCharacterScene::initScene(int mapNumber) {
  TAVIKJniHelper::hideAdmob();
  mapNumber_ = mapNumber;
  shownCharacter_ = 1;

  auto* background = TPSprite::create("nen_nangcap.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background);
  auto* light = TPSprite::create("light.png");
  light->setName("light");
  light->setPosition(175, 580);
  addChild(light);

  nextButton_ = ButtonSprite::create("right.png");
  nextButton_->setName("nextButton");
  nextButton_->setPosition(480 - nextButton_->getContentSize().width / 2 - 2, 580 - 70);
  nextButton_->executeTouchFunction([this] { btnNextClicked(); });
  addChild(nextButton_);
  previousButton_ = ButtonSprite::create("left.png");
  previousButton_->setName("previousButton");
  // Uses the next button's width, so the two arrows mirror each other, each 2 units from its side
  // of the screen when the pictures are equally wide.
  previousButton_->setPosition(nextButton_->getContentSize().width / 2 + 2, 580 - 70);
  previousButton_->executeTouchFunction([this] { btnPreviousClicked(); });
  addChild(previousButton_);
  // Left and right browse the pilots wherever the focus is; up and down go
  // through the other buttons.
  nextButton_->setFocusable(false);
  nextButton_->setPressedByMove(FocusMove::Right);
  previousButton_->setFocusable(false);
  previousButton_->setPressedByMove(FocusMove::Left);

  topUpButton_ = ButtonSprite::create("nangcap.png");
  topUpButton_->setName("topUpButton");
  topUpButton_->setPosition(310, 800 - topUpButton_->getContentSize().height / 2 - 5);
  topUpButton_->executeTouchFunction([this] { showBoxBuyCoin(); });
  addChild(topUpButton_);

  balance_ = Settings::userCoint.get();
  balanceLabel_ = eng::Label::createWithBMFont("font_level.fnt", Coins::format(balance_));
  balanceLabel_->setName("balanceLabel");
  // Anchored at its right end: a longer balance grows to the left, away from the top-up button.
  balanceLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
  balanceLabel_->setScale(0.7f);
  balanceLabel_->setPosition(
      topUpButton_->getPositionX() - 50,
      topUpButton_->getPositionY() - topUpButton_->getContentSize().height / 2 + 20);
  addChild(balanceLabel_);

  // Has to come before the previews, whose height is taken from the back button.
  const BackAndPlay foot = addBackAndPlay(
      this, 20, [this] { back(); }, [this] { btnPlayClicked(); });
  backButton_ = foot.back;
  playButton_ = foot.play;
  playButton_->setFocusFirst(true);

  portrait_ = TPSprite::create("Ku1.png");
  portrait_->setName("portrait");
  portrait_->setPosition(122, 625);
  addChild(portrait_);

  currentPreview_ = TPSprite::create("Ku_bottom1.png");
  currentPreview_->setName("currentPreview");
  currentPreview_->setPosition(100, backButton_->getPositionY() + 160);
  currentPreview_->setScale(0.8f);
  addChild(currentPreview_);
  nextPreview_ = TPSprite::create("Ku_bottom1.png");
  nextPreview_->setName("nextPreview");
  nextPreview_->setPosition(currentPreview_->getPositionX() + 140, currentPreview_->getPositionY());
  nextPreview_->setScale(0.8f);
  addChild(nextPreview_);

  upgradeArrow_ = TPSprite::create("muiten.png");
  upgradeArrow_->setName("upgradeArrow");
  // The content width leaves out the scale, hence the factor 0.8: a picture 100 wide puts the
  // arrow's centre 40 + 10 = 50 right of the preview's centre.
  upgradeArrow_->setPosition(
      currentPreview_->getPositionX() + currentPreview_->getContentSize().width * 0.8f / 2 + 10,
      currentPreview_->getPositionY() + 30);
  addChild(upgradeArrow_, 5);
  // The two moves cancel out, 20 right and 20 back, so the endless loop does not drift.
  upgradeArrow_->runAction(eng::RepeatForever::create(eng::Sequence::create(
      eng::MoveBy::create(0.3f, eng::Vec2(20, 0)), eng::MoveBy::create(0.1f, eng::Vec2(-20, 0)))));

  // The layout below is measured once, from pilot 1's pictures. Browsing swaps textures only, so
  // nothing moves when another pilot's picture has a different size.
  eng::Vec2 p = portrait_->getPosition();
  eng::Size ps = portrait_->getContentSize();
  // Places a caption with its right end at a fixed column and an empty bar frame 140 further
  // right, and returns the frame so that statBar can lay a bar over it.
  auto caption = [this, p](const char* file, const char* name, float y) {
    auto* sprite = TPSprite::create(file);
    sprite->setName(name);
    sprite->setAnchorPoint(eng::Vec2(1, 0.5f));
    sprite->setPosition(p.x + 60, y);
    addChild(sprite);
    auto* frame = TPSprite::create("HP_nen.png");
    frame->setName(std::string(name) + "Frame");
    frame->setPosition(sprite->getPositionX() + 140, sprite->getPositionY());
    addChild(frame);
    return frame;
  };
  float attackY = p.y - ps.height / 2 - 40;
  eng::Node* attackFrame = caption("tancong.png", "attackCaption", attackY);
  eng::Node* strikeFrame = caption("danh.png", "strikeCaption", attackY - 30);
  eng::Node* defenceFrame = caption("phongthu.png", "defenceCaption", attackY - 60);

  eng::Vec2 n = nextPreview_->getPosition();
  auto* power = TPSprite::create("sucmanh.png");
  power->setName("powerCaption");
  power->setScale(1.2f);
  power->setPosition(n.x + 120, n.y + 70);
  addChild(power);
  auto* level = TPSprite::create("capdo.png");
  level->setName("levelCaption");
  level->setScale(0.8f);
  level->setAnchorPoint(eng::Vec2(0, 0));
  level->setPosition(power->getPositionX() - power->getContentSize().width * 1.2f / 2,
                     power->getPositionY() - power->getContentSize().height / 2 - 30);
  addChild(level);
  levelLabel_ = eng::Label::createWithBMFont("fontNumber.fnt", "");
  levelLabel_->setName("levelLabel");
  levelLabel_->setAnchorPoint(eng::Vec2(0, 0));
  levelLabel_->setScale(0.3f);
  levelLabel_->setPosition(level->getPositionX() + level->getContentSize().width + 10,
                           level->getPositionY() - 5);
  addChild(levelLabel_);

  upgradeButton_ = ButtonSprite::create("btnnangcap.png");
  upgradeButton_->setName("upgradeButton");
  upgradeButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
  upgradeButton_->setPosition(n.x + 50 + upgradeButton_->getContentSize().width / 2,
                              n.y - nextPreview_->getContentSize().height / 2 + 12);
  upgradeButton_->executeTouchFunction([this] { btnUpgradeClicked(); });
  addChild(upgradeButton_);
  upgradePriceLabel_ = eng::Label::createWithBMFont("fontNumber.fnt", "0");
  upgradePriceLabel_->setName("upgradePriceLabel");
  upgradePriceLabel_->setScale(0.3f);
  // Measured within the button, since the label is the button's child.
  upgradePriceLabel_->setPosition(upgradeButton_->getContentSize().width / 2 + 40, 25);
  upgradeButton_->addChild(upgradePriceLabel_);

  attackBar_ = statBar(attackFrame);
  attackBar_->setName("attackBar");
  addChild(attackBar_);
  strikeBar_ = statBar(strikeFrame);
  strikeBar_->setName("strikeBar");
  addChild(strikeBar_);
  defenceBar_ = statBar(defenceFrame);
  defenceBar_->setName("defenceBar");
  addChild(defenceBar_);

  for (int j = 0; j < 5; ++j) {
    auto* star = TPSprite::create("sao.png");
    star->setName("star" + std::to_string(j));
    star->setPosition(p.x + ps.width / 2 + star->getContentSize().width * j + 10, p.y - 40);
    addChild(star);
    stars_[j] = star;
  }

  schedule([this](float dt) { scheduleBullet(dt); }, 0.1f, "scheduleBullet");
  // Fills in the placeholder pictures and empty texts set above. CheckButtonPlay is not needed
  // here, because pilot 1 has no lock and both buttons start out in their unlocked state.
  initCharacter(1);
  // Entering the scene resets the stored choice to pilot 1, whichever pilot was chosen before.
  Settings::curretCharacter.set(1);
  changeCharacterStar();

  // The backdrop, the light and the captions stay still while the previews
  // fire: drawn once, not every frame.
  setKeepsStillStart(true);
  registerBackPressed();
}

bool ChooseCharacterScene::isLocked(int k) const {
  const Settings::BoolKey* key = lockKey(k);
  return key && key->get();
}

// Reads the stored level of pilot k and leaves shownCharacter_ alone, so callers keep the two
// equal; otherwise the bullets would belong to another pilot than the portrait. It also puts the
// normal picture back on the next preview after the top-level one was shown there.
void ChooseCharacterScene::initCharacter(int k) {
  portrait_->setTexture(SceneSupport::format("Ku%d.png", k));
  currentPreview_->setTexture(SceneSupport::format("Ku_bottom%d.png", k));
  nextPreview_->setTexture(SceneSupport::format("Ku_bottom%d.png", k));

  int level = Settings::characterLevel(k).get();
  upgradePriceLabel_->setString(SceneSupport::format("%d", upgradePrice(level)));
  levelLabel_->setString(SceneSupport::format("%d", level));

  const Character& c = character(k);
  // Pilot 1 at level 1 has attack 10 + 80 = 90 of 150, so the bar shows 60 %.
  attackBar_->setPercentage(100.0f * static_cast<float>(10 * level + c.attackBase) / c.attackMax);
  strikeBar_->setPercentage(100.0f * static_cast<float>(10 * level + c.strikeBase) / c.strikeMax);
  defenceBar_->setPercentage(100);
}

// Reads the level anew on each tick, so an upgrade shows in the next volley. The left preview
// fires the current level and the right one the level after it.
void ChooseCharacterScene::scheduleBullet(float) {
  int level = Settings::characterLevel(shownCharacter_).get();
  SetBullet(1, level);
  if (level >= kMaxLevel) {
    nextPreview_->setTexture("nangcaphet.png");
    upgradeButton_->setVisible(false);
    upgradeArrow_->setVisible(false);
  } else {
    SetBullet(2, level + 1);
    // Only the arrow comes back here. The upgrade button must stay as CheckButtonPlay left it,
    // hidden for a locked pilot.
    upgradeArrow_->setVisible(true);
  }
}

// Slot 1 is the current preview and any other value the next one. Bullets live 0.2 s and a volley
// comes every 0.1 s, so about two volleys of three are in flight on a preview.
void ChooseCharacterScene::SetBullet(int slot, int level) {
  eng::Sprite* parent = slot == 1 ? currentPreview_ : nextPreview_;
  eng::Size size = parent->getContentSize();
  const float w = size.width;
  const float h = size.height;

  Bullet* centre = Bullet::create(Bullet::centrePicture(shownCharacter_, level));
  centre->setScale(0.7f);
  centre->setPosition(w / 2, h / 2);
  parent->addChild(centre, -1);
  centre->runAction(eng::Sequence::create(eng::MoveBy::create(0.2f, eng::Vec2(0, 100)),
                                          eng::RemoveSelf::create()));

  // The scaled width of the centre bullet spaces the side ones half of it to either side: with w =
  // 100 and b = 20 they start at x = 40 and x = 60.
  const float b = centre->getContentSize().width * centre->getScale();
  const std::string side = Bullet::sidePicture(shownCharacter_, level);
  for (int i = 1; i <= 2; ++i) {
    Bullet* bullet = Bullet::create(side);
    bullet->setScale(0.7f);
    bullet->setPosition(w / 2 - b / 2 + b * (i - 1), h / 2 - 5);
    // 358 degrees is a tilt of -2, the mirror image of the right bullet's 2; the sideways drift of
    // 10 units is mirrored in the same way.
    bullet->setRotation(i == 1 ? 358 : 2);
    parent->addChild(bullet, -1);
    bullet->runAction(eng::Sequence::create(
        eng::MoveBy::create(0.2f, eng::Vec2(i == 1 ? -10 : 10, 100)), eng::RemoveSelf::create()));
  }
}

// Shows three stars for pilot 1, four for pilot 2 and five for pilot 3. The first three are never
// hidden, so the early return need not show them again.
void ChooseCharacterScene::changeCharacterStar() {
  if (shownCharacter_ == 1) {
    stars_[3]->setVisible(false);
    stars_[4]->setVisible(false);
    return;
  }
  // Shows all five first, to undo what an earlier pilot hid.
  for (eng::Sprite* star : stars_) star->setVisible(true);
  if (shownCharacter_ == 2) stars_[4]->setVisible(false);
}

// For a locked pilot the play button doubles as the buy button; btnPlayClicked makes the same
// isLocked test, so picture and action agree.
void ChooseCharacterScene::CheckButtonPlay() {
  if (isLocked(shownCharacter_)) {
    upgradeButton_->setVisible(false);
    playButton_->setTexture(character(shownCharacter_).buyButton);
  } else {
    upgradeButton_->setVisible(true);
    playButton_->setTexture("btnchoi.png");
  }
}

// Wraps around: 1 to 2, 2 to 3, and 3 % 3 + 1 = 1.
void ChooseCharacterScene::btnNextClicked() { browseTo(shownCharacter_ % 3 + 1); }

// Adding 1 before the remainder steps back without going negative: 1 gives 2 % 3 + 1 = 3, and 3
// gives 4 % 3 + 1 = 2.
void ChooseCharacterScene::btnPreviousClicked() { browseTo((shownCharacter_ + 1) % 3 + 1); }

void ChooseCharacterScene::browseTo(int k) {
  // Must come first, as CheckButtonPlay and changeCharacterStar read the field rather than take a
  // parameter.
  shownCharacter_ = k;
  Settings::curretCharacter.set(shownCharacter_);
  initCharacter(shownCharacter_);
  CheckButtonPlay();
  changeCharacterStar();
}

void ChooseCharacterScene::btnUpgradeClicked() {
  if (!upgradeButton_->isVisible()) return;
  int level = Settings::characterLevel(shownCharacter_).get();
  // The button shows again for a moment after browsing to a character at the top
  // level, until the next preview tick hides it; a press then must not go past it.
  if (level >= kMaxLevel) return;
  // At level 3 the price is 500 * 3 + 2000 = 3500; a balance of exactly 3500 is enough and drops
  // to 0.
  int price = upgradePrice(level);
  if (balance_ < price) {
    TAVIKJniHelper::showTopUp(0, 3);
    return;
  }
  playSound("upgrade.mp3", Settings::soundPermiss.key());
  {
    // Level and coins are written under one Transaction, whose scope closes before setUserCoint
    // reads the balance back. The new balance is worked out from balance_, so that copy has to be
    // current.
    Settings::Transaction upgrade;
    Settings::characterLevel(shownCharacter_).set(level + 1);
    Settings::userCoint.set(balance_ - price);
  }
  setUserCoint();
  initCharacter(shownCharacter_);
}

// Goes on to the shop with an unlocked pilot; otherwise tries to buy the pilot and stays here, so
// that a second press is needed to go on.
void ChooseCharacterScene::btnPlayClicked() {
  if (!isLocked(shownCharacter_)) {
    SceneTable::replaceWithFade(SceneName::kShopScene, mapNumber_);
    return;
  }
  const Character& c = character(shownCharacter_);
  int balance = Settings::userCoint.get();
  if (balance < c.price) {
    TAVIKJniHelper::showTopUp(0, 3);
    return;
  }
  {
    Settings::Transaction bought;
    Settings::userCoint.set(balance - c.price);
    // The pointer cannot be null here: isLocked returned true, which takes a key.
    lockKey(shownCharacter_)->set(false);
  }
  // Brings the buttons to the state CheckButtonPlay gives an unlocked pilot.
  playButton_->setTexture("btnchoi.png");
  setUserCoint();
  upgradeButton_->setVisible(true);
}

void ChooseCharacterScene::showBoxBuyCoin() { TAVIKJniHelper::showTopUp(0, 3); }

// The stored game type decides the target: story mode returns to the map choice, any other mode to
// the choice of game type.
void ChooseCharacterScene::back() {
  if (Settings::gameType.get() == Settings::kStoryLine)
    SceneTable::replaceWithFade(SceneName::kChooseMapScene);
  else
    SceneTable::replaceWithFade(SceneName::kChooseGameType);
}

void ChooseCharacterScene::onBackPressed() { back(); }

// Has to follow every change to the stored coins, because btnUpgradeClicked pays from balance_ and
// the label shows it.
void ChooseCharacterScene::setUserCoint() {
  balance_ = Settings::userCoint.get();
  balanceLabel_->setString(Coins::format(balance_));
}

void ChooseCharacterScene::onSMSResultCallback(int a, int amount) {
  // The base class goes first, so that any coins it stores are already in the balance read next.
  EGScene::onSMSResultCallback(a, amount);
  setUserCoint();
}

// Adds this scene's state after the base class's fields; the ordered JSON keeps that order. The
// stars are given as a count only, not node by node.
void ChooseCharacterScene::inspectFields(nlohmann::ordered_json& fields) const {
  EGScene::inspectFields(fields);
  fields["mapNumber"] = mapNumber_;
  fields["balance"] = balance_;
  fields["shownCharacter"] = shownCharacter_;
  fields["portrait"] = nodeField(portrait_);
  fields["currentPreview"] = nodeField(currentPreview_);
  fields["nextPreview"] = nodeField(nextPreview_);
  fields["upgradeArrow"] = nodeField(upgradeArrow_);
  fields["upgradeButton"] = nodeField(upgradeButton_);
  fields["upgradePriceLabel"] = nodeField(upgradePriceLabel_);
  fields["levelLabel"] = nodeField(levelLabel_);
  fields["attackBar"] = nodeField(attackBar_);
  fields["strikeBar"] = nodeField(strikeBar_);
  fields["defenceBar"] = nodeField(defenceBar_);
  fields["stars"] = static_cast<int>(stars_.size());
  fields["playButton"] = nodeField(playButton_);
  fields["nextButton"] = nodeField(nextButton_);
  fields["previousButton"] = nodeField(previousButton_);
  fields["backButton"] = nodeField(backButton_);
  fields["topUpButton"] = nodeField(topUpButton_);
  fields["balanceLabel"] = nodeField(balanceLabel_);
}
