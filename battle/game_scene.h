// The battle: one play-through of one map, in story mode ("StoryLine") or free
// play ("PlayFree"). One class; its operations live in the files of the
// subsystems that own them: set-up and HUD here and in game_scene.cpp, the tick
// in battle_tick.cpp, the drag and exhaust in touch_control.cpp, the player's
// fire in player_fire.cpp, pause, defeat, rebirth and score in battle_flow.cpp;
// waves, enemy fire and bosses under enemies/; items, coins, rockets and the
// specials under economy/.
//
// The battle layer the other files add enemies, bullets and effects to is the
// scene itself. Node pointers are handles to nodes the scene graph owns; the
// lists are non-owning, and a node leaves its list in the same step in which it
// is removed from the scene.
#pragma once

#include <string>
#include <vector>

#include "enemies/scripts.h"
#include "engine/types.h"
#include "shell/eg_scene.h"

namespace eng {
class EventListenerKeyboard;
class Label;
class ProgressTimer;
class Touch;
class Event;
class Node;
}  // namespace eng

class Bullet;
class ButtonSprite;
class Monster;
class Player;
class TPSprite;

class GameScene : public EGScene {
 public:
  // Builds the battle from the stored settings (game type, map, character, its
  // level, charges, coins); the caller replaces the running scene with it.
  static GameScene* scene();
  const char* className() const override { return "GameScene"; }

  // ---- set-up and HUD (game_scene.cpp) ----
  void initScene();
  // Shows the stored coin balance on the HUD counter.
  void setUserCoint();
  // Both gated by the sound switch read at set-up. Every battle sound goes
  // through the first, not looped.
  using EGScene::playSound;
  void playSound(const std::string& file, bool loop);
  void playBackgroundMusic(const std::string& file);

  // ---- the tick and its hit tests (battle_tick.cpp) ----
  // Every frame while the scene is not paused; ignores dt.
  void update(float dt) override;

  // ---- drag and exhaust (touch_control.cpp) ----
  bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  void onTouchMoved(eng::Touch* touch, eng::Event* event);
  void scheduleAnimateAtAssPlayer(float dt);

  // ---- keyboard and gamepad (keyboard_control.cpp) ----
  void initKeyboardControl();
  void onControlKey(eng::KeyCode code);
  // Each frame, first: arrows, WASD, the d-pad or the left stick move the player.
  void keyboardStep();

  // ---- the player's fire (player_fire.cpp) ----
  void ScheduleBulletPlayer(float dt);

  // ---- pause, defeat, rebirth, panels and score (battle_flow.cpp) ----
  void schedulePlayeScore(float dt);
  void btnPauseClicked();
  void PauseGame();
  void btnResumCliked();
  void ResumeGame();
  void onBackPressed() override;
  void overGame();
  void btnReBornClicked();
  void btnMenuClicked();
  void btnNextMapClicked();
  void winGame();
  // Once the battle has started another scene it stores nothing more: a
  // purchase during the fade is credited to the scene coming in, and a coin
  // count of this one must not overwrite it.
  bool isLeaving() const { return leaving; }

  // ---- waves (enemies/waves.cpp) ----
  void ScheduleMonster(float dt);

  // ---- wave-monster and small-boss fire and patrol (enemies/monster_fire.cpp) ----
  void monsterFire(eng::Node* monster);
  void smallBossFire(eng::Node* monster);
  void smallBossMove(eng::Node* monster);

  // ---- bosses (enemies/boss_entry.cpp, boss_fire.cpp, boss_defeat.cpp) ----
  void releaseBoss(int kind);
  void ScheduleBoss(float dt);
  void bossMove(eng::Node* boss);
  void warning();
  void BossFire(eng::Node* boss);
  void handlewhenBossDied();
  // The HUD's coins stored and counted on the victory panel, so that the
  // panel, the HUD and the save agree: at the boss's death, when the panel
  // shows (or the ending starts), and for each coin picked up after that.
  // Nothing once the battle is leaving.
  void bankVictoryCoins();

  // ---- items, coins and rockets (economy/items.cpp) ----
  void scheduleItems(float dt);
  void releaseItem();
  void releaseSmallBoss(int type);
  void releaseRocket();
  void releaseCoin(Monster* monster);
  void handleWhenPlayerReachItemProtected();
  void handleWhenPlayerReachItemU();
  // The last step of the tick: coins, then items, then rockets against the player.
  void itemStep();

  // ---- bomb, laser and the buy-item box (economy/specials.cpp) ----
  void itemLeftClicked();
  void itemRightClicked();
  void openBuyItemBox();
  void btnBuyItemsClicked(eng::Node* button);
  void btnCloseClicked();
  void onSMSResultCallback(int first, int amount) override;

  // The harness's view: scalar fields by name, lists as their lengths, node
  // fields as their class (or null).
  void inspectFields(nlohmann::ordered_json& fields) const override;

