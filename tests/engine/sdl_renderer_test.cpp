#include "engine/sdl/sdl_renderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw_test_util.h"
#include "engine/progress_timer.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {
namespace {

using drawtest::at;
using drawtest::near;

constexpr int kSide = 64;  // target size; the picture is drawn at its centre
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF,
                   kBlack = 0x000000FF;

// A 32 x 16 picture in four quarters, every one its own colour, so any
// turn or mirror of it tells itself apart: red top left, green top right,
// blue bottom right, white bottom left.
std::shared_ptr<Texture> quarters() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA8888);
  const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
  const SDL_Rect rects[4] = {{0, 0, 16, 8}, {16, 0, 16, 8}, {16, 8, 16, 8}, {0, 8, 16, 8}};
  for (int i = 0; i < 4; ++i) SDL_FillRect(s, &rects[i], colours[i]);
  return std::make_shared<Texture>(SurfacePtr(s), "quarters");
}

char letter(uint32_t px) {
  const std::pair<uint32_t, char> known[] = {
      {kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kWhite, 'W'}, {kBlack, '.'}};
  for (const auto& k : known) {
    if (near(px, k.first)) return k.second;
  }
  return '?';
}

// The renderers to check: always the off-screen software one, and a window's
// accelerated one when there is a display.
class Targets {
 public:
  Targets() {
    add("offscreen", createOffscreenRenderer(kSide, kSide));
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    window_ = SDL_CreateWindow("renderer test", 0, 0, kSide, kSide, SDL_WINDOW_HIDDEN);
    if (!window_) return;
    std::string note;
    auto r = createWindowRenderer(window_, true, &note);
    if (!r || r->isSoftware()) return;
    const std::string name = "window " + r->name();
    add(name, std::move(r));
  }
  ~Targets() {
    list_.clear();
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Targets(const Targets&) = delete;
  Targets& operator=(const Targets&) = delete;

  struct Entry {
    std::string name;
    std::unique_ptr<Renderer> renderer;
  };
  std::vector<Entry>& all() { return list_; }

 private:
  void add(std::string name, std::unique_ptr<Renderer> r) {
    if (r) list_.push_back({std::move(name), std::move(r)});
  }
  std::vector<Entry> list_;
  SDL_Window* window_ = nullptr;
  bool video_ = false;
};

class SdlRendererTest : public drawtest::DrawTest {
 protected:
  // One window for the whole suite: opening GL contexts is slow.
  static void SetUpTestSuite() { targets_ = new Targets(); }
  static void TearDownTestSuite() {
    delete targets_;
    targets_ = nullptr;
  }
  void SetUp() override {
    DrawTest::SetUp();
    picture_ = quarters();
    ASSERT_FALSE(targets().empty());
  }
  void releaseDrawing() override { picture_.reset(); }
  static std::vector<Targets::Entry>& targets() { return targets_->all(); }

  static std::vector<uint32_t> drawOne(Renderer& r, Node* n) {
    r.clear(Color4B(0, 0, 0, 255));
    n->visit(r, Affine::identity(), 255);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(r.readPixels(px, w, h));
    EXPECT_EQ(w, kSide);
    return px;
  }
  // Letters seen at offsets from the centre of the target, y up.
  static std::string look(const std::vector<uint32_t>& px, const std::vector<Vec2>& offsets) {
    std::string s;
    for (Vec2 o : offsets) {
      const int x = static_cast<int>(kSide / 2 + o.x), y = static_cast<int>(kSide / 2 - o.y);
      s += letter(at(px, kSide, x, y));
    }
    return s;
  }

