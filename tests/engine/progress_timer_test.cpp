/*
 * Checks a progress bar at three levels: the percentage it stores, the fraction of its picture it
 * works out from midpoint, change rate and percentage, and the pixels it draws to an offscreen
 * target. The fixture writes the bar's picture before each test, since sprites are created from a
 * file name. The drawing tests set the bar up, clear the target, visit the node and read the
 * pixels back. Node y runs up from the bottom but pixel rows run down from the top, so on a target
 * 100 high y 10 is at row 90.
 */
#include "engine/progress_timer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

#include "draw_test_util.h"
#include "engine/ref.h"
#include "engine/sdl/sdl_renderer.h"

namespace eng {
namespace {

using drawtest::at;
using drawtest::near;

class ProgressTimerTest : public drawtest::DrawTest {
 protected:
  // The base set-up comes first, before dir_ is used. The picture's size and its solid green are
  // what the sizes and pixel checks below count on.
  void SetUp() override {
    DrawTest::SetUp();
    dir_->writePng("bar.png", 40, 20, 0x00FF00FF);
  }
};

TEST_F(ProgressTimerTest, PercentageIsClamped) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  EXPECT_EQ(p->getPercentage(), 0);
  // NaN compares false with both bounds, so a plain pair of comparisons could let it through; it
  // must end up as 0, while infinity is held at 100.
  const struct {
    float in, out;
  } cases[] = {{42.5f, 42.5f},
               {-5, 0},
               {150, 100},
               {100, 100},
               {0, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 100}};
  for (const auto& c : cases) {
    p->setPercentage(c.in);
    EXPECT_EQ(p->getPercentage(), c.out) << c.in;
  }
  p->setPercentage(33.3f);
  nlohmann::ordered_json j;
  p->describe(j);
  // As a double, 33.3f is about 33.2999992, and dumping that would show the extra digits.
  // Comparing the text makes sure describe stores a number that prints as short as it was set.
  EXPECT_EQ(j["percent"].dump(), "33.3");
  EXPECT_EQ(j["w"], 40);
  EXPECT_STREQ(p->className(), "ProgressTimer");
}

// The two bars the game uses: a health bar growing right from the left edge
// and a gauge growing up from the bottom.
TEST_F(ProgressTimerTest, ShownRectForTheGameBars) {
  // The shown rect is in fractions of the picture. On each axis the expected size is 1 - rate * (1
  // - percent / 100) and the origin is mid * (1 - size). From the centre at 50 that gives size 0.5
  // and origin 0.25; a rate of 0 keeps the axis whole whatever its midpoint.
  struct Case {
    const char* what;
    Vec2 mid, rate;
    float percent;
    Rect shown;
  };
  const Case cases[] = {
      {"left to right, empty", {0, 0.5f}, {1, 0}, 0, {0, 0, 0, 1}},
      {"left to right, quarter", {0, 0.5f}, {1, 0}, 25, {0, 0, 0.25f, 1}},
      {"left to right, full", {0, 0.5f}, {1, 0}, 100, {0, 0, 1, 1}},
      {"bottom up, empty", {0.5f, 0}, {0, 1}, 0, {0, 0, 1, 0}},
      {"bottom up, 60", {0.5f, 0}, {0, 1}, 60, {0, 0, 1, 0.6f}},
      {"bottom up, full", {0.5f, 0}, {0, 1}, 100, {0, 0, 1, 1}},
      {"from the centre, half", {0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},
  };
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  p->setType(ProgressTimer::Type::BAR);
  // One timer serves all rows, so each row sets midpoint, rate and percentage anew and nothing
  // carries over from the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->setMidpoint(c.mid);
    p->setBarChangeRate(c.rate);
    p->setPercentage(c.percent);
    const Rect r = p->shownRect();
    EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-6);
    EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-6);
    EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-6);
    EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-6);
  }
}

