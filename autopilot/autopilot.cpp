#include "autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "economy/choose_character_scene.h"
#include "enemies/monster.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "shell/button_sprite.h"
#include "shell/coins.h"
#include "shell/settings_keys.h"
#include "shell/tp_sprite.h"

namespace {

using eng::Vec2;

// The field the pilot keeps to: clear of the special buttons at the bottom
// corners (a touch-down there would press them) and of the pause button.
constexpr float kMinX = 50, kMaxX = 430, kMinY = 185, kMaxY = 690;
// Where it waits when nothing calls it elsewhere: low, for time to see fire come.
constexpr float kRestY = 230;
// Frames to look ahead at enemy fire.
constexpr float kHorizon = 40;

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2 clampToField(Vec2 p) {
  return Vec2(std::clamp(p.x, kMinX, kMaxX), std::clamp(p.y, kMinY, kMaxY));
}

}  // namespace

void Autopilot::queue(eng::TouchPhase phase, Vec2 at) {
  // Whole units, as a touch screen reports them.
  at = Vec2(std::round(at.x), std::round(at.y));
  eng::Director::getInstance()->queueTouch(phase, 0, at);
  if (phase == eng::TouchPhase::Began || phase == eng::TouchPhase::Moved) {
    fingerDown_ = true;
    finger_ = at;
  } else {
    fingerDown_ = false;
  }
}

void Autopilot::lift() {
  if (fingerDown_) queue(eng::TouchPhase::Ended, finger_);
}

void Autopilot::letGo() {
  lift();
  plan_.clear();
  lastSeen_.clear();
  target_ = nullptr;
}

void Autopilot::tap(Vec2 at) {
  std::vector<Touch> now;
  if (fingerDown_) now.push_back({eng::TouchPhase::Ended, finger_});
  now.push_back({eng::TouchPhase::Began, at});
  plan_.push_back(std::move(now));
  plan_.push_back({{eng::TouchPhase::Ended, at}});
}

Vec2 Autopilot::worldCentre(const eng::Node* node) {
  const eng::Rect box = node->getBoundingBox();
  Vec2 centre(box.getMidX(), box.getMidY());
  if (const eng::Node* parent = node->getParent()) centre = parent->convertToWorldSpace(centre);
  return centre;
}

void Autopilot::tapNode(const eng::Node* node) {
  if (node) tap(worldCentre(node));
}

const eng::Node* Autopilot::button(const char* name) {
  eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  const eng::Node* found = nullptr;
  scene->visitInDrawOrder([&](eng::Node* n) {
    if (!n->isPushButton() || (n->getName() != name && n->pictureName() != name)) return;
    for (const eng::Node* up = n; up; up = up->getParent())
      if (!up->isVisible()) return;
    found = n;
  });
  return found;
}

void Autopilot::beforeStep() {
  eng::Director* d = eng::Director::getInstance();
  // In the background nothing is delivered; a fade drops touches too.
  if (!d->isAnimating()) return;
  if (!plan_.empty()) {
    for (const Touch& t : plan_.front()) queue(t.phase, t.at);
    plan_.pop_front();
    return;
  }
  eng::Scene* scene = d->getRunningScene();
  if (!scene || scene->isTransition()) {
    lift();
    scene_ = nullptr;
    return;
  }
  if (scene != scene_) {
    scene_ = scene;
    sceneFrames_ = 0;
    panelFrames_ = 0;
    lastSeen_.clear();
    target_ = nullptr;
  }
  ++sceneFrames_;
  if (wait_ > 0) {
    --wait_;
    return;
  }
  if (auto* g = dynamic_cast<GameScene*>(scene))
    battle(g);
  else
    menus(scene);
}