  static Targets* targets_;
  std::shared_ptr<Texture> picture_;
};

Targets* SdlRendererTest::targets_ = nullptr;

// Where each quarter of the picture lands for the turns and mirrors a game
// uses. Turns that swap the picture's axes on screen (90 and 270, alone or
// mirrored) came out mirrored on the software renderer.
TEST_F(SdlRendererTest, TurnsAndMirrorsLandEachCornerWhereItBelongs) {
  // Up-left, up-right, down-right, down-left of the centre, then a point 13
  // to the right: inside the picture while it lies flat, outside once stood up.
  const std::vector<Vec2> square = {{-4, 4}, {4, 4}, {4, -4}, {-4, -4}, {13, 3}};
  // Up, right, down, left: for the diagonal turn.
  const std::vector<Vec2> cross = {{0, 5}, {5, 0}, {0, -5}, {-5, 0}, {13, 3}};
  struct Case {
    float rotation, scaleX, scaleY;
    const std::vector<Vec2>* probes;
    const char* seen;
  };
  const Case cases[] = {
      {0, 1, 1, &square, "RGBWG"},   {90, 1, 1, &square, "WRGB."},  {180, 1, 1, &square, "BWRGW"},
      {270, 1, 1, &square, "GBWR."}, {-90, 1, 1, &square, "GBWR."}, {450, 1, 1, &square, "WRGB."},
      {0, -1, 1, &square, "GRWBR"},  {0, 1, -1, &square, "WBGRB"},  {180, -1, -1, &square, "RGBWG"},
      {90, -1, 1, &square, "BGRW."}, {90, 1, -1, &square, "RWBG."}, {270, -1, 1, &square, "RWBG."},
      {90, 2, 2, &square, "WRGBR"},  {45, 1, 1, &cross, "RGBW."},
  };
  for (auto& t : targets()) {
    for (const Case& c : cases) {
      Sprite* s = Sprite::createWithTexture(picture_);
      s->setPosition(kSide / 2, kSide / 2);
      s->setRotation(c.rotation);
      s->setScale(c.scaleX, c.scaleY);
      EXPECT_EQ(look(drawOne(*t.renderer, s), *c.probes), c.seen)
          << t.name << ": rotation " << c.rotation << ", scale " << c.scaleX << " x " << c.scaleY;
    }
  }
}

// A see-through picture stood up covers exactly its place, evenly: no seam
// where its triangles meet, and no column gained or lost to the rounding
// noise of the turn.
TEST_F(SdlRendererTest, StandingPictureCoversItsPlaceEvenly) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(s, nullptr, 0xFFFFFF80);
  auto glass = std::make_shared<Texture>(SurfacePtr(s), "glass");
  for (auto& t : targets()) {
    for (float rotation : {90.0f, 270.0f, -90.0f}) {
      Sprite* sp = Sprite::createWithTexture(glass);
      sp->setPosition(kSide / 2, kSide / 2);
      sp->setRotation(rotation);  // 16 wide, 32 tall: columns 24..39, rows 16..47
      const auto px = drawOne(*t.renderer, sp);
      int wrong = 0;
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          const bool inside = x >= 24 && x < 40 && y >= 16 && y < 48;
          wrong += near(at(px, kSide, x, y), inside ? 0x808080FF : kBlack, 3) ? 0 : 1;
        }
      }
      EXPECT_EQ(wrong, 0) << t.name << ": rotation " << rotation;
    }
  }
}

// A picture drawn into a render texture and the texture then stood up on
// screen, and a half-full bar stood up, go through the same path.
TEST_F(SdlRendererTest, RenderTexturesAndBarsTurnToo) {
  for (auto& t : targets()) {
    RefPtr<RenderTexture> rt(RenderTexture::create(32, 16, t.renderer.get()));
    Sprite* inside = Sprite::createWithTexture(picture_);
    inside->setPosition(16, 8);
    rt->beginWithClear(Color4B(0, 0, 0, 0));
    rt->drawNode(inside);
    rt->end();
    rt->setPosition(kSide / 2, kSide / 2);
    rt->setRotation(90);
    EXPECT_EQ(look(drawOne(*t.renderer, rt.get()), {{-4, 4}, {4, 4}, {4, -4}, {-4, -4}}), "WRGB")
        << t.name;

    // Filled from the left to half: the red and white quarters, stood up
    // they are the upper half.
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(picture_));
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(kSide / 2, kSide / 2);
    bar->setRotation(90);
    EXPECT_EQ(look(drawOne(*t.renderer, bar), {{-4, 4}, {4, 4}, {4, -4}, {-4, -4}}), "WR..")
        << t.name;
  }
}

