// The battle's set-up: background, overlays, the four result panels, the HUD,
// the player with its effects, the buy-item box, timers, music and listeners.
#include "battle/game_scene.h"

#include <cstdlib>

#include "battle/bullet.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "shell/button_sprite.h"
#include "shell/coins.h"
#include "shell/scene_support.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {

TPSprite* sprite(const std::string& file, const char* name) {
  auto* s = TPSprite::create(file);
  s->setName(name);
  return s;
}

// The number is turned into text by Coins::format, so code that needs it back has to go through
// Coins::parse, as overGame and btnReBornClicked do with coinLabel.
eng::Label* label(const char* font, int value, const char* name) {
  auto* l = eng::Label::createWithBMFont(font, Coins::format(value));
  l->setName(name);
  return l;
}

// The size before the node's own scale. Where a scaled node must keep an exact margin, the caller
// multiplies by the scale itself.
eng::Size sizeOf(const eng::Node* n) { return n->getContentSize(); }

// A bar that fills over `sprite` from `midpoint` in the direction of `rate`.
eng::ProgressTimer* bar(eng::Sprite* sprite, eng::Vec2 midpoint, eng::Vec2 rate, float percent,
                        const char* name) {
  // The midpoint is the end that stays put and the rate is the axis that grows: (0.5, 0) with (0,
  // 1) rises from the bottom edge, (0, 0.5) with (1, 0) runs from the left edge.
  auto* b = eng::ProgressTimer::create(sprite);
  b->setName(name);
  b->setType(eng::ProgressTimer::Type::BAR);
  b->setMidpoint(midpoint);
  b->setBarChangeRate(rate);
  b->setPercentage(percent);
  return b;
}

}  // namespace

// The scene is fully built before it is returned. After autorelease nobody here owns it, so the
// caller has to give it to the director or retain it before the pool is drained.
GameScene* GameScene::scene() {
  auto* scene = new GameScene();
  scene->initScene();
  scene->autorelease();
  return scene;
}

bool GameScene::isStoryMode() const { return gameType == Settings::kStoryLine; }

// The order matters: gameType decides every isStoryMode test below, soundOn must be known before
// the music starts, and the timers come last because their callbacks use the HUD, the player and
// the panels.
void GameScene::initScene() {
  TAVIKJniHelper::hideAdmob();
  gameType = Settings::gameType.get();

  normalFire = 1;
  coinsCollected = 0;
  shieldActive = magnetActive = laserActive = bombActive = bossDefeated = bossAppeared = false;
  // True from the start, so the first free-play boss is not held back by it; killMonster sets it
  // again when a boss dies outside story mode.
  canReleaseBoss = true;
  paused = false;
  waveCount = 0;
  score = 0;

  // Read once. The sound helpers and the pause code test this copy, not the stored setting.
  soundOn = Settings::soundPermiss.get();

  int backgroundNumber;
  if (isStoryMode()) {
    gameLevel = Settings::gameLevel.get();
    backgroundNumber = gameLevel;
  } else {
    // The remainder is 0 to 9, so the pictures nen1.jpg to nen10.jpg can come up. In story mode
    // the map number picks the picture, so each map needs its own nen file.
    backgroundNumber = static_cast<int>(lrand48() % 10) + 1;
    gameLevel = 0;
  }

  const std::string backgroundFile = SceneSupport::format("nen%d.jpg", backgroundNumber);
  TPSprite** tiles[] = {&background1, &background2, &background3};
  const char* tileNames[] = {"background1", "background2", "background3"};
  // The tiles start at y 0, 800 and 1600 with the anchor in the lower left corner, so y is a
  // tile's bottom edge. scrollBackground relies on that when it puts a wrapped tile at another
  // tile's y plus its height; with a centred anchor the seams would only fit if all heights were
  // equal.
  for (int i = 0; i < 3; ++i) {
    *tiles[i] = sprite(backgroundFile, tileNames[i]);
    (*tiles[i])->setAnchorPoint(eng::Vec2(0, 0));
    (*tiles[i])->setPosition(0, 800.0f * static_cast<float>(i));
    addChild(*tiles[i], kFieldZ);
  }

  // Stays in the scene all through the battle and is faded to nothing at once. A hit that the
  // player survives runs Flashing::hurt on it, so it must not be hidden with setVisible.
  damageFlash = sprite("nendo.png", "damageFlash");
  SceneSupport::coverFrame(damageFlash);
  addChild(damageFlash, kFieldZ);
  damageFlash->runAction(eng::FadeTo::create(0.01f, 0));

  // Its visibility is also a state: btnPauseClicked does nothing while it shows. Code that opens a
  // panel has to show it, and code that closes one has to hide it, or the pause button would open
  // a second panel or stay dead.
  dimOverlay = sprite("nenden.png", "dimOverlay");
  SceneSupport::coverFrame(dimOverlay);
  dimOverlay->setVisible(false);
  addChild(dimOverlay, kDimZ);

  buildPanels();
  buildHud();
  buildPlayer();
  buildBuyItemBox();

  // Set only after the HUD and the player are built, which is why those read the character from
  // the settings themselves. The fire timer starts later and finds both values ready.
  character = Settings::curretCharacter.get();
  characterLevel = Settings::characterLevel(character).get();

  startTimersAndListeners();
}

