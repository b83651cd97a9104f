// Drawing a busy battle frame through the engine against drawing the same quads
// straight through SDL_RenderGeometry, in the same run: 300 sprites of 64 x 64
// with alpha (a third rotated and scaled), a label and a bar, on the software
// renderer and, when there is a display, on the accelerated one. The goal is
// engine time <= 1.3 x the direct time on each.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "engine/bmfont.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/texture.h"
#include "ratios.h"

namespace {

using namespace eng;
using bench::kH;
using bench::kSprites;
using bench::kW;

// The shared battle scene, standing still: no actions, no timers.
struct DrawScene {
  bench::Pictures pictures = bench::Pictures::make();
  RefPtr<Node> root;
  Label* label = nullptr;

  DrawScene() {
    bench::SceneOptions o;
    o.pictures = &pictures;
    o.actions = false;
    o.timers = false;
    const bench::BattleScene b = bench::buildBattleScene(o);
    root = RefPtr<Node>(b.scene);
    label = b.label;
    AutoreleasePool::drain();
  }
};

DrawScene& scene() {
  static DrawScene s;
  return s;
}

// The same frame by hand: the transforms computed per frame from plain
// structs, one SDL_RenderGeometry per run of one picture.
class DirectDraw {
 public:
  explicit DirectDraw(SDL_Renderer* r) : r_(r) {
    DrawScene& s = scene();
    for (auto& t : s.pictures.discs) {
      handles_.push_back(SDL_CreateTextureFromSurface(r_, t->surface()));
    }
    barTex_ = SDL_CreateTextureFromSurface(r_, s.pictures.bar->surface());
    auto font = BMFont::load("digits.fnt");
    fontTex_ = SDL_CreateTextureFromSurface(r_, font->page(0)->surface());
    // The engine's look: blended, and filtered where the renderer is not
    // the software one.
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r_, &info);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    std::vector<SDL_Texture*> all = handles_;
    all.push_back(barTex_);
    all.push_back(fontTex_);
    for (SDL_Texture* t : all) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      if (!software) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    // The label's glyphs, laid out once as a game would cache them.
    const Size ls = s.label->getContentSize();
    float pen = bench::kLabelPosition.x - ls.width / 2;
    const float top = bench::kLabelPosition.y + ls.height / 2;
    const float pw = static_cast<float>(font->page(0)->width());
    const float ph = static_cast<float>(font->page(0)->height());
    for (uint32_t cp : decodeUtf8(s.label->getString())) {
      const BMGlyph* g = font->glyph(cp);
      if (!g) continue;
      if (g->width > 0) {
        glyphs_.push_back({pen + g->xoffset, top - g->yoffset - g->height,
                           pen + g->xoffset + g->width, top - g->yoffset, g->x / pw, g->y / ph,
                           (g->x + g->width) / pw, (g->y + g->height) / ph});
      }
      pen += g->xadvance;
    }
  }
  ~DirectDraw() {
    for (SDL_Texture* t : handles_) SDL_DestroyTexture(t);
    SDL_DestroyTexture(barTex_);
    SDL_DestroyTexture(fontTex_);
  }

  void frame() {
    const std::vector<bench::Placement>& places = bench::placements();
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    int current = -1;
    for (int i = 0; i < kSprites; ++i) {
      const bench::Placement& p = places[i];
      if (p.picture != current) {
        send(current >= 0 ? handles_[current] : nullptr);
        current = p.picture;
      }
      float cs = 1, sn = 0;
      if (p.rotation != 0) {
        const float rad = p.rotation * 0.017453292f;
        cs = std::cos(rad);
        sn = std::sin(rad);
      }
      const float h = 32 * p.scale;
      // Corners around the centre, turned clockwise with y up.
      const float ax = cs * h, ay = -sn * h, bx = sn * h, by = cs * h;
      quad(p.x - ax - bx, p.y - ay - by, p.x + ax - bx, p.y + ay - by, p.x + ax + bx, p.y + ay + by,
           p.x - ax + bx, p.y - ay + by, 0, 0, 1, 1);
      if (i == kSprites / 2) {
        send(handles_[current]);
        for (const Glyph& g : glyphs_) {
          quad(g.x0, g.y0, g.x1, g.y0, g.x1, g.y1, g.x0, g.y1, g.u0, g.v0, g.u1, g.v1);
        }
        send(fontTex_);
        // The bar, 200 x 16 around its position, filled from the left.
        const float x0 = bench::kBarPosition.x - 100, y0 = bench::kBarPosition.y - 8;
        const float x1 = x0 + 2 * bench::kBarPercent, y1 = y0 + 16;
        quad(x0, y0, x1, y0, x1, y1, x0, y1, 0, 0, bench::kBarPercent / 100, 1);
        send(barTex_);
      }
    }
    send(handles_[current]);
    SDL_RenderPresent(r_);
  }

