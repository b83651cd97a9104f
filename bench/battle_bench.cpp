// One heavy battle frame (heavy_battle.h), measured beside plain code, in the
// same run:
//  - the tick and the engine's update, no drawing, against a bare loop that
//    moves the same 231 rectangles (30 monsters, 150 enemy shots, 45 coins, 6
//    items), tests every monster against every one of those shots and every
//    coin and item against the player; goal <= 2.5 x (a second
//    bare loop, for comparison, makes exactly the tick's own tests);
//  - drawing the frame through the engine against sending the same quads,
//    turned the same way, straight through SDL_RenderGeometry, on the
//    software renderer and, when there is a display, the accelerated one;
//    goal <= 1.3 x on each.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "heavy_battle.h"
#include "ratios.h"
#include "shell/tp_sprite.h"

namespace {

constexpr int kW = 480, kH = 800;

GameScene* g_battle = nullptr;

// --- the update ---

void BM_Battle_Update(benchmark::State& state) {
  eng::Director* d = eng::Director::getInstance();
  unsigned n = 0;
  for (auto _ : state) {
    d->step();
    if (++n % 512 == 0) bench::topUpMonsters(g_battle);
  }
  state.counters["monsters"] = static_cast<double>(g_battle->monsters.size());
  state.counters["player_shots"] = static_cast<double>(g_battle->playerBullets.size());
  state.counters["enemy_shots"] = static_cast<double>(g_battle->enemyBullets.size());
  state.counters["coins_items"] =
      static_cast<double>(g_battle->coins.size() + g_battle->items.size());
}

// The reference the goal is set against: 231 plain rectangles (30 monsters,
// 150 shots, 45 coins and 6 items) moved every frame, every monster tested
// against every one of the 150 shots by distance, and every coin and item
// against the player's magnet and pickup reach.
struct Rect {
  float x, y, w, h, vx, vy;
};

struct BareLoop {
  std::vector<Rect> monsters, shots, pickups;
  Rect player{};
  int frame = 0;
  long hits = 0;

  static BareLoop from(const GameScene* s) {
    BareLoop b;
    auto rect = [](const eng::Node* n, float vx, float vy) {
      const eng::Vec2 p = n->getPosition();
      const eng::Size z = n->getContentSize();
      return Rect{p.x, p.y, z.width, z.height, vx, vy};
    };
    for (const Monster* m : s->monsters) b.monsters.push_back(rect(m, 40.0f / 90, -30.0f / 90));
    for (const Bullet* e : s->enemyBullets) b.shots.push_back(rect(e, 0.1f, -0.5f));
    for (const TPSprite* c : s->coins) b.pickups.push_back(rect(c, 0.3f, 1.0f));
    for (const TPSprite* i : s->items) b.pickups.push_back(rect(i, 0, -1.0f));
    b.player = rect(s->player, 0, 0);
    return b;
  }

  // Patrols turn back every 1.5 s and the shots every 2 s, as in the battle.
  void move() {
    const bool turnMonsters = ++frame % 90 == 0, turnShots = frame % 120 == 0;
    for (Rect& m : monsters) {
      if (turnMonsters) m.vx = -m.vx, m.vy = -m.vy;
      m.x += m.vx;
      m.y += m.vy;
    }
    for (Rect& e : shots) {
      if (turnShots) e.vx = -e.vx, e.vy = -e.vy;
      e.x += e.vx;
      e.y += e.vy;
    }
    // Coins and items: the magnet's reach and the pickup reach, as the item
    // step tests them.
    const bool turnPickups = frame % 30 == 0;
    for (Rect& c : pickups) {
      if (turnPickups) c.vx = -c.vx, c.vy = -c.vy;
      c.x += c.vx;
      c.y += c.vy;
      const float dx = c.x - player.x, dy = c.y - player.y;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d <= 222) ++hits;
      if (d <= player.w / 2) ++hits;
    }
  }

  void crossTest(const std::vector<Rect>& bullets) {
    for (const Rect& m : monsters) {
      const float r = m.w / 2;
      for (const Rect& p : bullets) {
        const float dx = p.x - m.x, dy = p.y - m.y;
        if (std::sqrt(dx * dx + dy * dy) <= r) ++hits;
      }
    }
  }
};