// All four panels are made up front and hidden, so ending or pausing a battle only has to fill in
// labels and show one. Everything inside a panel is placed in the panel's own coordinates, from
// its lower left corner.
void GameScene::buildPanels() {
  // Addresses of the fields, so that the loop can fill them. The two arrays run in parallel and
  // must keep the same order. The point (240, 400) is the middle of the 480 by 800 field.
  TPSprite** panels[] = {&defeatPanel, &gameOverPanel, &victoryPanel, &pausePanel};
  const char* names[] = {"defeatPanel", "gameOverPanel", "victoryPanel", "pausePanel"};
  for (int i = 0; i < 4; ++i) {
    *panels[i] = sprite("win0.png", names[i]);
    (*panels[i])->setVisible(false);
    (*panels[i])->setPosition(240, 400);
    addChild(*panels[i], kPanelZ);
  }

  // Makes a button that calls a method of this scene, and leaves its position to the caller, who
  // needs the finished button's size for it. The callback holds a plain pointer to the scene, so a
  // button must not be kept in use after the scene is gone.
  auto button = [this](TPSprite* panel, const char* file, const char* name, void (GameScene::*fn)(),
                       float scale = 1.0f) {
    auto* b = ButtonSprite::create(file);
    b->setName(name);
    b->setScale(scale);
    b->executeTouchFunction([this, fn] { (this->*fn)(); });
    panel->addChild(b);
    return b;
  };
  // `below` is how far the title's lower edge reaches under the panel's top edge: with 50, the
  // centre is at P.height + s.height / 2 - 50 and the lower edge at P.height - 50. The rest sticks
  // out above the panel.
  auto title = [](TPSprite* panel, const char* file, float below) {
    auto* t = sprite(file, "title");
    const eng::Size P = sizeOf(panel), s = sizeOf(t);
    t->setPosition(P.width / 2, P.height + s.height / 2 - below);
    panel->addChild(t);
    return t;
  };

  {  // defeat (story)
    const eng::Size P = sizeOf(defeatPanel);
    title(defeatPanel, "thuacuoc.png", 50);
    defeatRebirthButton =
        button(defeatPanel, "taisinh.png", "defeatRebirthButton", &GameScene::btnReBornClicked);
    // The button's lower edge ends up half its height above the panel's middle, and the menu
    // button's upper edge 20 below the middle, so the two cannot overlap whatever their pictures
    // measure.
    defeatRebirthButton->setPosition(P.width / 2,
                                     P.height / 2 + sizeOf(defeatRebirthButton).height);
    // One button in each of the four panels is marked like this, and it is not the menu button,
    // which leaves the battle.
    defeatRebirthButton->setFocusFirst(true);
    defeatMenuButton =
        button(defeatPanel, "menu.png", "defeatMenuButton", &GameScene::btnMenuClicked);
    defeatMenuButton->setPosition(P.width / 2,
                                  P.height / 2 - sizeOf(defeatMenuButton).height / 2 - 20);
  }

  {  // game over (free play)
    const eng::Size P = sizeOf(gameOverPanel);
    title(gameOverPanel, "choilai.png", 10);

    auto* bestCaption = sprite("diemcao.png", "bestCaption");
    bestCaption->setAnchorPoint(eng::Vec2(0, 0.5f));
    bestCaption->setPosition(20, P.height - 60);
    gameOverPanel->addChild(bestCaption);

    gameOverBestLabel = label("fontNumber.fnt", 0, "gameOverBestLabel");
    // Anchored at the right end, so the number grows to the left and its last digit stays 40 from
    // the panel's edge. overGame writes the real values just after showing the panel.
    gameOverBestLabel->setAnchorPoint(eng::Vec2(1, 0.5f));
    gameOverBestLabel->setScale(0.35f);
    gameOverBestLabel->setPosition(P.width - 40, bestCaption->getPositionY());
    gameOverPanel->addChild(gameOverBestLabel);

    auto* scoreCaption = sprite("score.png", "scoreCaption");
    scoreCaption->setAnchorPoint(eng::Vec2(0, 0.5f));
    scoreCaption->setPosition(28, gameOverBestLabel->getPositionY() - 40);
    gameOverPanel->addChild(scoreCaption);

    gameOverScoreLabel = label("fontNumber.fnt", 0, "gameOverScoreLabel");
    gameOverScoreLabel->setAnchorPoint(eng::Vec2(1, 0.5f));
    gameOverScoreLabel->setScale(0.35f);
    gameOverScoreLabel->setPosition(P.width - 40, scoreCaption->getPositionY());
    gameOverPanel->addChild(gameOverScoreLabel);

    auto* coinCaption = sprite("xulb.png", "coinCaption");
    coinCaption->setPosition(60, P.height / 2 - 10);
    gameOverPanel->addChild(coinCaption);

    // coinsCollected is still 0 here; overGame sets the text again when the battle is lost.
    gameOverCoinLabel = label("font_level.fnt", coinsCollected, "gameOverCoinLabel");
    gameOverCoinLabel->setPosition(P.width / 2, coinCaption->getPositionY() - 10);
    gameOverPanel->addChild(gameOverCoinLabel);

    auto* coin = sprite("xuimg.png", "coinPicture");
    coin->setPosition(P.width - 40, coinCaption->getPositionY());
    gameOverPanel->addChild(coin);

    gameOverRebirthButton = button(gameOverPanel, "taisinh.png", "gameOverRebirthButton",
                                   &GameScene::btnReBornClicked, 0.85f);
    const eng::Size r = sizeOf(gameOverRebirthButton);
    // The size is unscaled, so it is multiplied by the button's 0.85 to keep the margins: for a
    // picture 200 wide the centre is at 200 * 0.85 / 2 + 10 = 95 and the left edge at 10. The
    // lower edge is at 25.
    gameOverRebirthButton->setPosition(r.width * 0.85f / 2 + 10, r.height * 0.85f / 2 + 25);
    gameOverRebirthButton->setFocusFirst(true);

    gameOverMenuButton =
        button(gameOverPanel, "menu.png", "gameOverMenuButton", &GameScene::btnMenuClicked, 0.85f);
    const eng::Size m = sizeOf(gameOverMenuButton);
    // The mirror image of the rebirth button: 10 from the right edge, 25 from the bottom. A change
    // to the scale passed above must be made in these sums too.
    gameOverMenuButton->setPosition(P.width - 10 - m.width * 0.85f / 2, m.height * 0.85f / 2 + 25);
  }

  {  // victory
    const eng::Size P = sizeOf(victoryPanel);
    auto* t = title(victoryPanel, "quaman.png", 50);

    auto* coinCaption = sprite("xulb.png", "coinCaption");
    // The title's lower edge is 50 under the panel's top, so this row's centre is 50 + 40 = 90
    // under it, however tall the title picture is.
    coinCaption->setPosition(60, t->getPositionY() - sizeOf(t).height / 2 - 40);
    victoryPanel->addChild(coinCaption);

    victoryCoinLabel = label("font_level.fnt", coinsCollected, "victoryCoinLabel");
    victoryCoinLabel->setPosition(P.width / 2, coinCaption->getPositionY() - 10);
    victoryPanel->addChild(victoryCoinLabel);

    auto* coin = sprite("xuimg.png", "coinPicture");
    coin->setPosition(P.width - 60, coinCaption->getPositionY());
    victoryPanel->addChild(coin);

    nextMapButton =
        button(victoryPanel, "mantiep.png", "nextMapButton", &GameScene::btnNextMapClicked);
    // Puts the button's lower edge 40 under the panel's middle, whatever its height.
    nextMapButton->setPosition(P.width / 2, P.height / 2 + sizeOf(nextMapButton).height / 2 - 40);
    nextMapButton->setFocusFirst(true);

    victoryMenuButton =
        button(victoryPanel, "menu.png", "victoryMenuButton", &GameScene::btnMenuClicked);
    victoryMenuButton->setPosition(P.width / 2, sizeOf(victoryMenuButton).height / 2 + 25);
  }

  {  // pause
    const eng::Size P = sizeOf(pausePanel);
    title(pausePanel, "STOP.png", 10);
    continueButton =
        button(pausePanel, "choitiep.png", "continueButton", &GameScene::btnResumCliked);
    continueButton->setPosition(P.width / 2, P.height / 2 + sizeOf(continueButton).height);
    continueButton->setFocusFirst(true);
    pauseMenuButton = button(pausePanel, "menu.png", "pauseMenuButton", &GameScene::btnMenuClicked);
    pauseMenuButton->setPosition(P.width / 2, P.height / 2 - sizeOf(pauseMenuButton).height);
  }
}