void Autopilot::menus(const eng::Scene* scene) {
  // Buttons slide in and fades settle: a player looks before pressing.
  if (sceneFrames_ < 20) return;
  const char* name = scene->className();
  const char* press = nullptr;
  if (!std::strcmp(name, "HomeScene")) {
    press = "playButton";
  } else if (!std::strcmp(name, "ChooseGameType")) {
    // The story until its last map is won, then free play.
    press = Settings::mapUnlocked(11).get() ? "freeButton" : "storyButton";
  } else if (!std::strcmp(name, "ChooseMapScene")) {
    mapScreen();
    return;
  } else if (!std::strcmp(name, "ChooseCharacterScene")) {
    characterScene(scene);
    return;
  } else if (!std::strcmp(name, "ShopScene")) {
    press = "playButton";
  } else if (!std::strcmp(name, "GameEnd") || !std::strcmp(name, "HelpScene")) {
    press = "backButton";
  }
  if (!press) return;
  if (const eng::Node* b = button(press)) {
    tapNode(b);
    wait_ = 30;
  }
}

void Autopilot::mapScreen() {
  // The furthest open map: the next one to win.
  int map = 1;
  for (int n = 2; n <= 10; ++n)
    if (Settings::mapUnlocked(n).get()) map = n;
  const eng::Node* planet = button(("planet" + std::to_string(map)).c_str());
  if (!planet) return;
  const Vec2 at = worldCentre(planet);
  if (at.y >= 150 && at.y <= 650) {
    tapNode(planet);
    wait_ = 30;
    return;
  }
  // Scroll it into view: drag the map with a finger on the right edge, where no
  // planet is, a stretch at a time.
  const float want = 400 - at.y;  // positive: the map has to move up
  const float stretch = std::clamp(want, -600.0f, 600.0f);
  const float x = 465;
  const float from = stretch > 0 ? 100 : 700;
  const int steps = static_cast<int>(std::ceil(std::fabs(stretch) / 30.0f));
  plan_.push_back({{eng::TouchPhase::Began, Vec2(x, from)}});
  for (int i = 1; i <= steps; ++i)
    plan_.push_back({{eng::TouchPhase::Moved, Vec2(x, from + stretch * i / steps)}});
  plan_.push_back({{eng::TouchPhase::Ended, Vec2(x, from + stretch)}});
  wait_ = 5;
}

void Autopilot::characterScene(const eng::Scene* scene) {
  const auto* c = static_cast<const ChooseCharacterScene*>(scene);
  const int k = c->getShownCharacter();
  const int level = Settings::characterLevel(k).get();
  // Upgrade while that still leaves a rebirth's worth of coins.
  if (level < ChooseCharacterScene::kMaxLevel &&
      c->getBalance() >= ChooseCharacterScene::upgradePrice(level) + GameScene::kRebirthPrice) {
    if (const eng::Node* up = button("btnnangcap.png")) {
      tapNode(up);
      wait_ = 15;
      return;
    }
  }
  if (const eng::Node* play = button("playButton")) {
    tapNode(play);
    wait_ = 30;
  }
}

void Autopilot::battle(GameScene* g) {
  const bool panel = g->victoryPanel->isVisible() || g->defeatPanel->isVisible() ||
                     g->gameOverPanel->isVisible() || g->pausePanel->isVisible() ||
                     g->buyItemBox->isVisible();
  if (!panel) {
    panelFrames_ = 0;
    if (g->bossDefeated || sceneFrames_ < 130) {
      // The entry glide, the exit after a won map: hands off.
      lift();
      return;
    }
    steer(g);
    return;
  }
  lift();
  // Let the panel pop up before pressing on it.
  if (++panelFrames_ < 20) return;
  const eng::Node* press = nullptr;
  const bool canPay = Coins::parse(g->coinLabel->getString()) >= GameScene::kRebirthPrice;
  if (g->victoryPanel->isVisible())
    press = g->nextMapButton;
  else if (g->defeatPanel->isVisible())
    press = canPay ? g->defeatRebirthButton : g->defeatMenuButton;
  else if (g->gameOverPanel->isVisible())
    press = canPay ? g->gameOverRebirthButton : g->gameOverMenuButton;
  else if (g->buyItemBox->isVisible())
    press = g->buyBoxCloseButton;
  else
    press = g->continueButton;
  tapNode(press);
  panelFrames_ = 0;
  wait_ = 30;
}

Vec2 Autopilot::velocityOf(const eng::Node* n) const {
  auto it = lastSeen_.find(n);
  if (it == lastSeen_.end()) return Vec2(0, 0);
  const Vec2 p = n->getPosition();
  return Vec2(p.x - it->second.at.x, p.y - it->second.at.y);
}

