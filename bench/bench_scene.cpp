/*
 * Builds the same scene on every run: a fixed-seed generator fills a table of placements once, and
 * both this builder and the hand-written drawing loop read it. Pictures are painted in memory
 * beforehand and passed in through the options. The builder adds sprites in draw order with the
 * HUD partway through, then attaches the timers and counts the finished tree.
 */
#include "bench_scene.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/action.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace bench {

using namespace eng;

namespace {

std::shared_ptr<Texture> disc(uint8_t r, uint8_t g, uint8_t b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
      uint8_t* p = px + y * s->pitch + x * 4;
      p[0] = r, p[1] = g, p[2] = b;
      // Alpha falls with the square of the distance: at d = 0.5 it is 191, and from d = 1 outwards
      // 0. Without that test the corners would cast a negative float to uint8_t, which is
      // undefined.
      p[3] = static_cast<uint8_t>(d >= 1 ? 0 : 255 * (1 - d * d));
    }
  }
  return std::make_shared<Texture>(SurfacePtr(s), "disc");
}

std::shared_ptr<Texture> barPicture() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 220, 60, 255));
  return std::make_shared<Texture>(SurfacePtr(s), "bar");
}

void addAction(Sprite* s, int i) {
  switch (i % 3) {
    case 0:  // patrols
      s->runAction(RepeatForever::create(
          Sequence::create(MoveBy::create(1.0f, Vec2(40, 0)), MoveBy::create(1.0f, Vec2(-40, 0)))));
      break;
    case 1:  // spinning coins and bullets
      s->runAction(RepeatForever::create(RotateBy::create(0.1f, 90)));
      break;
    default:  // pulses with an ease
      // ScaleTo sets an absolute scale, so this suits only sprites placed at scale 1; those with i
      // % 3 == 2 are.
      s->runAction(RepeatForever::create(
          Sequence::create(EaseQuarticActionOut::create(ScaleTo::create(0.5f, 1.2f)),
                           ScaleTo::create(0.5f, 1.0f), DelayTime::create(0.08f))));
      break;
  }
}

int countNodes(const Node* n) {
  int count = 1;
  for (const Node* c : n->getChildren()) count += countNodes(c);
  return count;
}

}  // namespace

Pictures Pictures::make() {
  Pictures p;
  p.discs = {disc(255, 80, 80), disc(80, 255, 80), disc(80, 80, 255)};
  p.bar = barPicture();
  return p;
}

const std::vector<Placement>& placements() {
  static const std::vector<Placement> all = [] {
    std::vector<Placement> v;
    uint32_t seed = 12345;
    auto rnd = [&seed](int n) {
      // Unsigned overflow wraps, so the sequence is the same everywhere. The low 8 bits are
      // dropped because they repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < kSprites; ++i) {
      // Braces evaluate left to right, so x is drawn before y. Sprites 0 to 19 take picture 0, 20
      // to 39 picture 1, and 60 starts again at 0.
      Placement p{static_cast<float>(rnd(kW)), static_cast<float>(rnd(kH)), 0, 1,
                  (i / kRun) % kTextures};
      // These two extra draws shift every later placement if changed. Scale runs from 0.6 to 1.39.
      if (i % 3 == 0) {
        p.rotation = static_cast<float>(rnd(360));
        p.scale = 0.6f + rnd(80) / 100.0f;
      }
      v.push_back(p);
    }
    return v;
  }();
  return all;
}

BattleScene buildBattleScene(const SceneOptions& o) {
  BattleScene b;
  b.scene = Scene::create();
  const std::vector<Placement>& places = placements();
  for (int i = 0; i < kSprites; ++i) {
    const Placement& p = places[i];
    Sprite* s =
        o.pictures ? Sprite::createWithTexture(o.pictures->discs[p.picture]) : Sprite::create();
    s->setPosition(p.x, p.y);
    s->setRotation(p.rotation);
    s->setScale(p.scale);
    if (o.actions) addAction(s, i);
    b.scene->addChild(s);
    // The HUD follows sprite 150, inside the run 140 to 159, so it splits that run in two.
    if (i != kSprites / 2) continue;
    // The HUD sits among them in draw order.
    if (o.pictures) {
      FileUtils::getInstance()->setSearchRoot(std::string(PELVARO_TEST_DATA) + "/engine");
      b.label = Label::createWithBMFont("digits.fnt", kLabelText);
      b.label->setPosition(kLabelPosition);
      b.scene->addChild(b.label);
    }
    b.bar = ProgressTimer::create(o.pictures ? Sprite::createWithTexture(o.pictures->bar)
                                             : Sprite::create());
    // Anchored at the left and changing only in x: 60 percent of the 200-wide bar shows 120.
    b.bar->setMidpoint(Vec2(0, 0.5f));
    b.bar->setBarChangeRate(Vec2(1, 0));
    b.bar->setPercentage(kBarPercent);
    b.bar->setPosition(kBarPosition);
    if (o.actions) {
      b.bar->runAction(RepeatForever::create(
          Sequence::create(ProgressTo::create(4.0f, 100), ProgressTo::create(0.0f, 0))));
    }
    b.scene->addChild(b.bar);
  }
  if (o.timers) {
    static const float intervals[] = {0.01f, 0.05f, 0.12f, 2.0f, 3.0f};
    int* fired = o.fired;
    Label* label = b.label;
    // Shared by all the timers and kept alive by their lambdas after this function returns; fired
    // is a plain pointer and must outlive them.
    auto count = std::make_shared<int>(0);
    for (int t = 0; t < kTimers; ++t) {
      b.scene->schedule(
          [fired, label, count](float) {
            ++*count;
            if (fired) ++*fired;
            if (label) label->setString(std::to_string(*count));
          },
          intervals[t % 5], "timer" + std::to_string(t));
    }
  }
  b.nodes = countNodes(b.scene);
  return b;
}

}  // namespace bench