void GameScene::buildHud() {
  // The three timed power-ups, stacked up the right edge, each with a bar that
  // fills from the bottom.
  auto powerUp = [this](const char* icon, const char* iconName, const char* barName, float y,
                        TPSprite*& iconOut, eng::ProgressTimer*& barOut) {
    // The icon and bar fields are filled through the references. The icon is hidden, but the bar
    // is not: at 0 percent it has nothing to draw.
    iconOut = sprite(icon, iconName);
    iconOut->setPosition(480 - sizeOf(iconOut).width / 2 - 5, y);
    iconOut->setVisible(false);
    addChild(iconOut, kHudZ);
    barOut = bar(eng::Sprite::create("root.png"), eng::Vec2(0.5f, 0), eng::Vec2(0, 1), 0, barName);
    barOut->setPosition(iconOut->getPosition());
    addChild(barOut, kHudZ);
  };
  // The calls go from the bottom up, since each later one takes its height from the icon before
  // it. With icons 60 tall the second is at 300 + 60 + 20 = 380 and the third at 460, which leaves
  // gaps of 20.
  powerUp("icon1.png", "powerIcon", "powerBar", 300, powerIcon, powerBar);
  // Each icon stands over the one below it, at that one's x rule.
  auto above = [](const TPSprite* below) {
    return below->getPositionY() + sizeOf(below).height + 20;
  };
  powerUp("icon2.png", "shieldIcon", "shieldBar", above(powerIcon), shieldIcon, shieldBar);
  shieldIcon->setPositionX(480 - sizeOf(powerIcon).width / 2 - 5);
  // The bar copied the icon's position before the icon was moved, so it has to be moved as well or
  // it would fill beside the icon.
  shieldBar->setPositionX(shieldIcon->getPositionX());
  powerUp("icon3.png", "magnetIcon", "magnetBar", above(shieldIcon), magnetIcon, magnetBar);
  magnetIcon->setPositionX(480 - sizeOf(shieldIcon).width / 2 - 5);
  magnetBar->setPositionX(magnetIcon->getPositionX());

  // The specials with their charge counters.
  auto special = [this](const char* file, const char* name, bool left, void (GameScene::*fn)(),
                        int charges, const char* labelName, eng::Label*& counter) {
    // The counter is a child of the button, so it is placed in the button's coordinates and moves
    // and hides with it.
    auto* b = ButtonSprite::create(file);
    b->setName(name);
    const eng::Size s = sizeOf(b);
    b->setPosition(left ? s.width / 2 + 10 : 480 - s.width / 2 - 10, 111);
    b->executeTouchFunction([this, fn] { (this->*fn)(); });
    // B and L press it; the arrows fly the pilot.
    b->setFocusable(false);
    addChild(b, kPlayerZ);
    counter = label("fontNumber.fnt", charges, labelName);
    counter->setScale(0.4f);
    // The counter's width is multiplied by its 0.4 scale because the content size ignores it. It
    // is measured once, with the charges at the start: a button 120 wide and a text 50 wide give
    // 120 - 20 - 10 = 90. A later text of another length does not move the label.
    counter->setPosition(s.width - sizeOf(counter).width * counter->getScale() - 10,
                         s.height / 2 - 30);
    b->addChild(counter);
    return b;
  };
  bombButton = special("ui1.png", "bombButton", true, &GameScene::itemLeftClicked,
                       Settings::numberOfItemLeft.get(), "bombCountLabel", bombCountLabel);
  laserButton = special("ui2.png", "laserButton", false, &GameScene::itemRightClicked,
                        Settings::numberOfItemRight.get(), "laserCountLabel", laserCountLabel);

  pauseButton = ButtonSprite::create("btntamdung.png");
  pauseButton->setName("pauseButton");
  // Keeps 10 from the right and top edges. The free-play score is later placed from this button's
  // width and height, so the button must exist by then.
  pauseButton->setPosition(480 - sizeOf(pauseButton).width / 2 - 10,
                           800 - sizeOf(pauseButton).height / 2 - 10);
  pauseButton->executeTouchFunction([this] { btnPauseClicked(); });
  pauseButton->setFocusable(false);
  addChild(pauseButton, kHudZ);

  avatar = sprite(SceneSupport::format("a%d.png", Settings::curretCharacter.get()), "avatar");
  avatar->setPosition(sizeOf(avatar).width / 2 + 10, 800 - sizeOf(avatar).height / 2 - 10);
  addChild(avatar, kHudZ);
  const eng::Vec2 a = avatar->getPosition();
  const eng::Size as = sizeOf(avatar);

  // The health bar and the coin row are laid out from the avatar, so a larger avatar picture
  // pushes both away. The frame begins 20 to the right of the avatar, at the same height.
  hpBarBorder = sprite("bloodBarBorder.png", "hpBarBorder");
  hpBarBorder->setPosition(a.x + as.width / 2 + sizeOf(hpBarBorder).width / 2 + 20, a.y);
  addChild(hpBarBorder, kHudZ);

  // This sprite is only the bar's picture: it goes to the progress timer and is not added to the
  // scene itself. The bar starts at 100 percent, which stands for 200 hit points, so 150 left
  // shows as 150 / 200 * 100 = 75.
  hpBarSprite = sprite("bloodBarRoot.png", "hpBarSprite");
  hpBar = bar(hpBarSprite, eng::Vec2(0, 0.5f), eng::Vec2(1, 0), 100, "hpBar");
  hpBar->setPosition(hpBarBorder->getPosition());
  addChild(hpBar, kHudZ);

  coinIcon = sprite("xuimg.png", "coinIcon");
  coinIcon->setPosition(a.x, a.y - sizeOf(coinIcon).height / 2 - as.height / 2 - 15);
  addChild(coinIcon, kHudZ);

  // More than a display: this text is the battle's running coin balance. overGame and
  // btnReBornClicked parse it and store the result, so whatever writes to it must use
  // Coins::format, and nothing but the balance may be shown in it.
  coinLabel = label("font_level.fnt", Settings::userCoint.get(), "coinLabel");
  // Anchored at the left end, so a longer number grows away from the coin picture and not over it.
  coinLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
  coinLabel->setScale(0.7f);
  coinLabel->setPosition(coinIcon->getPositionX() + sizeOf(coinIcon).width / 2 + 15,
                         coinIcon->getPositionY() - 15);
  addChild(coinLabel, kHudZ);
}

