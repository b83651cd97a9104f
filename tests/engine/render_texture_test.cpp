#include "engine/render_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "draw_test_util.h"
#include "engine/director.h"
#include "engine/ref.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/texture.h"

namespace eng {
namespace {

using drawtest::at;
using drawtest::near;

class RenderTextureTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    dir_->writePng("dot.png", 4, 4, 0xFFFFFFFF);
    renderer_ = createOffscreenRenderer(200, 200);
    ASSERT_NE(renderer_, nullptr);
  }
  void releaseDrawing() override { renderer_.reset(); }
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(RenderTextureTest, DrawsASpriteAndReadsItBack) {
  RenderTexture* rt = RenderTexture::create(32, 16, renderer_.get());
  EXPECT_EQ(rt->getContentSize(), Size(32, 16));
  EXPECT_STREQ(rt->className(), "RenderTexture");
  ASSERT_NE(rt->getSprite(), nullptr);
  EXPECT_EQ(rt->getSprite()->getParent(), rt);

  Sprite* dot = Sprite::create("dot.png");
  dot->setColor(Color3B(255, 0, 0));
  dot->setPosition(4, 4);  // lower left corner: x 2..6, y 2..6
  rt->beginWithClear(Color4B(0, 0, 0, 0));
  EXPECT_TRUE(rt->isDrawing());
  rt->drawNode(dot);
  rt->end();
  EXPECT_FALSE(rt->isDrawing());

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(rt->readPixels(px, w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  EXPECT_TRUE(near(at(px, w, 3, 12), 0xFF0000FF)) << "y up: the dot is near the bottom row";
  EXPECT_EQ(drawtest::alpha(at(px, w, 3, 2)), 0) << "the rest stays transparent";
  EXPECT_EQ(drawtest::alpha(at(px, w, 20, 12)), 0);

  // The main target is back, with the design frame as before.
  int ow = 0, oh = 0;
  renderer_->getOutputSize(ow, oh);
  EXPECT_EQ(ow, 200);

  // Shown through its sprite, centred on its position.
  rt->setPosition(100, 100);
  renderer_->clear(Color4B(0, 0, 255, 255));
  rt->visit(*renderer_, Affine::identity(), 255);
  std::vector<uint32_t> screen;
  ASSERT_TRUE(renderer_->readPixels(screen, w, h));
  // The dot sits at (84+4, 92+4) in the frame -> pixel (88, 104).
  EXPECT_TRUE(near(at(screen, w, 87, 103), 0xFF0000FF));
  EXPECT_TRUE(near(at(screen, w, 100, 100), 0x0000FFFF)) << "transparent parts show through";
}

// What createStroke does: many additive copies of a sprite around a circle,
// without clearing in between; the sprite's own state is the caller's.
TEST_F(RenderTextureTest, AdditiveCopiesAccumulate) {
  RenderTexture* rt = RenderTexture::create(12, 12, renderer_.get());
  Sprite* dot = Sprite::create("dot.png");
  dot->setColor(Color3B(40, 0, 0));
  dot->setBlendFunc(BlendMode::Additive);
  rt->begin();
  for (int i = 0; i < 24; ++i) {
    const float a = i * 15 * 0.017453292f;
    dot->setPosition(6 + std::sin(a) * 2, 6 + std::cos(a) * 2);
    rt->drawNode(dot);
  }
  rt->end();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(rt->readPixels(px, w, h));
  EXPECT_EQ(drawtest::red(at(px, w, 6, 6)), 255) << "24 x 40 saturates at the centre";
  EXPECT_EQ(drawtest::alpha(at(px, w, 0, 0)), 0) << "corner untouched";

  // A second begin without a clear keeps what is there.
  rt->begin();
  rt->end();
  ASSERT_TRUE(rt->readPixels(px, w, h));
  EXPECT_EQ(drawtest::red(at(px, w, 6, 6)), 255);
  rt->clear(Color4B(0, 0, 0, 0));
  ASSERT_TRUE(rt->readPixels(px, w, h));
  EXPECT_EQ(drawtest::red(at(px, w, 6, 6)), 0);
}

TEST_F(RenderTextureTest, WithoutARendererItKeepsItsSizeAndDrawsNothing) {
  if (Director::getInstance()->getRenderer()) GTEST_SKIP() << "the director has a view here";
  RenderTexture* rt = RenderTexture::create(20, 10);
  EXPECT_EQ(rt->getContentSize(), Size(20, 10));
  rt->begin();
  rt->drawNode(Sprite::create("dot.png"));
  rt->end();
  rt->clear(Color4B(0, 255, 0, 255));  // fills the pixels even so
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(rt->readPixels(px, w, h));
  EXPECT_TRUE(near(at(px, w, 5, 5), 0x00FF00FF));

  // Silly sizes give a node of no size rather than a huge allocation.
  RenderTexture* bad = RenderTexture::create(-3, 100000);
  EXPECT_EQ(bad->getContentSize(), Size(0, 0));
  EXPECT_EQ(bad->getTexture(), nullptr);
  bad->beginWithClear(Color4B(0, 0, 0, 0));
  bad->end();
}

TEST_F(RenderTextureTest, TargetOutlivesItsRenderer) {
  RefPtr<RenderTexture> rt(RenderTexture::create(8, 8, renderer_.get()));
  Sprite* dot = Sprite::create("dot.png");
  dot->setPosition(4, 4);
  rt->beginWithClear(Color4B(0, 0, 0, 0));
  rt->drawNode(dot);
  rt->end();
  renderer_.reset();  // its GPU copy goes; the pixels stay
  auto other = createOffscreenRenderer(8, 8);
  ASSERT_NE(other, nullptr);
  other->clear(Color4B(0, 0, 0, 255));
  rt->setPosition(4, 4);
  rt->visit(*other, Affine::identity(), 255);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(other->readPixels(px, w, h));
  EXPECT_TRUE(near(at(px, w, 4, 4), 0xFFFFFFFF));
  rt = RefPtr<RenderTexture>();
  AutoreleasePool::drain();
  renderer_ = std::move(other);
}

}  // namespace
}  // namespace eng
