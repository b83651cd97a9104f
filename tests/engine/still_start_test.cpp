#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "draw_test_util.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {
namespace {

// An 8 x 8 picture of one colour (0xRRGGBBAA).
std::shared_ptr<Texture> stillStartPicture(uint32_t rgba) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA8888));
  SDL_FillRect(s.get(), nullptr, rgba);
  SurfacePtr converted(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
  return std::make_shared<Texture>(std::move(converted), "");
}

// Draws nothing but says where each picture went: into a target or the
// frame. Its targets come out opaque, or clear where `clearTargets`.
class StillStartRenderer : public NullRenderer {
 public:
  bool mapping = true;
  bool clearTargets = false;
  int targetsMade = 0;
  std::vector<Texture*> frame;  // the pictures drawn into the frame since its clear

  bool mainTargetMapping(Affine& m, int& w, int& h) override {
    if (!mapping || inTarget_) return false;
    m = Affine::identity();
    w = 480;
    h = 800;
    return true;
  }
  void clear(Color4B) override {
    if (!inTarget_) frame.clear();
  }
  void drawQuads(Texture* t, const Vertex*, int, BlendMode) override {
    if (!inTarget_) frame.push_back(t);
  }
  std::shared_ptr<Texture> createTargetTexture(int w, int h) override {
    return std::make_shared<Texture>(w, h, "");
  }
  bool pushTarget(Texture* t) override {
    target_ = t;
    inTarget_ = true;
    ++targetsMade;
    return true;
  }
  void popTarget() override {
    inTarget_ = false;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(s.get(), nullptr, clearTargets ? 0 : 0xFFFFFFFF);
    target_->replaceSurface(std::move(s));
  }

 private:
  Texture* target_ = nullptr;
  bool inTarget_ = false;
};

// A backdrop, two still pictures, one that moves every frame, one more still.
class StillStartTest : public drawtest::DrawTest {
 protected:
  void build(bool opaqueBackdrop) {
    scene_ = RefPtr<Scene>(Scene::create());
    scene_->setKeepsStillStart(true);
    const uint32_t colours[5] = {opaqueBackdrop ? 0x102030FFu : 0x10203080u, 0xFF0000FFu,
                                 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu};
    for (int i = 0; i < 5; ++i) {
      pictures_[i] = stillStartPicture(colours[i]);
      sprites_[i] = Sprite::createWithTexture(pictures_[i]);
      sprites_[i]->setPosition(40.0f + 60 * i, 100);
      scene_->addChild(sprites_[i]);
    }
    sprites_[0]->setPosition(240, 400);
    sprites_[0]->setScale(60, 100);
  }
  // One frame; the mover moves on afterwards.
  void frame() {
    r_.clear(Color4B(0, 0, 0, 255));
    scene_->visit(r_, Affine::identity(), opacity_);
    sprites_[3]->setPositionY(sprites_[3]->getPositionY() + 1);
  }
  void releaseDrawing() override {
    scene_ = RefPtr<Scene>();
    for (auto& p : pictures_) p.reset();
  }

  StillStartRenderer r_;
  RefPtr<Scene> scene_;
  std::shared_ptr<Texture> pictures_[5];
  Sprite* sprites_[5] = {};
  uint8_t opacity_ = 255;
};

TEST_F(StillStartTest, DrawsTheStillStartOnceAndAgainWhenItChanges) {
  build(true);
  frame();  // nothing to compare with yet: every child
  EXPECT_EQ(r_.frame.size(), 5u);
  EXPECT_EQ(r_.targetsMade, 0);
  frame();  // the backdrop and the two still pictures go into one
  EXPECT_EQ(r_.targetsMade, 1);
  EXPECT_EQ(scene_->stillChildrenKept(), 3u);
  ASSERT_EQ(r_.frame.size(), 3u);
  EXPECT_EQ(r_.frame[1], pictures_[3].get());
  EXPECT_EQ(r_.frame[2], pictures_[4].get());
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(r_.targetsMade, 1);
  EXPECT_EQ(r_.frame.size(), 3u);

  // A kept picture moves: drawn child by child, then kept again once still.
  sprites_[1]->setPositionX(50);
  frame();
  EXPECT_EQ(r_.frame.size(), 5u);
  EXPECT_EQ(scene_->stillChildrenKept(), 0u);
  frame();
  EXPECT_EQ(r_.targetsMade, 2);
  EXPECT_EQ(r_.frame.size(), 3u);

  // One that changes every frame is left out of the picture for good.
  for (int i = 0; i < 4; ++i) {
    sprites_[2]->setOpacity(static_cast<uint8_t>(100 + i));
    frame();
  }
  EXPECT_EQ(scene_->stillChildrenKept(), 2u);
  EXPECT_EQ(r_.frame.size(), 4u);
  EXPECT_EQ(r_.targetsMade, 3);
}