void GameScene::buildPlayer() {
  player = Player::createPlayer(
      SceneSupport::format("Ku_bottom%d.png", Settings::curretCharacter.get()));
  player->setName("player");
  player->setPosition(240, 20);
  player->playerBlink();
  // Full health. The hit code divides by the same 200 and a rebirth gives 200 again, so the three
  // places have to change together or the bar will not match the hit points.
  player->setBlood(200);
  addChild(player, kPlayerZ);
  // Flies up into the field, to (240, 220).
  player->runAction(eng::MoveBy::create(2.0f, eng::Vec2(0, 200)));

  // The effects are children of the player, placed by its size, so they fly with it and vanish
  // when overGame hides it. The z order of -1 draws them behind the player's own picture.
  const eng::Size p = sizeOf(player);
  aura = sprite("baove.png", "aura");
  aura->setPosition(p.width / 2, p.height / 2);
  aura->setVisible(false);
  player->addChild(aura, -1);

  laserBorder = sprite("laserBorder.png", "laserBorder");
  // Anchored at its bottom centre, so the beam reaches upward from a point 20 above the player's
  // middle. This is the picture only: hitMonsters works out the beam from the player's width and
  // upper edge, so a wider picture does not hit more.
  laserBorder->setAnchorPoint(eng::Vec2(0.5f, 0));
  laserBorder->setPosition(p.width / 2, p.height / 2 + 20);
  player->addChild(laserBorder, -1);
  laserBeam = sprite("laserRoot_1.png", "laserBeam");
  laserBeam->setPosition(sizeOf(laserBorder).width / 2, sizeOf(laserBorder).height / 2);
  // Inside the border, so showing or hiding the border is enough for both.
  laserBorder->addChild(laserBeam);
  laserBorder->setVisible(false);

  shieldEffect = sprite("hieuung1.png", "shieldEffect");
  shieldEffect->setPosition(p.width / 2, p.height / 2);
  shieldEffect->setVisible(false);
  player->addChild(shieldEffect, -1);
}