TEST_F(ProgressTimerTest, DrawsOnlyTheShownPart) {
  auto r = createOffscreenRenderer(100, 100);
  ASSERT_NE(r, nullptr);
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));  // 40 x 20
  p->setAnchorPoint(Vec2(0, 0));
  p->setPosition(10, 10);  // x 10..50, y 10..30 -> rows 70..90
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // Clearing to black before each visit keeps pixels of an earlier, longer bar from passing as
  // part of this one.
  auto drawAt = [&](float percent) {
    p->setPercentage(percent);
    r->clear(Color4B(0, 0, 0, 255));
    p->visit(*r, Affine::identity(), 255);
    ASSERT_TRUE(r->readPixels(px, w, h));
  };

  p->setMidpoint(Vec2(0, 0.5f));
  p->setBarChangeRate(Vec2(1, 0));
  // Half of 40 is 20 wide: columns 12 and 28 fall inside and 33 beyond. Row 72, near the top edge,
  // shows that the height is not cut.
  drawAt(50);  // x 10..30
  EXPECT_TRUE(near(at(px, w, 12, 80), 0x00FF00FF));
  EXPECT_TRUE(near(at(px, w, 28, 72), 0x00FF00FF));
  EXPECT_TRUE(near(at(px, w, 33, 80), 0x000000FF));
  drawAt(0);
  EXPECT_TRUE(near(at(px, w, 11, 80), 0x000000FF));

  p->setMidpoint(Vec2(0.5f, 0));
  p->setBarChangeRate(Vec2(0, 1));
  drawAt(25);  // y 10..15 -> rows 85..90
  EXPECT_TRUE(near(at(px, w, 30, 88), 0x00FF00FF));
  // Column 48, near the right edge, shows that the width stays whole when only the height changes.
  EXPECT_TRUE(near(at(px, w, 48, 86), 0x00FF00FF));
  EXPECT_TRUE(near(at(px, w, 30, 82), 0x000000FF));

  // Without a picture it draws nothing and does not fail.
  testing::internal::CaptureStderr();
  // Only the creation is captured, so whatever it prints about the absent picture stays out of the
  // test's output.
  ProgressTimer* empty = ProgressTimer::create(Sprite::create("none.png"));
  testing::internal::GetCapturedStderr();
  empty->setPercentage(100);
  r->clear(Color4B(0, 0, 0, 255));
  empty->visit(*r, Affine::identity(), 255);
  EXPECT_EQ(r->drawCallsThisFrame(), 0);
  // A null sprite is accepted too and leaves a node of size 0 x 0 that can still be visited.
  ProgressTimer* none = ProgressTimer::create(nullptr);
  none->setPercentage(100);
  none->visit(*r, Affine::identity(), 255);
  EXPECT_EQ(none->getContentSize(), Size(0, 0));
}

// The bar shows the matching part of a sprite's texture rect, not the whole
// picture squeezed.
TEST_F(ProgressTimerTest, UsesTheSpritesTextureRect) {
  // Texels 0..4 are made red and 4..8 blue, so the colour drawn tells which part of the picture
  // was used.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 2, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(s, nullptr, 0x0000FFFF);
  SDL_Rect left{0, 0, 4, 2};
  SDL_FillRect(s, &left, 0xFF0000FF);
  IMG_SavePNG(s, dir_->full("two.png").c_str());
  SDL_FreeSurface(s);
  Sprite* sp = Sprite::create("two.png");
  // The rect is 4 texels wide, so 50 percent shows texels 2..4, all red. Scaled by 10 they cover x
  // 0..20 on screen.
  sp->setTextureRect(Rect(2, 0, 4, 2));  // red 2..4, blue 4..6
  ProgressTimer* p = ProgressTimer::create(sp);
  p->setMidpoint(Vec2(0, 0.5f));
  p->setBarChangeRate(Vec2(1, 0));
  p->setPercentage(50);
  p->setAnchorPoint(Vec2(0, 0));
  p->setScale(10);  // 40 x 20 on screen
  auto r = createOffscreenRenderer(100, 100);
  ASSERT_NE(r, nullptr);
  r->clear(Color4B(0, 0, 0, 255));
  p->visit(*r, Affine::identity(), 255);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(r->readPixels(px, w, h));
  EXPECT_TRUE(near(at(px, w, 10, 90), 0xFF0000FF)) << "the red half of the rect";
  // Column 25 lies past the shown 20, so it must still be the black background, not blue.
  EXPECT_TRUE(near(at(px, w, 25, 90), 0x000000FF)) << "the blue half is not shown yet";
}

}  // namespace
}  // namespace eng