TEST_F(StillStartTest, DrawsAsUsualWhereItCannotKeepAPicture) {
  struct Case {
    const char* name;
    bool opaqueBackdrop, mapping;
    uint8_t opacity;  // the fade between scenes
    int targets;
  };
  const Case cases[] = {
      {"backdrop not opaque", false, true, 255, 1},
      {"renderer without a mapping", true, false, 255, 0},
      {"in a fade", true, true, 128, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r_ = StillStartRenderer();
    r_.mapping = c.mapping;
    r_.clearTargets = !c.opaqueBackdrop;
    opacity_ = c.opacity;
    build(c.opaqueBackdrop);
    for (int i = 0; i < 6; ++i) {
      frame();
      EXPECT_EQ(r_.frame.size(), 5u);
    }
    EXPECT_EQ(r_.targetsMade, c.targets);
    EXPECT_EQ(scene_->stillChildrenKept(), 0u);
  }
}

// In a GL window the kept picture and the frame drawn child by child are the
// same pixels: pictures on half pixels, scaled, turned, see-through.
TEST(WindowStillStartTest, KeptPictureDrawsTheSameFrame) {
  drawtest::HiddenWindow win("still start test", 240, 400);
  if (!win.get()) GTEST_SKIP() << win.whyNot();
  auto r = createWindowRenderer(win.get(), true, nullptr);
  ASSERT_NE(r, nullptr);
  if (r->isSoftware()) GTEST_SKIP() << "no GL renderer";
  r->setLogicalSize(Size(480, 800));
  RefPtr<Scene> scene(Scene::create());
  const uint32_t colours[4] = {0x203040FFu, 0xFF8000C0u, 0x00FFC0FFu, 0xFFFFFF60u};
  std::vector<std::shared_ptr<Texture>> pictures;
  for (uint32_t c : colours) pictures.push_back(stillStartPicture(c));
  Sprite* back = Sprite::createWithTexture(pictures[0]);
  back->setPosition(240, 400);
  back->setScale(60, 100);
  scene->addChild(back);
  Sprite* half = Sprite::createWithTexture(pictures[1]);
  half->setPosition(101, 301);  // edges on pixel centres at half size
  half->setScale(5);
  scene->addChild(half);
  Sprite* turned = Sprite::createWithTexture(pictures[2]);
  turned->setPosition(300.25f, 500);
  turned->setScale(7.3f);
  turned->setRotation(27);
  scene->addChild(turned);
  Sprite* clear = Sprite::createWithTexture(pictures[3]);
  clear->setPosition(250, 600.5f);
  clear->setScale(9, 3);
  scene->addChild(clear);
  auto draw = [&](std::vector<uint32_t>& px) {
    r->clear(Color4B(0, 0, 0, 255));
    scene->visit(*r, Affine::identity(), 255);
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
    r->present();
  };
  std::vector<uint32_t> whole, kept;
  draw(whole);
  scene->setKeepsStillStart(true);
  for (int i = 0; i < 3; ++i) draw(kept);
  EXPECT_EQ(scene->stillChildrenKept(), 4u);
  ASSERT_EQ(kept.size(), whole.size());
  int off = 0;
  for (size_t i = 0; i < whole.size(); ++i) off += kept[i] != whole[i];
  EXPECT_EQ(off, 0);
  scene = RefPtr<Scene>();
  AutoreleasePool::drain();
}

}  // namespace
}  // namespace eng
