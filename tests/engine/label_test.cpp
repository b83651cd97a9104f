/*
 * Lays out and draws text with a small digits font whose metrics are simple enough to work out
 * each expected size by hand. The fixture puts the font and its picture in the scratch folder
 * before each test, and labels then load the font by its bare name. Sizes, quad counts and the
 * described JSON are checked without drawing. The last test renders offscreen and samples pixels
 * where the layout should have put the glyphs.
 */
#include "engine/label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "draw_test_util.h"
#include "engine/ref.h"
#include "engine/sdl/sdl_renderer.h"

namespace eng {
namespace {

using drawtest::at;
using drawtest::near;

class LabelTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    dir_->copyFixture("digits.fnt", "digits.fnt");
    dir_->copyFixture("digits.png", "digits.png");
  }
};

// digits.fnt: line height 12; digits 5 x 10 with advance 6; space advance 4;
// "11" kerned by -2.
TEST_F(LabelTest, ContentSizeFromLayout) {
  struct Case {
    const char* text;
    float w, h;
    size_t quads;
  };
  // Advances add up along a line, the widest line gives the width, and each line adds 12 to the
  // height. "11" is 6 + 6 - 2 = 10; "0 0" is 6 + 4 + 6 = 16 with two quads, since the space takes
  // room but no quad; "\n" is two empty lines, so 0 x 24. A missing character adds neither width
  // nor quad.
  const Case cases[] = {
      {"", 0, 0, 0},         {"0", 6, 12, 1},    {"00", 12, 12, 2},
      {"11", 10, 12, 2},     {"0 0", 16, 12, 2}, {"0\n000", 18, 24, 4},
      {"000\n0", 18, 24, 4}, {"\n", 0, 24, 0},   {"0A0", 12, 12, 2},  // A is not in the font
      {"0\xFF", 6, 12, 1},  // a broken byte is a missing character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label* l = Label::createWithBMFont("digits.fnt", c.text);
    EXPECT_EQ(l->getContentSize(), Size(c.w, c.h));
    EXPECT_EQ(l->glyphQuadCount(), c.quads);
    EXPECT_EQ(l->getString(), c.text);
  }
  Label* l = Label::createWithBMFont("digits.fnt", "0");
  // A new string lays the label out again: five digits of advance 6 make 30.
  l->setString("12345");
  EXPECT_EQ(l->getContentSize(), Size(30, 12));
  EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_STREQ(l->className(), "Label");
}

TEST_F(LabelTest, MissingOrBrokenFontGivesAnEmptyLabel) {
  dir_->writeText("bad.fnt", "common lineHeight=oops\n");
  testing::internal::CaptureStderr();
  Label* missing = Label::createWithBMFont("none.fnt", "123");
  Label* broken = Label::createWithBMFont("bad.fnt", "123");
  testing::internal::GetCapturedStderr();
  for (Label* l : {missing, broken}) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_EQ(l->getString(), "123");
    // The text is still stored and described although no font can lay it out, so the size stays
    // zero.
    l->setString("4567");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    nlohmann::ordered_json j;
    l->describe(j);
    EXPECT_EQ(j["text"], "4567");
  }
}

TEST_F(LabelTest, DescribeAddsTextBeforeChildren) {
  Label* l = Label::createWithBMFont("digits.fnt", std::string("9\xFF"));
  nlohmann::ordered_json j;
  l->describe(j);
  auto last = j.end();
  --last;
  EXPECT_EQ(last.key(), "children");
  --last;
  EXPECT_EQ(last.key(), "text");
  // dump() throws on invalid UTF-8 by default, so describe() has to have dealt with the broken
  // byte already.
  EXPECT_NO_THROW((void)j.dump());
}

TEST_F(LabelTest, DrawsGlyphsWhereTheLayoutPutsThem) {
  auto r = createOffscreenRenderer(100, 100);
  ASSERT_NE(r, nullptr);
  Label* l = Label::createWithBMFont("digits.fnt", "0 0");  // 16 x 12
  l->setAnchorPoint(Vec2(0, 0));
  l->setPosition(10, 10);
  l->setColor(Color3B(255, 0, 0));
  r->clear(Color4B(0, 0, 0, 255));
  l->visit(*r, Affine::identity(), 255);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(r->readPixels(px, w, h));
  EXPECT_EQ(r->drawCallsThisFrame(), 1) << "one page, one batch";
  // Glyph cells: x 10..15 and 20..25; rows: the glyph hangs 1 below the line
  // top (y 22), so spans y 11..21, i.e. pixel rows 79..88 from the top.
  EXPECT_TRUE(near(at(px, w, 12, 84), 0xFF0000FF));
  EXPECT_TRUE(near(at(px, w, 22, 84), 0xFF0000FF));
  // The first digit's advance ends at x 16 and the space's at x 20, so column 17 shows the clear
  // colour.
  EXPECT_TRUE(near(at(px, w, 17, 84), 0x000000FF)) << "the space";
  EXPECT_TRUE(near(at(px, w, 12, 77), 0x000000FF)) << "above the glyph";
}

}  // namespace
}  // namespace eng
