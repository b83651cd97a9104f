/*
 * Checks how sprites and textured quads come out as pixels, by drawing small generated pictures
 * and reading the target back. The fixture writes the pictures to disk before each test; the
 * sprite tests then build nodes, draw them with drawOne and look at single pixels or at the draw
 * call count. The offscreen target is half the design frame's size and its rows run down while
 * design y runs up, so design point (x, y) lands on pixel (x / 2, (800 - y) / 2). Colours are
 * written as 0xRRGGBBAA. The window tests at the end pass vertices straight to drawQuads and skip
 * themselves where no window can be opened.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "draw_test_util.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/texture.h"

namespace eng {
namespace {

using drawtest::at;
using drawtest::near;

class SpriteTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the pictures are written through dir_.
    DrawTest::SetUp();
    dir_->writePng("red8x4.png", 8, 4, 0xFF0000FF);
    dir_->writePng("white16.png", 16, 16, 0xFFFFFFFF);
    dir_->writePng("white40.png", 40, 40, 0xFFFFFFFF);
    // Left half red, right half blue.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA8888);
    // The whole surface turns blue first and the left half is painted over it, so swapping the two
    // fills would leave no red.
    SDL_FillRect(s, nullptr, 0x0000FFFF);
    SDL_Rect left{0, 0, 4, 4};
    SDL_FillRect(s, &left, 0xFF0000FF);
    IMG_SavePNG(s, dir_->full("halves.png").c_str());
    SDL_FreeSurface(s);
  }

  // A 240 x 400 target showing the 480 x 800 design frame.
  static std::unique_ptr<Renderer> frame() {
    // The result may be null, which is why the logical size is set conditionally and the tests
    // check the pointer before drawing.
    auto r = createOffscreenRenderer(240, 400);
    if (r) r->setLogicalSize(Size(480, 800));
    return r;
  }
  static std::vector<uint32_t> pixels(Renderer& r, int* wOut = nullptr) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed read is
    // recorded here and the test goes on.
    EXPECT_TRUE(r.readPixels(px, w, h));
    if (wOut) *wOut = w;
    return px;
  }
  static void drawOne(Renderer& r, Node* n) {
    r.clear(Color4B(0, 0, 0, 255));
    n->visit(r, Affine::identity(), 255);
    // Quads are collected into batches, so the flush has to come before a test reads
    // drawCallsThisFrame. Tests that call drawOne several times expect the count to cover the
    // latest call only.
    r.flush();
  }
};

TEST_F(SpriteTest, MissingPictureGivesAnEmptySprite) {
  // The missing file causes a warning on stderr; it is captured to keep it out of the test output,
  // and its text is not checked here.
  testing::internal::CaptureStderr();
  Sprite* s = Sprite::create("nope.png");
  testing::internal::GetCapturedStderr();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getTexture(), nullptr);
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(s->pictureName(), "nope.png");
  EXPECT_STREQ(s->className(), "Sprite");
  s->setPosition(10, 10);
  auto r = frame();
  ASSERT_NE(r, nullptr);
  drawOne(*r, s);
  // The sprite is visited like any other node, but without a texture it must not cost a draw call.
  EXPECT_EQ(r->drawCallsThisFrame(), 0);
}

TEST_F(SpriteTest, PictureChangeResetsOrKeepsTheRect) {
  Sprite* reset = Sprite::create("red8x4.png");
  EXPECT_EQ(reset->getContentSize(), Size(8, 4));
  // setTexture takes the new picture's full size, 8 x 4 becoming 16 x 16, while setTextureKeepRect
  // below leaves the 8 x 4 rect on the new picture.
  reset->setTexture("white16.png");
  EXPECT_EQ(reset->getContentSize(), Size(16, 16));
  EXPECT_FLOAT_EQ(reset->getTextureRect().size.width, 16);
  EXPECT_EQ(reset->pictureName(), "white16.png");

  Sprite* kept = Sprite::create("red8x4.png");
  kept->setTextureKeepRect("white16.png");
  EXPECT_EQ(kept->getContentSize(), Size(8, 4));
  EXPECT_FLOAT_EQ(kept->getTextureRect().size.width, 8);
  EXPECT_EQ(kept->getTexture(), TextureCache::getInstance()->addImage("white16.png"));
  EXPECT_EQ(kept->pictureName(), "white16.png");

  // Both share the cache's texture, and a sprite made from that texture
  // names its file.
  EXPECT_EQ(reset->getTexture(), kept->getTexture());
  EXPECT_EQ(Sprite::createWithTexture(kept->getTexture())->pictureName(), "white16.png");

  // Changing to a missing picture: empty with a reset, same size with a keep.
  testing::internal::CaptureStderr();
  reset->setTexture("gone.png");
  kept->setTextureKeepRect("gone.png");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(reset->getContentSize(), Size(0, 0));
  EXPECT_EQ(kept->getContentSize(), Size(8, 4));
  EXPECT_EQ(kept->getTexture(), nullptr);
}

TEST_F(SpriteTest, DesignFrameMapsOntoTheTargetWithYUp) {
  auto r = frame();
  ASSERT_NE(r, nullptr);
  Sprite* s = Sprite::create("red8x4.png");
  s->setScale(5, 10);      // 40 x 40 design units
  s->setPosition(40, 60);  // covers x 20..60, y 40..80 -> pixels x 10..30, rows 360..380
  drawOne(*r, s);
  int w = 0;
  const auto px = pixels(*r, &w);
  EXPECT_EQ(w, 240);
  EXPECT_TRUE(near(at(px, w, 20, 370), 0xFF0000FF));
  // This probe and the next sit just inside opposite corners of the 20 x 20 pixel square, so a
  // wrong size or offset shows up as well as a wrong centre.
  EXPECT_TRUE(near(at(px, w, 11, 361), 0xFF0000FF));
  EXPECT_TRUE(near(at(px, w, 28, 378), 0xFF0000FF));
  // Without the y flip, design y 60 would land on row 60 / 2 = 30.
  EXPECT_TRUE(near(at(px, w, 20, 30), 0x000000FF)) << "not flipped to the top";
  EXPECT_TRUE(near(at(px, w, 35, 370), 0x000000FF));
  EXPECT_TRUE(near(at(px, w, 20, 385), 0x000000FF));
}

TEST_F(SpriteTest, TextureRectTintOpacityAndBlend) {
  auto r = frame();
  ASSERT_NE(r, nullptr);
  int w = 0;

  Sprite* half = Sprite::create("halves.png");
  // The rect is in picture pixels: columns 4 to 8 of halves.png. Scaled by 10 it covers 40 x 40
  // design units, which is pixels x 40..60 and rows 340..360.
  half->setTextureRect(Rect(4, 0, 4, 4));  // the blue half only
  half->setScale(10);
  half->setPosition(100, 100);
  drawOne(*r, half);
  auto px = pixels(*r, &w);
  EXPECT_TRUE(near(at(px, w, 50, 350), 0x0000FFFF));
  // Close to the left edge, where red from the other half would show first if the rect were
  // ignored.
  EXPECT_TRUE(near(at(px, w, 41, 359), 0x0000FFFF));

  Sprite* tinted = Sprite::create("white40.png");
  tinted->setPosition(100, 100);
  tinted->setColor(Color3B(0, 255, 0));
  tinted->setOpacity(128);
  drawOne(*r, tinted);
  px = pixels(*r, &w);
  // Opacity 128 of 255 over black leaves green at about 128, or 0x80, while the target's own alpha
  // stays opaque. The tolerance of 3 allows for rounding.
  EXPECT_TRUE(near(at(px, w, 50, 350), 0x008000FF, 3));

  // Two additive copies add up; a normal one on top would hide the first.
  RefPtr<Node> root(Node::create());
  for (int i = 0; i < 2; ++i) {
    Sprite* s = Sprite::create("white40.png");
    s->setColor(Color3B(100, 0, 0));
    s->setBlendFunc(BlendMode::Additive);
    s->setPosition(100, 100);
    root->addChild(s);
  }
  drawOne(*r, root.get());
  px = pixels(*r, &w);
  // White tinted to red 100 and added twice gives 200, or 0xC8.
  EXPECT_TRUE(near(at(px, w, 50, 350), 0xC80000FF, 3));
}

TEST_F(SpriteTest, RotationIsClockwise) {
  auto r = frame();
  ASSERT_NE(r, nullptr);
  Sprite* bar = Sprite::create("red8x4.png");
  bar->setScale(1, 20);  // 8 wide, 80 tall
  bar->setPosition(240, 400);
  bar->setRotation(45);  // top end leans right
  drawOne(*r, bar);
  int w = 0;
  const auto px = pixels(*r, &w);
  // 30 design units along the rotated up-axis: (240 + 21.2, 400 + 21.2).
  EXPECT_TRUE(near(at(px, w, 130, 189), 0xFF0000FF)) << "upper right arm";
  // The mirrored point, design x 240 - 21.2 = 218.8 or about pixel 110, is where a
  // counterclockwise turn would have put the arm.
  EXPECT_TRUE(near(at(px, w, 110, 189), 0x000000FF)) << "upper left stays empty";
}

TEST_F(SpriteTest, ConsecutiveQuadsShareOneBatch) {
  auto r = frame();
  ASSERT_NE(r, nullptr);
  RefPtr<Node> same(Node::create());
  RefPtr<Node> mixed(Node::create());
  for (int i = 0; i < 10; ++i) {
    Sprite* a = Sprite::create("white16.png");
    a->setPosition(20.0f + i * 30, 100);
    // The sprites differ in position and angle but share a texture and blend mode, so they must
    // still fit in one draw call.
    a->setRotation(i * 10.0f);
    same->addChild(a);
    // The texture changes with each sprite, so none of the ten can join its neighbour's batch.
    Sprite* b = Sprite::create(i % 2 ? "white16.png" : "red8x4.png");
    b->setPosition(20.0f + i * 30, 300);
    mixed->addChild(b);
  }
  drawOne(*r, same.get());
  EXPECT_EQ(r->drawCallsThisFrame(), 1);
  drawOne(*r, mixed.get());
  EXPECT_EQ(r->drawCallsThisFrame(), 10);
  // One additive sprite in the middle splits the run into children 0 to 3, child 4 and children 5
  // to 9: three calls. The cast holds because only sprites were added to this node.
  static_cast<Sprite*>(same->getChildren()[4])->setBlendFunc(BlendMode::Additive);
  drawOne(*r, same.get());
  EXPECT_EQ(r->drawCallsThisFrame(), 3);
}

TEST_F(SpriteTest, OffscreenNeedsNoDisplayAndScreenshotsRoundTrip) {
  // Another test in the same process may already have started SDL video, so the check below only
  // counts if it was off at this point.
  const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  auto r = frame();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->isSoftware());
  Sprite* s = Sprite::create("white40.png");
  // The 40 x 40 sprite covers design y 760..800, which is the top left 20 x 20 pixels of the saved
  // picture.
  s->setPosition(20, 780);
  s->setColor(Color3B(0, 0, 255));
  drawOne(*r, s);
  const std::string shot = dir_->full("shot.png");
  ASSERT_TRUE(saveScreenshotPng(*r, shot));
  if (!videoBefore) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "offscreen drawing started video";
  }

  SDL_Surface* back = IMG_Load(shot.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, 240);
  EXPECT_EQ(back->h, 400);
  // A loaded PNG may have another pixel layout; after conversion each 32-bit value reads as
  // 0xRRGGBBAA. The pitch is in bytes, hence the division by 4 when indexing.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA8888, 0);
  const auto* row = static_cast<const uint32_t*>(rgba->pixels);
  EXPECT_TRUE(near(row[5 + 5 * (rgba->pitch / 4)], 0x0000FFFF));  // top left: blue sprite
  EXPECT_TRUE(near(row[200 + 200 * (rgba->pitch / 4)], 0x000000FF));
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(back);
  // The parent folders do not exist, so the save must report failure through its result.
  EXPECT_FALSE(saveScreenshotPng(*r, dir_->full("no/such/folder/x.png")));
}

// GPU copies follow the texture and the renderer, whichever goes first.
TEST_F(SpriteTest, TexturesAndRenderersMayDieInEitherOrder) {
  auto first = frame();
  auto second = frame();
  ASSERT_TRUE(first && second);
  RefPtr<Sprite> s(Sprite::create("white16.png"));
  s->setPosition(100, 100);
  // Drawing with both renderers gives each its own copy of the texture, so the two orders of
  // destruction can be tried in turn.
  drawOne(*first, s.get());
  drawOne(*second, s.get());
  first.reset();  // the texture's copy in it goes with it
  drawOne(*second, s.get());
  EXPECT_EQ(second->drawCallsThisFrame(), 1);
  // Now the texture goes first.
  s = RefPtr<Sprite>();
  // The autorelease pool still holds the sprite made by create, and the sprite holds the texture.
  // The texture can only go once the sprite's reference, the pool's and the cache's are all
  // dropped, and that must happen before the second renderer is reset.
  AutoreleasePool::drain();
  TextureCache::getInstance()->removeAll();
  second.reset();
}

TEST(WindowRendererTest, DrawsIntoAWindowWhenThereIsADisplay) {
  drawtest::HiddenWindow win("renderer test", 120, 200);
  if (!win.get()) GTEST_SKIP() << win.whyNot();
  std::string note;
  auto r = createWindowRenderer(win.get(), true, &note);
  ASSERT_NE(r, nullptr) << note;
  r->setLogicalSize(Size(480, 800));
  int w = 0, h = 0;
  r->getOutputSize(w, h);
  EXPECT_GT(w, 0);
  r->clear(Color4B(255, 0, 0, 255));
  std::vector<uint32_t> px;
  // Read before present, because a window's back buffer need not keep its contents afterwards.
  EXPECT_TRUE(r->readPixels(px, w, h));
  EXPECT_TRUE(near(px[0], 0xFF0000FF));
  r->present();
}

// Pictures first drawn after others were drawn (their copies made then), at
// one to one or scaled: every one shows its picture, not plain vertex colour.
TEST(WindowRendererTest, PicturesStillShowAfterCopiesAreMadeBetweenDraws) {
  drawtest::HiddenWindow win("copies test", 120, 40);
  if (!win.get()) GTEST_SKIP() << win.whyNot();
  auto r = createWindowRenderer(win.get(), true, nullptr);
  ASSERT_NE(r, nullptr);
  r->setLogicalSize(Size(120, 40));
  // Filling in RGBA8888 lets the colour be given as 0xRRGGBBAA on any byte order; the conversion
  // then yields bytes in r, g, b, a order for the texture.
  auto solid = [](uint32_t rgba) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA8888));
    SDL_FillRect(s.get(), nullptr, rgba);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    return std::make_shared<Texture>(std::move(converted), "");
  };
  const uint32_t colours[3] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF};
  std::shared_ptr<Texture> squares[3] = {solid(colours[0]), solid(colours[1]), solid(colours[2])};
  // Square i at x = 40 i: 40 x 40 (its picture scaled up), or 8 x 8.
  auto draw = [&](int i, bool scaled) {
    const float x = 40.0f * i, side = scaled ? 40 : 8;
    const Color4B white(255, 255, 255, 255);
    // The corners run from bottom left counterclockwise. Texture v is 1 at the bottom because
    // picture rows run down while y runs up. With white vertices, a square whose picture is
    // missing would come out white instead of its own colour.
    const Vertex q[4] = {{x, 0, white, 0, 1},
                         {x + side, 0, white, 1, 1},
                         {x + side, side, white, 1, 0},
                         {x, side, white, 0, 0}};
    r->drawQuads(squares[i].get(), q, 1, BlendMode::Normal);
  };
  // Each frame one more picture is new; the frame is read back each time.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    r->clear(Color4B(0, 0, 0, 255));
    // The newest picture is first drawn at 8 x 8 in frames 0 and 1, but scaled up in frame 2, so
    // both kinds of first use are covered. Older pictures are drawn scaled.
    for (int i = 0; i <= frame; ++i) draw(i, frame == 2 || i != frame);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
    ASSERT_EQ(w, 120);
    // The probe lies 4 pixels in from each square's left edge and about as far above its bottom,
    // so it falls inside the square at either size.
    for (int i = 0; i <= frame; ++i) {
      // Bottom left of the frame is the last row read.
      const uint32_t got = px[(h - 4) * w + 40 * i + 4];
      EXPECT_TRUE(near(got, colours[i])) << "square " << i << ": " << std::hex << got;
    }
    r->present();
  }
}

// In a GL window a picture with clear margins is sent only where it draws:
// fewer pixels, the same frame as the whole quad (smooth sampling included).
TEST(WindowRendererTest, TrimmedPicturesDrawTheSameFrameWithFewerPixels) {
  drawtest::HiddenWindow win("trim test", 240, 240);
  if (!win.get()) GTEST_SKIP() << win.whyNot();
  auto r = createWindowRenderer(win.get(), true, nullptr);
  ASSERT_NE(r, nullptr);
  if (r->isSoftware()) GTEST_SKIP() << "no GL renderer";
  r->setLogicalSize(Size(240, 240));
  // A disc of colour in a clear 96 x 96 square.
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 32, SDL_PIXELFORMAT_RGBA32));
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      // The disc reaches 29 pixels from the centre, columns and rows 19 to 77, which leaves clear
      // margins on each side. Its colour varies with x and y, so a trimmed part drawn with shifted
      // texture coordinates would not match.
      const bool in = (x - 48) * (x - 48) + (y - 48) * (y - 48) < 30 * 30;
      static_cast<uint32_t*>(s->pixels)[y * 96 + x] =
          in ? SDL_MapRGBA(s->format, 40 + x, 200 - y, 90, 255) : 0;
    }
  Texture t(std::move(s), "disc");
  // If no bands were found, both frames would be drawn whole and the comparison would prove
  // nothing.
  ASSERT_FALSE(t.bands().empty());
  // Turned, shrunk and off the pixel grid: smooth sampling.
  const float c = 0.8f * std::cos(0.5f), n = 0.8f * std::sin(0.5f);
  // Scales by 0.8, turns by 0.5 radians and moves the corner to a fractional position. At vertex
  // alpha 200 the disc is see-through, so a pixel drawn twice where two parts meet would differ
  // from the whole quad.
  auto corner = [&](float x, float y, float u, float v) {
    return Vertex{100.3f + x * c - y * n, 60.7f + x * n + y * c, Color4B(255, 255, 255, 200), u, v};
  };
  const Vertex q[4] = {corner(0, 0, 0, 1), corner(96, 0, 1, 1), corner(96, 96, 1, 0),
                       corner(0, 96, 0, 0)};
  auto frame = [&](std::vector<uint32_t>& px, double& pixels) {
    r->clear(Color4B(20, 30, 40, 255));
    r->drawQuads(&t, q, 1, BlendMode::Normal);
    // The quad must be flushed before pixelsThisFrame is read, or it might not be counted yet.
    r->flush();
    pixels = r->pixelsThisFrame();
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
  };
  std::vector<uint32_t> trimmed, whole;
  double trimmedPixels = 0, wholePixels = 0;
  frame(trimmed, trimmedPixels);
  // The pixels themselves are left as they were, so the two frames differ only in how the quad is
  // sent.
  t.pixelsChanged();  // where it draws is not known any more: sent whole
  ASSERT_TRUE(t.bands().empty());
  frame(whole, wholePixels);
  // The disc fills roughly 2,800 of the picture's 9,216 pixels, so a saving of a tenth leaves
  // ample room for the margin kept around it.
  EXPECT_LT(trimmedPixels, 0.9 * wholePixels);
  // Equal sizes have to be certain here, since the loop below indexes both frames with one
  // counter.
  ASSERT_EQ(trimmed.size(), whole.size());
  int off = 0;
  for (size_t i = 0; i < whole.size(); ++i)
    if (!near(trimmed[i], whole[i], 1)) ++off;
  EXPECT_EQ(off, 0);
}

}  // namespace
}  // namespace eng