 private:
  struct Glyph {
    float x0, y0, x1, y1, u0, v0, u1, v1;
  };
  void quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
            float u0, float v0, float u1, float v1) {
    const int base = static_cast<int>(verts_.size());
    const SDL_Color c{255, 255, 255, 255};
    verts_.push_back({{x0, kH - y0}, c, {u0, v1}});
    verts_.push_back({{x1, kH - y1}, c, {u1, v1}});
    verts_.push_back({{x2, kH - y2}, c, {u1, v0}});
    verts_.push_back({{x3, kH - y3}, c, {u0, v0}});
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    idx_.insert(idx_.end(), idx, idx + 6);
  }
  void send(SDL_Texture* t) {
    if (!verts_.empty()) {
      SDL_RenderGeometry(r_, t, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                         static_cast<int>(idx_.size()));
    }
    verts_.clear();
    idx_.clear();
  }

  SDL_Renderer* r_;
  std::vector<SDL_Texture*> handles_;
  SDL_Texture* barTex_ = nullptr;
  SDL_Texture* fontTex_ = nullptr;
  std::vector<Glyph> glyphs_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
};

void engineFrame(Renderer& r) {
  r.clear(Color4B(0, 0, 0, 255));
  scene().root->visit(r, Affine::identity(), 255);
  r.present();
}

// The engine's own share: walking the tree and building vertices, into a
// renderer that drops them.
class SinkRenderer : public NullRenderer {
 public:
  void drawTriangles(Texture*, const Vertex* v, int count, BlendMode) override { sink(v, count); }
  void drawQuads(Texture*, const Vertex* v, int quads, BlendMode) override { sink(v, 4 * quads); }

 private:
  void sink(const Vertex* v, int n) {
    for (int i = 0; i < n; ++i) sum_ += v[i].x + v[i].y;
    benchmark::DoNotOptimize(sum_);
  }
  float sum_ = 0;
};

void BM_Engine_TreeOnly(benchmark::State& state) {
  SinkRenderer r;
  r.setLogicalSize(Size(kW, kH));
  for (auto _ : state) engineFrame(r);
}

// --- software: the engine's off-screen renderer (the direct run is in ratios.h) ---

void BM_Software_Engine(benchmark::State& state) {
  auto r = createOffscreenRenderer(kW, kH);
  r->setLogicalSize(Size(kW, kH));
  for (auto _ : state) engineFrame(*r);
  state.counters["batches"] = r->drawCallsThisFrame();
}

}  // namespace

int main(int argc, char** argv) {
  bench::initialiseInterleaved(argc, argv);
  scene();
  auto add = bench::addRepeated;
  add("engine/tree-only", BM_Engine_TreeOnly);
  add("software/engine", BM_Software_Engine);
  add("software/direct", bench::softwareDirect<DirectDraw>);
  bench::window = bench::openWindowIfDisplay("draw bench", kW, kH);
  if (bench::window) {
    add("accelerated/engine", bench::acceleratedEngine<engineFrame>);
    add("accelerated/direct", bench::acceleratedDirect<DirectDraw>);
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("software/engine", "software/direct", 1.3);
  reporter.printRatio("accelerated/engine", "accelerated/direct", 1.3);
  scene().root = RefPtr<Node>();
  AutoreleasePool::drain();
  if (bench::window) SDL_DestroyWindow(bench::window);
  SDL_Quit();
  benchmark::Shutdown();
  return 0;
}
