#include "engine/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "draw_test_util.h"
#include "engine/file_utils.h"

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

}  // namespace
}  // namespace eng
