#include <gtest/gtest.h>

#include <vector>

#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "game_test_support.h"
#include "shell/eg_support.h"

namespace {

class CreateStrokeTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::Director::getInstance()->setOpenGLView(eng::View::createHeadless(eng::Size(480, 800)));
    picture("pic.bmp", 20, 10);
  }
  void TearDown() override {
    eng::Director::getInstance()->setOpenGLView(nullptr);
    GameTest::TearDown();
    eng::View::destroyAll();
  }

  // 0xRRGGBBAA at (x, y), y counted from the bottom as the game does.
  static uint32_t pixel(eng::RenderTexture* rt, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(rt->readPixels(px, w, h));
    return px[static_cast<size_t>(h - 1 - y) * w + x];
  }
};

TEST_F(CreateStrokeTest, SizeGrowsByTheStrokeOnEachSideAndTheSpriteIsRestored) {
  struct Case {
    int size, w, h;
  };
  const Case cases[] = {{0, 20, 10}, {3, 26, 16}, {10, 40, 30}};
  for (const auto& c : cases) {
    auto* sprite = eng::Sprite::create("pic.bmp");
    sprite->setPosition(77, 55);
    sprite->setColor(eng::Color3B(1, 2, 3));
    sprite->setOpacity(40);
    sprite->setVisible(false);
    sprite->setAnchorPoint({0.25f, 0.75f});
    eng::RenderTexture* rt = EGSupport::createStroke(sprite, c.size, eng::Color3B(255, 0, 0), 200);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), eng::Size(c.w, c.h)) << "size " << c.size;
    // Centred on the picture once added to the sprite.
    EXPECT_EQ(rt->getPosition(), eng::Vec2(10, 5));
    EXPECT_EQ(rt->getParent(), nullptr);
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(77, 55));
    EXPECT_EQ(sprite->getColor(), eng::Color3B(1, 2, 3));
    EXPECT_EQ(sprite->getOpacity(), 40);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getBlendFunc(), eng::BlendMode::Normal);
  }
}

TEST_F(CreateStrokeTest, HaloIsTheSilhouetteInTheStrokeColourAroundACircle) {
  auto* sprite = eng::Sprite::create("pic.bmp");
  eng::RenderTexture* rt = EGSupport::createStroke(sprite, 4, eng::Color3B(0, 255, 0), 255);
  // 28 x 18: the picture sits 4 in from each edge; copies reach 4 further out
  // straight along the axes but not diagonally into the corners.
  // Colour channels only: the engine's additive blend leaves the target's
  // alpha as it was.
  auto green = [&](int x, int y) { return (pixel(rt, x, y) >> 16) & 0xFF; };
  uint32_t centre = pixel(rt, 14, 9);
  EXPECT_EQ(centre >> 24, 0u);          // no red
  EXPECT_GT(green(14, 9), 0u);          // the stroke colour
  EXPECT_EQ((centre >> 8) & 0xFF, 0u);  // no blue
  EXPECT_GT(green(0, 9), 0u);           // left: a copy shifted by the full stroke
  EXPECT_GT(green(14, 17), 0u);         // top
  EXPECT_EQ(green(0, 0), 0u);           // corners stay clear
  EXPECT_EQ(green(27, 17), 0u);
}

TEST_F(CreateStrokeTest, EmptySpriteGivesAnEmptyStroke) {
  auto* sprite = eng::Sprite::create("missing.png");
  eng::RenderTexture* rt = EGSupport::createStroke(sprite, 0, eng::Color3B(), 255);
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->getContentSize(), eng::Size(0, 0));
}

}  // namespace
