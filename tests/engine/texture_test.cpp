#include "engine/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "draw_test_util.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sprite.h"

namespace eng {
namespace {

TEST(FileUtilsTest, ResolvesOnlyPlainNamesUnderTheRoot) {
  drawtest::ScratchDir dir;
  dir.writeText("a.png", "x");
  dir.writeText("sub/b.png", "x");
  dir.writeText("odd..name.png", "x");
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"a.png", true},
      {"sub/b.png", true},
      {"odd..name.png", true},
      {"missing.png", false},
      {"", false},
      {"sub", false},  // a folder
      {"../a.png", false},
      {"sub/../a.png", false},
      {"sub\\..\\a.png", false},
      {"..", false},
      {"/etc/hostname", false},
      {"C:/a.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string full = FileUtils::getInstance()->fullPathForFilename(c.name);
    EXPECT_EQ(!full.empty(), c.found);
    EXPECT_EQ(FileUtils::getInstance()->isFileExist(c.name), c.found);
    if (c.found) {
      EXPECT_EQ(full, dir.full(c.name));
    }
  }
  std::string text;
  EXPECT_TRUE(FileUtils::getInstance()->getContents("a.png", text));
  EXPECT_EQ(text, "x");
  dir.writeText("big.txt", std::string(100, 'z'));
  EXPECT_FALSE(FileUtils::getInstance()->getContents("big.txt", text, 99));
  EXPECT_TRUE(text.empty());
}

TEST(TextureCacheTest, LoadsAndShares) {
  drawtest::ScratchDir dir;
  dir.writePng("pic.png", 6, 4, 0xFF0000FF);
  auto a = TextureCache::getInstance()->addImage("pic.png");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->valid());
  EXPECT_EQ(a->width(), 6);
  EXPECT_EQ(a->height(), 4);
  EXPECT_EQ(a->getContentSize(), Size(6, 4));
  EXPECT_EQ(a->path(), "pic.png");
  EXPECT_EQ(TextureCache::getInstance()->addImage("pic.png"), a);
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pic.png"), a);
  EXPECT_EQ(TextureCache::getInstance()->size(), 1u);
  // Decoded to RGBA: the first pixel's bytes are r, g, b, a.
  const auto* px = static_cast<const uint8_t*>(a->surface()->pixels);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[3], 255);

  // A texture outlives removeAll while someone holds it.
  TextureCache::getInstance()->removeAll();
  EXPECT_EQ(a->width(), 6);
  EXPECT_NE(TextureCache::getInstance()->addImage("pic.png"), a);
}