void Autopilot::see(const eng::Node* n) {
  lastSeen_[n] = Seen{eng::RefPtr<eng::Node>(const_cast<eng::Node*>(n)), n->getPosition()};
}

Vec2 Autopilot::goal(GameScene* g, Vec2 pilot) {
  const float blood = g->player->getBlood();
  // Items first: a blood item when hurt, any other at all.
  const eng::Node* best = nullptr;
  float bestScore = 0;
  for (const TPSprite* item : g->items) {
    const Vec2 p = item->getPosition();
    if (p.y < kMinY || p.y > 720) continue;
    const float d = length(Vec2(p.x - pilot.x, p.y - pilot.y));
    if (d > 320) continue;
    float score = 400 - d;
    if (item->getTag() == 0) score += blood < 140 ? 300 : -250;
    if (!best || score > bestScore) best = item, bestScore = score;
  }
  if (best) {
    target_ = best;
    const Vec2 v = velocityOf(best);
    return clampToField(Vec2(best->getPosition().x + v.x * 6, best->getPosition().y + v.y * 6));
  }
  for (const TPSprite* coin : g->coins) {
    const Vec2 p = coin->getPosition();
    if (p.y < kMinY || p.y > 700) continue;
    const float d = length(Vec2(p.x - pilot.x, p.y - pilot.y));
    if (d > 220) continue;
    if (!best || d < bestScore) best = coin, bestScore = d;
  }
  if (best) {
    target_ = best;
    const Vec2 v = velocityOf(best);
    return clampToField(Vec2(best->getPosition().x + v.x * 4, best->getPosition().y + v.y * 4));
  }
  // A monster to shoot at: the boss when it is out, else the one lowest on the
  // screen (it is the one whose fire arrives first). Keep the one chosen while
  // it is still there.
  const Monster* aim = nullptr;
  for (const Monster* m : g->monsters) {
    if (m->getPosition().y >= 800 || m->getPosition().y < 0) continue;
    if (m == target_) {
      aim = m;
      break;
    }
  }
  if (!aim) {
    for (const Monster* m : g->monsters) {
      const Vec2 p = m->getPosition();
      if (p.y >= 800 || p.y < pilot.y + 40 || p.x < -20 || p.x > 500) continue;
      const bool boss = m->getTag() == GameScene::kBossTag;
      const bool bestBoss = aim && aim->getTag() == GameScene::kBossTag;
      if (!aim || (boss && !bestBoss) || (boss == bestBoss && p.y < aim->getPosition().y)) aim = m;
    }
  }
  target_ = aim;
  if (!aim) return Vec2(240, kRestY);
  // Lead the target by the time the volley takes to climb to it: every bullet
  // flies to y = 900 in 0.8 s from wherever it starts.
  const Vec2 p = aim->getPosition();
  const Vec2 v = velocityOf(aim);
  const float frames = 48.0f * std::max(0.0f, p.y - kRestY) / std::max(1.0f, 900.0f - kRestY);
  return clampToField(Vec2(p.x + v.x * frames, kRestY));
}