// A picture of one colour, 0xRRGGBBAA, in the surface format textures hold.
std::shared_ptr<Texture> plain(int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
  return std::make_shared<Texture>(SurfacePtr(s), "plain");
}

// Opaque pictures go without blending, which must not show: a fading opaque
// picture still lets what is below through, and a see-through one still
// does at full opacity.
TEST_F(SdlRendererTest, OpaquePicturesAtFullOpacityAloneSkipTheBlend) {
  struct Case {
    const char* what;
    Uint8 alpha;      // of every pixel of the picture
    uint8_t opacity;  // of the sprite
    uint32_t want;    // over the blue below
  };
  const Case cases[] = {
      {"opaque", 255, 255, 0xFF0000FF},
      {"opaque, fading", 255, 128, 0x80007FFF},
      {"see-through", 128, 255, 0x80007FFF},
      {"clear", 0, 255, 0x0000FFFF},
  };
  for (auto& t : targets()) {
    for (const Case& c : cases) {
      auto pic = plain(16, 16, 255, 0, 0, c.alpha);
      EXPECT_EQ(pic->isOpaque(), c.alpha == 255) << c.what;
      RefPtr<Sprite> sp(Sprite::createWithTexture(pic));
      sp->setPosition(kSide / 2, kSide / 2);
      sp->setOpacity(c.opacity);
      t.renderer->clear(Color4B(0, 0, 255, 255));
      sp->visit(*t.renderer, Affine::identity(), 255);
      std::vector<uint32_t> px;
      int w = 0, h = 0;
      ASSERT_TRUE(t.renderer->readPixels(px, w, h));
      EXPECT_TRUE(near(at(px, kSide, kSide / 2, kSide / 2), c.want, 3))
          << t.name << ", " << c.what << ": " << std::hex << at(px, kSide, kSide / 2, kSide / 2);
    }
  }
}