// The box sits on the panels' layer and starts hidden like them. Its buttons are its children and
// need no hiding of their own.
void GameScene::buildBuyItemBox() {
  buyItemBox = sprite("nen_buyItems.png", "buyItemBox");
  buyItemBox->setVisible(false);
  buyItemBox->setPosition(240, 400);
  addChild(buyItemBox, kPanelZ);
  const eng::Size B = sizeOf(buyItemBox);

  buyBoxCloseButton = ButtonSprite::create("dong.png");
  buyBoxCloseButton->setName("buyBoxCloseButton");
  const eng::Size c = sizeOf(buyBoxCloseButton);
  buyBoxCloseButton->setPosition(B.width - c.width / 2 - 25, B.height - c.height - 15);
  buyBoxCloseButton->executeTouchFunction([this] { btnCloseClicked(); });
  buyItemBox->addChild(buyBoxCloseButton);

  // Tag 1 buys bombs, tag 2 lasers.
  for (int i = 0; i < 2; ++i) {
    auto* buy = ButtonSprite::create("btnmua.png");
    buy->setName(i == 0 ? "buyBombButton" : "buyLaserButton");
    buy->setScale(0.8f);
    // The bomb button is at y 57 and the laser button at 57 + 80 = 137. The width here is
    // unscaled, so at 0.8 a picture 100 wide has its centre at 140 and its left edge at 100, not
    // at 90.
    buy->setPosition(sizeOf(buy).width / 2 + 90, 80.0f * static_cast<float>(i) + 57);
    buy->setTag(i + 1);
    // The handler gets the button itself and can tell the two apart by tag. The button is captured
    // as a plain pointer because it owns this callback; a counted reference would keep the button
    // alive for ever.
    buy->executeTouchFunction([this, buy] { btnBuyItemsClicked(buy); });
    buyItemBox->addChild(buy);
  }
}