// A name that loaded is answered from memory (a sprite made every frame must
// not look at the disk), yet the cache still follows the files and the root:
// a picture gone since it loaded is still drawn, one that was missing is
// loaded once it is there, and under another root a name is resolved again.
TEST(TextureCacheTest, RemembersNamesWhileFilesAndRootsChange) {
  drawtest::ScratchDir dir;
  dir.writePng("gone.png", 6, 4, 0xFF0000FF);
  auto gone = TextureCache::getInstance()->addImage("gone.png");
  ASSERT_NE(gone, nullptr);
  std::filesystem::remove(dir.full("gone.png"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(TextureCache::getInstance()->addImage("gone.png"), gone);
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("gone.png"), gone);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  EXPECT_EQ(TextureCache::getInstance()->addImage("late.png"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  dir.writePng("late.png", 3, 5, 0x00FF00FF);
  auto late = TextureCache::getInstance()->addImage("late.png");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->width(), 3);

  // The same names under another root are other files.
  drawtest::ScratchDir other;
  other.writePng("late.png", 7, 1, 0x00FF00FF);
  TextureCache::getInstance()->removeAll();
  FileUtils::getInstance()->setSearchRoot(dir.path());
  ASSERT_EQ(TextureCache::getInstance()->addImage("late.png")->width(), 3);
  FileUtils::getInstance()->setSearchRoot(other.path());
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("late.png"), nullptr);
  auto there = TextureCache::getInstance()->addImage("late.png");
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->width(), 7);
  testing::internal::CaptureStderr();
  EXPECT_EQ(TextureCache::getInstance()->addImage("gone.png"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

// Missing, broken and out-of-root files give null and exactly one warning
// line that names the file, however often they are asked for.
TEST(TextureCacheTest, BadFilesGiveNullAndOneWarning) {
  drawtest::ScratchDir dir;
  dir.copyFixture("broken.png", "broken.png");
  dir.writeText("empty.png", "");
  dir.writeText("text.png", "hello");
  const char* names[] = {"missing.png", "broken.png",    "empty.png",
                         "text.png",    "../escape.png", "/abs.png"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(TextureCache::getInstance()->size(), 0u);
}

namespace {

std::string readAll(const std::string& path) {
  std::string data;
  EXPECT_TRUE(FileUtils::readFile(path, data, 1u << 20));
  return data;
}

std::string be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// A JPEG segment: marker and its payload behind the length.
std::string segment(unsigned char marker, const std::string& payload) {
  return std::string("\xFF") + static_cast<char>(marker) + be16(payload.size() + 2) + payload;
}

// A whole-looking baseline JPEG of three components whose frame claims w x h.
std::string jpegClaiming(unsigned w, unsigned h) {
  std::string sof = "\x08" + be16(h) + be16(w) + "\x03";
  for (char id : {1, 2, 3}) sof += std::string{id, '\x11', '\x00'};
  return "\xFF\xD8" + segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) +
         segment(0xDB, std::string(65, '\x01')) + segment(0xC0, sof) +
         segment(0xC4, std::string(1, '\0') + std::string(16, '\x01') + std::string(16, 'a')) +
         segment(0xDA, std::string("\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 10)) +
         std::string(300, '\x55') + "\xFF\xD9";
}

// A PNG of only the header chunk claiming w x h, with right checksums.
std::string pngClaiming(uint32_t w, uint32_t h) {
  auto chunk = [](const std::string& type, const std::string& body) {
    std::string typed = type + body;
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : typed) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return be32(body.size()) + typed + be32(c ^ 0xFFFFFFFFu);
  };
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5)) +
         chunk("IDAT", "") + chunk("IEND", "");
}

}  // namespace

// Only PNG and JPEG are decoded, told apart by their own bytes; the size in
// the header is checked before any decoding; a damaged file of either kind,
// a JPEG cut short among them, gives null and one warning naming it.
TEST(TextureCacheTest, DecodesOnlyPngAndJpegAndChecksTheSizeFirst) {
  drawtest::ScratchDir dir;
  dir.writePng("made.png", 16, 8, 0x20C040FF);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
  ASSERT_EQ(IMG_SaveJPG(s, dir.full("made.jpg").c_str(), 90), 0);
  ASSERT_EQ(SDL_SaveBMP(s, dir.full("made.bmp").c_str()), 0);
  SDL_FreeSurface(s);
  const std::string png = readAll(dir.full("made.png"));
  const std::string jpg = readAll(dir.full("made.jpg"));
  dir.writeText("png-named.jpg", png);
  dir.writeText("jpeg-named.png", jpg);
  dir.writeText("half.jpg", jpg.substr(0, jpg.size() / 2));
  dir.writeText("no-end.jpg", jpg.substr(0, jpg.size() - 2));
  dir.writeText("bitmap.png", readAll(dir.full("made.bmp")));
  dir.writeText("huge.jpg", jpegClaiming(65407, 65279));
  dir.writeText("huge.png", pngClaiming(9000, 10));
  dir.writeText("zero.png", pngClaiming(0, 10));
  dir.writeText("image.xcf.png",
                "gimp xcf v011\0" + be32(65000) + be32(65000) + be32(0) + std::string(200, '\0'));
  dir.writeText("drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\"/>");
  // The largest side taken, and one past it, either way round.
  dir.writePng("side.png", 8192, 1, 0x20C040FF);
  dir.writePng("tall.png", 1, 8192, 0x20C040FF);
  dir.writePng("over.png", 8193, 1, 0x20C040FF);
  dir.writePng("over-tall.png", 1, 8193, 0x20C040FF);
  // Cut inside a segment before the picture data: in a table, in the frame
  // header, between the two bytes of a length.
  const size_t dqt = jpg.find("\xFF\xDB");
  const size_t sof = jpg.find("\xFF\xC0");
  ASSERT_NE(dqt, std::string::npos);
  ASSERT_NE(sof, std::string::npos);
  dir.writeText("cut-table.jpg", jpg.substr(0, dqt + 10));
  dir.writeText("cut-frame.jpg", jpg.substr(0, sof + 6));
  dir.writeText("cut-length.jpg", jpg.substr(0, dqt + 3));

  struct Case {
    const char* name;
    int width;           // 0: refused
    const char* reason;  // in the warning
  };
  const Case cases[] = {
      {"made.jpg", 64, ""},
      {"png-named.jpg", 16, ""},
      {"jpeg-named.png", 64, ""},
      {"half.jpg", 0, "damaged or truncated JPEG"},
      {"no-end.jpg", 0, "damaged or truncated JPEG"},
      {"bitmap.png", 0, "not a PNG or JPEG picture"},
      {"image.xcf.png", 0, "not a PNG or JPEG picture"},
      {"drawing.png", 0, "not a PNG or JPEG picture"},
      {"huge.jpg", 0, "unsupported picture size 65407x65279"},
      {"huge.png", 0, "unsupported picture size 9000x10"},
      {"zero.png", 0, "unsupported picture size 0x10"},
      {"side.png", 8192, ""},
      {"tall.png", 1, ""},
      {"over.png", 0, "unsupported picture size 8193x1"},
      {"over-tall.png", 0, "unsupported picture size 1x8193"},
      {"cut-table.jpg", 0, "damaged or truncated JPEG"},
      {"cut-frame.jpg", 0, "damaged or truncated JPEG"},
      {"cut-length.jpg", 0, "damaged or truncated JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    auto t = TextureCache::getInstance()->addImage(c.name);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.width) {
      ASSERT_NE(t, nullptr) << err;
      EXPECT_EQ(t->width(), c.width);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(err,
                std::string("warning: cannot load picture \"") + c.name + "\": " + c.reason + "\n");
    }
  }
  // The JPEG's pixels are the colour it was saved with, give or take the
  // compression.
  auto t = TextureCache::getInstance()->addImage("made.jpg");
  const auto* px = static_cast<const uint8_t*>(t->surface()->pixels);
  EXPECT_NEAR(px[0], 200, 6);
  EXPECT_NEAR(px[1], 100, 6);
  EXPECT_NEAR(px[2], 50, 6);
  EXPECT_EQ(px[3], 255);
}

// A file whose header and size pass but whose data do not decode is told
// when it is first drawn, once, as a first failure; "again" is for a file
// that decoded before and changed on the disk since.
TEST(TextureCacheTest, AFileThatFailsItsFirstDecodeSaysSoOnce) {
  drawtest::ScratchDir dir;
  dir.writeText("no-data.png", pngClaiming(16, 8));
  dir.writeText("no-codes.jpg", jpegClaiming(16, 8));
  for (const char* name : {"no-data.png", "no-codes.jpg"}) {
    SCOPED_TRACE(name);
    auto t = TextureCache::getInstance()->addImage(name);
    ASSERT_NE(t, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t->surface(), nullptr);
    EXPECT_EQ(t->surface(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        err.rfind(std::string("warning: cannot load picture \"") + name + "\": cannot decode", 0),
        0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST(TextureTest, BlankPicturesAreTransparentAndSizeChecked) {
  Texture t(3, 2, "");
  ASSERT_TRUE(t.valid());
  const auto* px = static_cast<const uint8_t*>(t.surface()->pixels);
  EXPECT_EQ(px[3], 0);
  const uint64_t v = t.version();
  t.pixelsChanged();
  EXPECT_GT(t.version(), v);
  Texture none(0, 5, "");
  EXPECT_FALSE(none.valid());
  Texture huge(100000, 100000, "");
  EXPECT_FALSE(huge.valid());
}

// What a renderer reads back of one picture drawn at (4, 4).
uint32_t drawnCentre(Renderer& r, const std::shared_ptr<Texture>& t) {
  RefPtr<Sprite> sp(Sprite::createWithTexture(t));
  AutoreleasePool::drain();  // only `sp` holds it
  sp->setPosition(4, 4);
  r.clear(Color4B(0, 0, 0, 255));
  sp->visit(r, Affine::identity(), 255);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!r.readPixels(px, w, h)) return 0;
  return drawtest::at(px, w, 4, 4);
}

// A picture read from a file is decoded when first drawn, and once a
// renderer holds it the decoded pixels go; anything that asks for them later
// (another renderer) gets them decoded again, as they were. A picture made in
// memory has no file to come back from and keeps its pixels.
TEST(TextureCacheTest, LetsDecodedPixelsGoOnceARendererHoldsThem) {
  drawtest::ScratchDir dir;
  dir.writePng("pic.png", 8, 8, 0x2080C0FF);
  auto t = TextureCache::getInstance()->addImage("pic.png");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->holdsPixels());  // not drawn yet
  EXPECT_EQ(t->getContentSize(), Size(8, 8));
  auto first = createOffscreenRenderer(8, 8);
  EXPECT_EQ(drawnCentre(*first, t), 0x2080C0FFu);
  EXPECT_FALSE(t->holdsPixels());
  EXPECT_TRUE(t->valid());
  EXPECT_EQ(t->getContentSize(), Size(8, 8));
  // Still drawn from the renderer's copy.
  EXPECT_EQ(drawnCentre(*first, t), 0x2080C0FFu);

  auto second = createOffscreenRenderer(8, 8);
  EXPECT_EQ(drawnCentre(*second, t), 0x2080C0FFu);
  ASSERT_NE(t->surface(), nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(t->surface()->pixels)[2], 0xC0);

  // Gone from the disk: nothing to draw for a renderer that has no copy yet,
  // one warning, and no crash.
  t->releasePixels();
  std::filesystem::remove(dir.full("pic.png"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(t->surface(), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\"pic.png\" again"), std::string::npos);
  EXPECT_EQ(drawnCentre(*first, t), 0x2080C0FFu);

  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
  auto made = std::make_shared<Texture>(SurfacePtr(s), "made");
  drawnCentre(*first, made);
  EXPECT_TRUE(made->holdsPixels());
}

// Opaque pictures are told apart when they are decoded, so that they can be
// drawn without blending: every pixel must be opaque, not just the first.
TEST(TextureCacheTest, TellsOpaquePicturesApart) {
  drawtest::ScratchDir dir;
  dir.writePng("solid.png", 6, 4, 0x20C040FF);
  dir.writePng("glass.png", 6, 4, 0x20C04080);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 1, 2, 3, 255));
  ASSERT_EQ(IMG_SaveJPG(s, dir.full("photo.jpg").c_str(), 90), 0);
  static_cast<uint8_t*>(s->pixels)[3 * s->pitch + 5 * 4 + 3] = 0;  // the last pixel
  ASSERT_EQ(IMG_SavePNG(s, dir.full("last-clear.png").c_str()), 0);
  SDL_FreeSurface(s);
  struct Case {
    const char* name;
    bool opaque;
  };
  const Case cases[] = {
      {"solid.png", true}, {"photo.jpg", true}, {"glass.png", false}, {"last-clear.png", false}};
  for (const Case& c : cases) {
    auto t = TextureCache::getInstance()->addImage(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->isOpaque(), c.opaque) << c.name;
  }
  EXPECT_FALSE(Texture(4, 4, "").isOpaque());
}

// Where a picture draws is found when it is decoded and kept after its pixels
// go; pixels replaced or changed in place (render targets) make it unknown.
TEST(TextureCacheTest, KnowsWhereAPictureDrawsUntilItsPixelsChange) {
  drawtest::ScratchDir dir;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, 0);
  const SDL_Rect dot{20, 40, 8, 8};
  SDL_FillRect(s, &dot, SDL_MapRGBA(s->format, 200, 100, 50, 255));
  ASSERT_EQ(IMG_SavePNG(s, dir.full("dot.png").c_str()), 0);
  SDL_FreeSurface(s);
  dir.writePng("solid.png", 64, 64, 0x20C040FF);

  auto t = TextureCache::getInstance()->addImage("dot.png");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->bands().empty());  // not decoded yet
  ASSERT_NE(t->surface(), nullptr);
  ASSERT_EQ(t->bands().size(), 1u);
  EXPECT_EQ(t->bands()[0].x0, 19);
  EXPECT_EQ(t->bands()[0].x1, 29);
  t->releasePixels();
  EXPECT_FALSE(t->holdsPixels());
  EXPECT_EQ(t->bands().size(), 1u);
  t->pixelsChanged();
  EXPECT_TRUE(t->bands().empty());

  auto solid = TextureCache::getInstance()->addImage("solid.png");
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(solid->surface(), nullptr);
  EXPECT_TRUE(solid->bands().empty());
}

// Pictures nothing holds any more leave the cache (a scene that went); those
// a sprite still shows stay, under every name that led to them.
TEST(TextureCacheTest, ForgetsOnlyThePicturesNothingHolds) {
  drawtest::ScratchDir dir;
  dir.writePng("kept.png", 2, 2, 0xFF0000FF);
  dir.writePng("dropped.png", 2, 2, 0x00FF00FF);
  TextureCache* cache = TextureCache::getInstance();
  RefPtr<Sprite> shown(Sprite::create("kept.png"));
  AutoreleasePool::drain();  // only `shown` holds the sprite now
  cache->addImage("dropped.png");
  ASSERT_EQ(cache->size(), 2u);
  EXPECT_EQ(cache->removeUnusedTextures(), 1u);
  EXPECT_EQ(cache->size(), 1u);
  EXPECT_EQ(cache->getTextureForKey("dropped.png"), nullptr);
  EXPECT_EQ(cache->addImage("kept.png"), shown->getTexture());
  // A picture that went loads again when asked for.
  EXPECT_NE(cache->addImage("dropped.png"), nullptr);
  shown.reset();
  EXPECT_EQ(cache->removeUnusedTextures(), 2u);
  EXPECT_EQ(cache->size(), 0u);
}

}  // namespace
}  // namespace eng