  // ---- data members, in declaration order ----
  ButtonSprite* buyBoxCloseButton = nullptr;
  std::string gameType;
  TPSprite* background1 = nullptr;
  TPSprite* background2 = nullptr;
  TPSprite* background3 = nullptr;
  TPSprite* damageFlash = nullptr;
  TPSprite* defeatPanel = nullptr;
  TPSprite* gameOverPanel = nullptr;
  TPSprite* victoryPanel = nullptr;
  TPSprite* pausePanel = nullptr;
  TPSprite* dimOverlay = nullptr;
  TPSprite* buyItemBox = nullptr;
  TPSprite* avatar = nullptr;
  TPSprite* coinIcon = nullptr;
  eng::Label* coinLabel = nullptr;
  eng::Label* victoryCoinLabel = nullptr;
  eng::Label* gameOverCoinLabel = nullptr;
  eng::Label* gameOverScoreLabel = nullptr;
  eng::Label* gameOverBestLabel = nullptr;
  eng::Label* scoreLabel = nullptr;  // free play only
  TPSprite* hpBarBorder = nullptr;
  TPSprite* hpBarSprite = nullptr;
  eng::ProgressTimer* hpBar = nullptr;
  ButtonSprite* bombButton = nullptr;
  ButtonSprite* laserButton = nullptr;
  ButtonSprite* pauseButton = nullptr;
  eng::Label* bombCountLabel = nullptr;
  eng::Label* laserCountLabel = nullptr;
  ButtonSprite* defeatRebirthButton = nullptr;
  ButtonSprite* gameOverRebirthButton = nullptr;
  ButtonSprite* nextMapButton = nullptr;
  ButtonSprite* continueButton = nullptr;
  ButtonSprite* defeatMenuButton = nullptr;
  ButtonSprite* victoryMenuButton = nullptr;
  ButtonSprite* pauseMenuButton = nullptr;
  ButtonSprite* gameOverMenuButton = nullptr;
  eng::EventListenerKeyboard* keyListener = nullptr;
  TPSprite* magnetIcon = nullptr;
  TPSprite* shieldIcon = nullptr;
  TPSprite* powerIcon = nullptr;
  TPSprite* shieldEffect = nullptr;
  TPSprite* aura = nullptr;
  TPSprite* laserBorder = nullptr;
  TPSprite* laserBeam = nullptr;
  eng::ProgressTimer* powerBar = nullptr;
  eng::ProgressTimer* shieldBar = nullptr;
  eng::ProgressTimer* magnetBar = nullptr;
  Player* player = nullptr;
  std::vector<Bullet*> playerBullets;
  std::vector<Bullet*> enemyBullets;
  std::vector<Monster*> monsters;
  std::vector<TPSprite*> coins;
  std::vector<TPSprite*> items;
  std::vector<TPSprite*> rockets;
  Formation waveScript;
  std::vector<eng::Vec2> waveStartPoints;
  std::vector<eng::Vec2> waveTargets;
  int gameLevel = 0;
  int normalFire = 0;
  int coinsCollected = 0;
  int waveCount = 0;
  int score = 0;
  int character = 0;
  int characterLevel = 0;
  bool shieldActive = false;
  bool magnetActive = false;
  bool laserActive = false;
  bool bombActive = false;
  bool bossDefeated = false;
  bool canReleaseBoss = false;
  bool bossAppeared = false;
  bool paused = false;
  bool leaving = false;
  bool touching = false;
  bool soundOn = false;

  // True in story mode: the modes differ wherever the game type is compared
  // with "StoryLine"; any other string plays as free play.
  bool isStoryMode() const;

  // Named timer keys, so that every file unschedules what another scheduled.
  static constexpr const char* kFireTimer = "ScheduleBulletPlayer";
  static constexpr const char* kItemTimer = "scheduleItems";
  static constexpr const char* kExhaustTimer = "scheduleAnimateAtAssPlayer";
  static constexpr const char* kWaveTimer = "ScheduleMonster";
  static constexpr const char* kBossTimer = "ScheduleBoss";
  static constexpr const char* kScoreTimer = "schedulePlayeScore";
  // Tag of the node that marks a map boss.
  static constexpr int kBossTag = 100;
  // Coins a rebirth costs.
  static constexpr int kRebirthPrice = 2000;
  // Draw orders under the scene. Whatever flies (enemies, shots, coins, items,
  // rockets) is at kFieldZ. The special buttons share the player's order but
  // come first, so the player passes over them and the field under them. The
  // HUD is over the dark overlay, so the coin counter stays readable while a
  // panel asks for coins; the panels and the buy-item box are over the HUD, so
  // no counter covers a title or a button.
  static constexpr int kFieldZ = 0;
  static constexpr int kPlayerZ = 1;
  static constexpr int kDimZ = 2;
  static constexpr int kHudZ = 3;
  static constexpr int kPanelZ = 4;

 protected:
  GameScene() = default;

 private:
  void buildPanels();
  void buildHud();
  void buildPlayer();
  void buildBuyItemBox();
  void startTimersAndListeners();

  // ---- helpers of the tick, the fire and the flow (battle/) ----
  void scrollBackground();
  void enemyBulletsAgainstPlayer();
  void dropPlayerBulletsOffScreen();
  void hitMonsters();
  // A monster's death, whichever way it came: the sound, the boss's
  // consequences or the coins, the death routine, and off the list.
  void killMonster(Monster* m);
  // What a monster's bar shows 100 % of: 300 × kind + 1000 for a boss, 3 × kind
  // + 20 for any other.
  static float barMaximum(const Monster* m);
  // Sets the damage, places and tilts the bullet, adds and lists it, and starts
  // its 0.8 s flight to `end`.
  Bullet* launchPlayerBullet(Bullet* b, int damage, eng::Vec2 start, float tilt, eng::Vec2 end);
};