// Everything here belongs to the scene, so one pause() in PauseGame or overGame stops the frame
// update, the timers and the listeners together, and resume() starts them again. A timer put on
// another node would need its own pause.
void GameScene::startTimersAndListeners() {
  scheduleUpdate();
  schedule([this](float dt) { ScheduleBulletPlayer(dt); }, 0.12f, kFireTimer);
  schedule([this](float dt) { scheduleItems(dt); }, 3.0f, kItemTimer);
  schedule([this](float dt) { scheduleAnimateAtAssPlayer(dt); }, 0.05f, kExhaustTimer);

  if (isStoryMode()) {
    schedule([this](float dt) { ScheduleMonster(dt); }, 5.0f, kWaveTimer);
    playBackgroundMusic("bg1.mp3");
  } else {
    // This label is made in free play only, and it must exist before the score timer starts,
    // because schedulePlayeScore writes to it without a check.
    scoreLabel = label("fontNumber.fnt", 0, "scoreLabel");
    scoreLabel->setAnchorPoint(eng::Vec2(1, 0.5f));
    scoreLabel->setScale(0.35f);
    // The label's right end is 10 left of the pause button, whose left edge is at 480 - width -
    // 10. Anchored there, a growing score spreads to the left and does not run under the button.
    scoreLabel->setPosition(480 - sizeOf(pauseButton).width - 20, pauseButton->getPositionY());
    // With the rest of the HUD, over the coins that fall past it.
    addChild(scoreLabel, kHudZ);
    schedule([this](float dt) { ScheduleBoss(dt); }, 2.0f, kBossTimer);
    // One point a firing, so the interval sets the scoring rate: 0.01 s asks for 100 points a
    // second.
    schedule([this](float dt) { schedulePlayeScore(dt); }, 0.01f, kScoreTimer);
    playBackgroundMusic("bg2.mp3");
  }

  // The value onTouchBegan returns decides whether the moves of that touch are delivered. The
  // listener is tied to the scene, so pausing the scene silences it; PauseGame wakes the listeners
  // again on purpose, overGame does not.
  auto* touch = eng::EventListenerTouchOneByOne::create();
  touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  touch->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch,
                                                                                             this);

  keyListener = SceneSupport::listenForBackKey(this, [this] { onBackPressed(); });
  initKeyboardControl();
}