void BM_Bare_Update(benchmark::State& state) {
  BareLoop b = BareLoop::from(g_battle);
  for (auto _ : state) {
    b.move();
    b.crossTest(b.shots);
    benchmark::DoNotOptimize(b.hits);
  }
  state.counters["rectangles"] =
      static_cast<double>(b.monsters.size() + b.shots.size() + b.pickups.size());
}

// For comparison only: by hand, the tests the tick makes on the same frame
// (enemy shots against the player, monsters against the volley in flight),
// the volley moving too.
void BM_Bare_SameTests(benchmark::State& state) {
  BareLoop b = BareLoop::from(g_battle);
  std::vector<Rect> volley;
  for (const Bullet* p : g_battle->playerBullets) {
    const eng::Vec2 at = p->getPosition();
    volley.push_back({at.x, at.y, p->getContentSize().width, p->getContentSize().height, 0, 12});
  }
  const float reach = b.player.w / 3.5f;
  for (auto _ : state) {
    b.move();
    for (const Rect& e : b.shots) {
      const float dx = e.x - b.player.x, dy = e.y - b.player.y;
      if (std::sqrt(dx * dx + dy * dy) <= reach) ++b.hits;
    }
    for (Rect& p : volley) {
      p.y += p.vy;
      if (p.y > 900) p.y = b.player.y;
    }
    b.crossTest(volley);
    benchmark::DoNotOptimize(b.hits);
  }
  state.counters["rectangles"] =
      static_cast<double>(b.monsters.size() + b.shots.size() + volley.size());
}

// --- the drawing ---

// The frame as the engine sends it, kept as quads by centre, half sizes and
// turn, so the direct path does its own turning every frame.
struct Quad {
  eng::Texture* texture;
  eng::BlendMode blend;
  float cx, cy, hw, hh, degrees;
  float uL, uR, vB, vT;
  SDL_Color color;
};

class CaptureRenderer : public eng::NullRenderer {
 public:
  std::vector<Quad> quads;
  int triangles = 0;
  void drawTriangles(eng::Texture*, const eng::Vertex*, int count, eng::BlendMode) override {
    triangles += count / 3;
  }
  void drawQuads(eng::Texture* t, const eng::Vertex* v, int n, eng::BlendMode blend) override {
    for (int q = 0; q < n; ++q, v += 4) {
      const float ax = (v[1].x - v[0].x) / 2, ay = (v[1].y - v[0].y) / 2;
      const float bx = (v[3].x - v[0].x) / 2, by = (v[3].y - v[0].y) / 2;
      const float rad = std::atan2(-ay, ax);
      Quad o;
      o.texture = t;
      o.blend = blend;
      o.cx = (v[0].x + v[2].x) / 2;
      o.cy = (v[0].y + v[2].y) / 2;
      o.hw = std::sqrt(ax * ax + ay * ay);
      o.hh = bx * std::sin(rad) + by * std::cos(rad);
      o.degrees = rad * 57.29578f;
      o.uL = v[0].u;
      o.uR = v[2].u;
      o.vB = v[0].v;
      o.vT = v[2].v;
      o.color = {v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a};
      quads.push_back(o);
    }
  }
};

CaptureRenderer& captured() {
  static CaptureRenderer c;
  return c;
}