// One frame of plain pictures (drawn in white), a tinted one, a fill without
// a picture, see-through and faded ones, a turned one and a plain one again:
// each keeps its colours. The window's GL path draws the plain ones through
// a program of its own, switched between batches, and sends what comes
// before the first turned picture on its own; a tint or a fill drawn with
// the wrong program would come out as the picture.
TEST_F(SdlRendererTest, PlainTintedAndFilledDrawsKeepTheirColoursInOneFrame) {
  const auto red = plain(8, 8, 255, 0, 0, 255);
  const auto white = plain(8, 8, 255, 255, 255, 255);
  const auto glass = plain(8, 8, 255, 255, 255, 128);
  struct Case {
    const char* what;
    Texture* picture;
    Color4B colour;
    uint32_t want;   // over black
    float turn = 0;  // degrees
  };
  const Case cases[] = {
      {"plain", red.get(), Color4B(255, 255, 255, 255), kRed},
      {"tinted", white.get(), Color4B(0, 255, 0, 255), kGreen},
      {"filled", nullptr, Color4B(0, 0, 255, 255), kBlue},
      {"see-through", glass.get(), Color4B(255, 255, 255, 255), 0x808080FF},
      {"faded", red.get(), Color4B(255, 255, 255, 128), 0x800000FF},
      {"turned", white.get(), Color4B(0, 255, 0, 255), kGreen, 10},
      {"plain again", red.get(), Color4B(255, 255, 255, 255), kRed},
  };
  constexpr float kStep = 9;  // each case in a 9-pixel column, 20 rows tall
  for (auto& t : targets()) {
    t.renderer->clear(Color4B(0, 0, 0, 255));
    float x = 0;
    for (const Case& c : cases) {
      const float cx = x + kStep / 2, cy = 30, a = c.turn * 3.14159265f / 180;
      const float co = std::cos(a), si = std::sin(a);
      const float corner[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
      Vertex quad[4];
      for (int i = 0; i < 4; ++i) {
        const float dx = corner[i][0] * kStep / 2, dy = corner[i][1] * 10;
        quad[i] = {cx + dx * co - dy * si, cy + dx * si + dy * co, c.colour, corner[i][2],
                   corner[i][3]};
      }
      t.renderer->drawQuads(c.picture, quad, 1, BlendMode::Normal);
      x += kStep;
    }
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(t.renderer->readPixels(px, w, h));
    x = 0;
    for (const Case& c : cases) {
      const uint32_t seen = at(px, kSide, static_cast<int>(x + kStep / 2), kSide - 30);
      EXPECT_TRUE(near(seen, c.want, 3)) << t.name << ", " << c.what << ": " << std::hex << seen;
      x += kStep;
    }
  }
}

// The pixels sent are counted inside the target, and a quad wholly outside
// it is not sent at all.
TEST_F(SdlRendererTest, CountsThePixelsSentInsideTheTarget) {
  struct Case {
    const char* what;
    Vec2 at;
    float scale, rotation;
    double pixels;
    int drawCalls;
  };
  const Case cases[] = {
      {"inside", Vec2(32, 32), 1, 0, 32 * 16, 1},
      {"half over the left edge", Vec2(0, 32), 1, 0, 16 * 16, 1},
      {"in the corner", Vec2(0, 0), 1, 0, 16 * 8, 1},
      {"twice the size", Vec2(32, 32), 2, 0, 64 * 32, 1},
      {"turned a quarter", Vec2(32, 32), 1, 90, 32 * 16, 1},
      {"turned, in the corner", Vec2(0, 0), 1, 90, 8 * 16, 1},
      {"beyond the right edge", Vec2(100, 32), 1, 0, 0, 0},
      {"below the bottom", Vec2(32, -9), 1, 0, 0, 0},
  };
  for (auto& t : targets()) {
    for (const Case& c : cases) {
      RefPtr<Sprite> sp(Sprite::createWithTexture(picture_));
      sp->setPosition(c.at);
      sp->setScale(c.scale);
      sp->setRotation(c.rotation);
      t.renderer->clear(Color4B(0, 0, 0, 255));
      sp->visit(*t.renderer, Affine::identity(), 255);
      t.renderer->flush();
      EXPECT_NEAR(t.renderer->pixelsThisFrame(), c.pixels, 0.5) << t.name << ", " << c.what;
      EXPECT_EQ(t.renderer->drawCallsThisFrame(), c.drawCalls) << t.name << ", " << c.what;
    }
  }
}

// Where a picture is drawn at its own size on whole pixels it is sampled
// nearest, which looks exactly as smooth sampling does there; scaled, it is
// still smooth where the renderer filters (the window's).
TEST_F(SdlRendererTest, PicturesAtTheirOwnSizeKeepEveryTexelAndScaledOnesStaySmooth) {
  for (auto& t : targets()) {
    if (t.renderer->isSoftware()) continue;  // samples nearest throughout
    // Own size, then scaled twice: the same texture both ways in one frame.
    RefPtr<Sprite> own(Sprite::createWithTexture(picture_));
    own->setPosition(16, 8);
    RefPtr<Sprite> big(Sprite::createWithTexture(picture_));
    big->setPosition(32, 48);
    big->setScale(2);
    t.renderer->clear(Color4B(0, 0, 0, 255));
    own->visit(*t.renderer, Affine::identity(), 255);
    big->visit(*t.renderer, Affine::identity(), 255);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(t.renderer->readPixels(px, w, h));
    // The small one, in the bottom 16 rows: every texel exactly as it is,
    // right up to the seams between the quarters.
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t want = y < 8 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kWhite : kBlue);
        wrong += at(px, kSide, x, kSide - 16 + y) == want ? 0 : 1;
      }
    EXPECT_EQ(wrong, 0) << t.name;
    // The big one, in the top 32 rows: across the seam between red and green
    // (column 32) the colours are blended.
    const uint32_t seam = at(px, kSide, 32, 8);
    EXPECT_FALSE(near(seam, kRed, 8) || near(seam, kGreen, 8))
        << t.name << ": " << std::hex << seam;
  }
}

}  // namespace
}  // namespace eng