// Replaces the shown balance with the stored one. Coins that are so far counted only on the label
// have to be stored first, or they are lost.
void GameScene::setUserCoint() { coinLabel->setString(Coins::format(Settings::userCoint.get())); }

// With the sound off the call is dropped, so callers need no test of their own.
void GameScene::playSound(const std::string& file, bool loop) {
  if (!soundOn) return;
  eng::AudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

// The old track is stopped first and the new one loops. With the sound off nothing is touched,
// neither the old track nor the new.
void GameScene::playBackgroundMusic(const std::string& file) {
  if (!soundOn) return;
  auto* audio = eng::AudioEngine::getInstance();
  audio->stopBackgroundMusic();
  audio->playBackgroundMusic(file, true);
}

// Adds this scene's state after the base class's fields. The JSON type is ordered, so the fields
// come out in the order they are written here, and moving a line changes the output.
void GameScene::inspectFields(nlohmann::ordered_json& fields) const {
  EGScene::inspectFields(fields);
  // Each row pairs the output key with the pointer's value at the time of the call. A new node
  // field shows up only once it has a row here or in the second table.
  const std::pair<const char*, const eng::Node*> nodes[] = {
      {"buyBoxCloseButton", buyBoxCloseButton},
      {"background1", background1},
      {"background2", background2},
      {"background3", background3},
      {"damageFlash", damageFlash},
      {"defeatPanel", defeatPanel},
      {"gameOverPanel", gameOverPanel},
      {"victoryPanel", victoryPanel},
      {"pausePanel", pausePanel},
      {"dimOverlay", dimOverlay},
      {"buyItemBox", buyItemBox},
      {"avatar", avatar},
      {"coinIcon", coinIcon},
      {"coinLabel", coinLabel},
      {"victoryCoinLabel", victoryCoinLabel},
      {"gameOverCoinLabel", gameOverCoinLabel},
      {"gameOverScoreLabel", gameOverScoreLabel},
      {"gameOverBestLabel", gameOverBestLabel},
      {"scoreLabel", scoreLabel},
      {"hpBarBorder", hpBarBorder},
      {"hpBarSprite", hpBarSprite},
      {"hpBar", hpBar},
      {"bombButton", bombButton},
      {"laserButton", laserButton},
      {"pauseButton", pauseButton},
      {"bombCountLabel", bombCountLabel},
      {"laserCountLabel", laserCountLabel},
      {"defeatRebirthButton", defeatRebirthButton},
      {"gameOverRebirthButton", gameOverRebirthButton},
      {"nextMapButton", nextMapButton},
      {"continueButton", continueButton},
      {"defeatMenuButton", defeatMenuButton},
      {"victoryMenuButton", victoryMenuButton},
      {"pauseMenuButton", pauseMenuButton},
      {"gameOverMenuButton", gameOverMenuButton},
  };
  fields["gameType"] = gameType;
  for (const auto& [name, node] : nodes) fields[name] = nodeField(node);
  // The listener is not a node, so only its kind is written, or null when there is none.
  fields["keyListener"] = keyListener ? nlohmann::ordered_json("EventListenerKeyboard") : nullptr;
  const std::pair<const char*, const eng::Node*> effects[] = {
      {"magnetIcon", magnetIcon},
      {"shieldIcon", shieldIcon},
      {"powerIcon", powerIcon},
      {"shieldEffect", shieldEffect},
      {"aura", aura},
      {"laserBorder", laserBorder},
      {"laserBeam", laserBeam},
      {"powerBar", powerBar},
      {"shieldBar", shieldBar},
      {"magnetBar", magnetBar},
      {"player", player},
  };
  for (const auto& [name, node] : effects) fields[name] = nodeField(node);
  // The lists are reported by length only, not by their elements.
  fields["playerBullets"] = playerBullets.size();
  fields["enemyBullets"] = enemyBullets.size();
  fields["monsters"] = monsters.size();
  fields["coins"] = coins.size();
  fields["items"] = items.size();
  fields["rockets"] = rockets.size();
  // A braced list of pairs that each begin with a string becomes a JSON object, here with two
  // lengths and the kind. An element of another shape would turn the whole into an array.
  fields["waveScript"] = {{"startPoints", waveScript.startPoints.size()},
                          {"targets", waveScript.targets.size()},
                          {"kind", waveScript.kind}};
  fields["waveStartPoints"] = waveStartPoints.size();
  fields["waveTargets"] = waveTargets.size();
  fields["gameLevel"] = gameLevel;
  fields["normalFire"] = normalFire;
  fields["coinsCollected"] = coinsCollected;
  fields["waveCount"] = waveCount;
  fields["score"] = score;
  fields["character"] = character;
  fields["characterLevel"] = characterLevel;
  fields["shieldActive"] = shieldActive;
  fields["magnetActive"] = magnetActive;
  fields["laserActive"] = laserActive;
  fields["bombActive"] = bombActive;
  fields["bossDefeated"] = bossDefeated;
  fields["canReleaseBoss"] = canReleaseBoss;
  fields["bossAppeared"] = bossAppeared;
  fields["paused"] = paused;
  fields["touching"] = touching;
  fields["soundOn"] = soundOn;
}