class DirectDraw {
 public:
  explicit DirectDraw(SDL_Renderer* r) : r_(r) {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r_, &info);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    for (const Quad& q : captured().quads) {
      if (!q.texture || handles_.count(q.texture)) continue;
      SDL_Texture* h = SDL_CreateTextureFromSurface(r_, q.texture->surface());
      if (h && !software) SDL_SetTextureScaleMode(h, SDL_ScaleModeLinear);
      handles_[q.texture] = h;
    }
  }
  ~DirectDraw() {
    for (auto& [t, h] : handles_) SDL_DestroyTexture(h);
  }

  void frame() {
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    SDL_Texture* current = nullptr;
    eng::BlendMode blend = eng::BlendMode::Normal;
    for (const Quad& q : captured().quads) {
      SDL_Texture* h = q.texture ? handles_[q.texture] : nullptr;
      if (h != current || q.blend != blend) {
        send(current, blend);
        current = h;
        blend = q.blend;
      }
      float cs = 1, sn = 0;
      if (q.degrees != 0) {
        const float rad = q.degrees * 0.017453292f;
        cs = std::cos(rad);
        sn = std::sin(rad);
      }
      // Corners around the centre, turned clockwise with y up.
      const float ax = cs * q.hw, ay = -sn * q.hw, bx = sn * q.hh, by = cs * q.hh;
      const int base = static_cast<int>(verts_.size());
      verts_.push_back({{q.cx - ax - bx, kH - (q.cy - ay - by)}, q.color, {q.uL, q.vB}});
      verts_.push_back({{q.cx + ax - bx, kH - (q.cy + ay - by)}, q.color, {q.uR, q.vB}});
      verts_.push_back({{q.cx + ax + bx, kH - (q.cy + ay + by)}, q.color, {q.uR, q.vT}});
      verts_.push_back({{q.cx - ax + bx, kH - (q.cy - ay + by)}, q.color, {q.uL, q.vT}});
      const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
      idx_.insert(idx_.end(), idx, idx + 6);
    }
    send(current, blend);
    SDL_RenderPresent(r_);
  }

 private:
  void send(SDL_Texture* t, eng::BlendMode blend) {
    if (verts_.empty()) return;
    const SDL_BlendMode mode =
        blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (t)
      SDL_SetTextureBlendMode(t, mode);
    else
      SDL_SetRenderDrawBlendMode(r_, mode);
    SDL_RenderGeometry(r_, t, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                       static_cast<int>(idx_.size()));
    verts_.clear();
    idx_.clear();
  }

  SDL_Renderer* r_;
  std::map<eng::Texture*, SDL_Texture*> handles_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
};

void engineFrame(eng::Renderer& r) {
  eng::Director::getInstance()->drawSceneInto(r);
  r.present();
}

void BM_Software_Engine(benchmark::State& state) {
  auto r = eng::createOffscreenRenderer(kW, kH);
  r->setLogicalSize(eng::Size(kW, kH));
  for (auto _ : state) engineFrame(*r);
  state.counters["quads"] = static_cast<double>(captured().quads.size());
  state.counters["batches"] = r->drawCallsThisFrame();
}

}  // namespace

int main(int argc, char** argv) {
  bench::initialiseInterleaved(argc, argv);

  eng::Director* d = eng::Director::getInstance();
  d->setOpenGLView(eng::View::createHeadless(eng::Size(kW, kH)));
  bench::prepareBattleEngine();
  g_battle = bench::buildHeavyBattle();
  captured().setLogicalSize(eng::Size(kW, kH));
  d->drawSceneInto(captured());
  std::printf(
      "heavy frame: %zu monsters, %zu player shots, %zu enemy shots, %zu coins, %zu items, %zu "
      "quads drawn\n",
      g_battle->monsters.size(), g_battle->playerBullets.size(), g_battle->enemyBullets.size(),
      g_battle->coins.size(), g_battle->items.size(), captured().quads.size());

  auto add = bench::addRepeated;
  // The draw benches come first and see the frame as it was captured; the
  // update benches then move the battle on.
  add("software/engine", BM_Software_Engine);
  add("software/direct", bench::softwareDirect<DirectDraw>);
  bench::window = bench::openWindowIfDisplay("battle bench", kW, kH);
  if (bench::window) {
    add("accelerated/engine", bench::acceleratedEngine<engineFrame>);
    add("accelerated/direct", bench::acceleratedDirect<DirectDraw>);
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The update runs after, on its own: it moves the battle on.
  benchmark::ClearRegisteredBenchmarks();
  add("update/battle", BM_Battle_Update);
  add("update/bare", BM_Bare_Update);
  add("update/bare-same-tests", BM_Bare_SameTests);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  reporter.printRatio("update/battle", "update/bare", 2.5);
  reporter.printRatio("software/engine", "software/direct", 1.3);
  reporter.printRatio("accelerated/engine", "accelerated/direct", 1.3);
  d->reset();
  eng::AutoreleasePool::drain();
  eng::View::destroyAll();
  if (bench::window) SDL_DestroyWindow(bench::window);
  SDL_Quit();
  benchmark::Shutdown();
  return 0;
}