void Autopilot::steer(GameScene* g) {
  Player* player = g->player;
  const Vec2 pilot = player->getPosition();
  if (!fingerDown_) {
    // A touch counts only when it lands on the pilot.
    queue(eng::TouchPhase::Began, pilot);
    return;
  }

  // What can hurt: enemy bullets by their centre within a third and a half of
  // the pilot's width, rockets within half of it, the shield stopping only bullets.
  struct Threat {
    Vec2 at, v;
    float radius;
    bool rocket;
  };
  std::vector<Threat> threats;
  const float w = player->getContentSize().width;
  if (!g->shieldActive && !g->bombActive && !g->laserActive)
    for (const Bullet* b : g->enemyBullets)
      threats.push_back({b->getPosition(), velocityOf(b), w / 3.5f + 7, false});
  for (const TPSprite* r : g->rockets)
    threats.push_back({r->getPosition(), velocityOf(r), w / 2 + 12, true});

  const Vec2 want = goal(g, pilot);
  // A plan: head one way at full speed for some frames (or stay), then stand.
  // Each is judged by the fire it meets on the way and after, and by how near
  // it ends to where the pilot wants to be; the first frame of the best is
  // taken, and the choice made again next frame.
  struct Outcome {
    float cost;
    float hitAt;  // the first frame a threat reaches the pilot, or past the horizon
    bool bulletHit;
  };
  auto judge = [&](Vec2 dir, float frames) {
    Vec2 end = clampToField(
        Vec2(pilot.x + dir.x * kTopSpeed * frames, pilot.y + dir.y * kTopSpeed * frames));
    // Along the way at the speed that gets there in `frames`.
    const Vec2 move =
        frames > 0 ? Vec2((end.x - pilot.x) / frames, (end.y - pilot.y) / frames) : Vec2(0, 0);
    Outcome o{length(Vec2(want.x - end.x, want.y - end.y)), kHorizon + 1, false};
    for (size_t ti = 0; ti < threats.size(); ++ti) {
      const Threat& t = threats[ti];
      // Closest approach in two stretches: while moving, then standing at `end`.
      float nearest = 1e9f, when = 0;
      auto stretch = [&](Vec2 d, Vec2 v, float from, float to) {
        const float vv = v.x * v.x + v.y * v.y;
        float at = vv > 1e-6f ? -(d.x * v.x + d.y * v.y) / vv : 0;
        at = std::clamp(at, 0.0f, to - from);
        const float dist = length(Vec2(d.x + v.x * at, d.y + v.y * at));
        if (dist < nearest) nearest = dist, when = from + at;
      };
      const float moving = std::min(frames, kHorizon);
      stretch(Vec2(t.at.x - pilot.x, t.at.y - pilot.y), Vec2(t.v.x - move.x, t.v.y - move.y), 0,
              moving);
      if (moving < kHorizon)
        stretch(Vec2(t.at.x + t.v.x * moving - end.x, t.at.y + t.v.y * moving - end.y), t.v, moving,
                kHorizon);
      const float urgency = (kHorizon + 1 - when) / (kHorizon + 1);
      if (nearest < t.radius) {
        o.cost += 1000 + 1000 * urgency;
        if (when < o.hitAt) {
          o.hitAt = when;
          o.bulletHit = !t.rocket;
        }
      } else if (nearest < t.radius + 30) {
        o.cost += (t.radius + 30 - nearest) * 4 * urgency;
      }
    }
    return o;
  };
  Outcome best = judge(Vec2(0, 0), 0);
  Vec2 bestStep = pilot;
  const float lengths[] = {1, 4, 10, 24};
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 8;
    const Vec2 dir(std::cos(a), std::sin(a));
    for (float frames : lengths) {
      const Outcome o = judge(dir, frames);
      if (o.cost < best.cost) {
        best = o;
        bestStep = clampToField(Vec2(pilot.x + dir.x * kTopSpeed, pilot.y + dir.y * kTopSpeed));
      }
    }
  }

  // Remember where everything is, for next frame's speeds.
  lastSeen_.clear();
  for (const Bullet* b : g->enemyBullets) see(b);
  for (const TPSprite* r : g->rockets) see(r);
  for (const Monster* m : g->monsters) see(m);
  for (const TPSprite* c : g->coins) see(c);
  for (const TPSprite* i : g->items) see(i);

  // Cornered: every way out meets enemy fire within a few frames. A bomb
  // clears it at once; a laser too, for longer. Neither stops a rocket.
  if (best.cost >= 1000 && best.hitAt < 8 && best.bulletHit && !g->bombActive && !g->laserActive) {
    const eng::Node* special = nullptr;
    if (Settings::numberOfItemLeft.get() > 0)
      special = g->bombButton;
    else if (Settings::numberOfItemRight.get() > 0)
      special = g->laserButton;
    if (special) {
      tapNode(special);
      // Then take hold of the pilot again.
      plan_.push_back({{eng::TouchPhase::Began, pilot}});
      return;
    }
  }
  // A finger that stays put sends nothing.
  const Vec2 to(std::round(bestStep.x), std::round(bestStep.y));
  if (to.x != finger_.x || to.y != finger_.y) queue(eng::TouchPhase::Moved, to);
}
