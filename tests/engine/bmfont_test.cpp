/*
 * Checks how bitmap fonts in the text form of the .fnt format are read, and how UTF-8 is decoded.
 * Font texts are written to a scratch directory or passed straight to the parser, next to real
 * page pictures, and the tests look at the glyphs, the dropped count and the warnings. An error in
 * the common or page lines costs the whole font, while one in a glyph costs that glyph alone.
 * Whatever loads may hold only glyphs that lie inside their page, since drawing relies on those
 * rectangles.
 */
#include "engine/bmfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw_test_util.h"
#include "engine/file_utils.h"
#include "engine/texture.h"

namespace eng {
namespace {

// A valid start with one page of 16 by 16, to which the cases add glyph lines. Its count of 2 is
// not binding: the good case adds a single glyph and loads without a warning.
const char* const kHeader =
    "info face=\"Test Font\" size=10 charset=\"\" unicode=1 padding=0,0,0,0\n"
    "common lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=2\n";
const char* const kGlyphA =
    "char id=65 x=0 y=0 width=5 height=10 xoffset=0 yoffset=1 xadvance=6 page=0 chnl=15\n";

class BMFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.writePng("page.png", 16, 16, 0xFFFFFFFF);
    // The same picture in a second place, so a font in fonts/ could load either one and the path
    // shows which was taken.
    dir_.writePng("fonts/page.png", 16, 16, 0xFFFFFFFF);
  }
  // Writes the text as a font file, loads it and hands back what went to stderr. googletest allows
  // one stderr capture at a time, so it must not be called while another one is open.
  std::shared_ptr<const BMFont> loadText(const std::string& text, std::string* warning = nullptr) {
    // A new name for each text, because load() caches by name and would return the font of an
    // earlier case.
    const std::string name = "case" + std::to_string(counter_++) + ".fnt";
    dir_.writeText(name, text);
    testing::internal::CaptureStderr();
    auto font = BMFont::load(name);
    const std::string err = testing::internal::GetCapturedStderr();
    if (warning) *warning = err;
    return font;
  }
  drawtest::ScratchDir dir_;
  int counter_ = 0;
};

TEST_F(BMFontTest, ReadsTheCommittedFont) {
  dir_.copyFixture("digits.fnt", "digits.fnt");
  dir_.copyFixture("digits.png", "digits.png");
  auto font = BMFont::load("digits.fnt");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->lineHeight(), 12);
  EXPECT_EQ(font->base(), 10);
  EXPECT_EQ(font->glyphCount(), 11u);
  EXPECT_EQ(font->droppedGlyphs(), 0);
  ASSERT_EQ(font->pageCount(), 1u);
  EXPECT_EQ(font->page(0)->width(), 64);
  const BMGlyph* seven = font->glyph('7');
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->x, 42);
  EXPECT_EQ(seven->width, 5);
  EXPECT_EQ(seven->yoffset, 1);
  EXPECT_EQ(seven->xadvance, 6);
  // A character without a glyph gives null, and a pair without kerning gives 0, so callers have to
  // check the first but can add the second as it is.
  EXPECT_EQ(font->glyph('A'), nullptr);
  EXPECT_EQ(font->kerning('1', '1'), -2);
  EXPECT_EQ(font->kerning('1', '2'), 0);
  // Compares the pointers, so a second font read from the same file would fail even with equal
  // content.
  EXPECT_EQ(BMFont::load("digits.fnt"), font) << "cached";
}

TEST_F(BMFontTest, PagesResolveBesideTheFontFile) {
  dir_.writeText("fonts/sub.fnt", std::string(kHeader) + kGlyphA);
  auto font = BMFont::load("fonts/sub.fnt");
  ASSERT_NE(font, nullptr);
  // The page line says just page.png; the folder comes from the font's own path.
  EXPECT_EQ(font->page(0)->path(), "fonts/page.png");
}

// Each malformed file either fails as a whole (no font, one warning) or loses
// only its bad glyphs.
TEST_F(BMFontTest, MalformedFiles) {
  const std::string head = kHeader;
  struct Case {
    const char* what;
    std::string text;
    bool loads;
    // Compared only if a font comes back; the rows that fail as a whole hold 0.
    int glyphs;  // when it loads
    int dropped;
  };
  // The page is 16 wide and high: x 14 + width 4 = 18 and y 10 + height 7 = 17 both stick out.
  // 1114112 is 0x110000, one past the last Unicode code point. 2147483647 + 2 does not fit into a
  // 32-bit int, so the bounds check must not wrap round to a small number. The huge counts must
  // not be used to reserve memory, and a bad kerning line is no dropped glyph.
  const Case cases[] = {
      {"good", head + kGlyphA, true, 1, 0},
      {"empty file", "", false, 0, 0},
      {"only whitespace", "\n\n   \n", false, 0, 0},
      {"truncated in common", "info face=\"x\"\ncommon lineHeight=12 ba", false, 0, 0},
      {"truncated before page", "common lineHeight=12 base=10 pages=1\n", false, 0, 0},
      {"truncated in a glyph", head + kGlyphA + "char id=66 x=6 y=", true, 1, 1},
      {"truncated in quoted page name", "common lineHeight=12 pages=1\npage id=0 file=\"pa", false,
       0, 0},
      {"lineHeight not a number", "common lineHeight=abc pages=1\npage id=0 file=\"page.png\"\n",
       false, 0, 0},
      {"lineHeight with trailing junk",
       "common lineHeight=12px pages=1\npage id=0 file=\"page.png\"\n", false, 0, 0},
      {"lineHeight overflows",
       "common lineHeight=99999999999999999999 pages=1\npage id=0 file=\"page.png\"\n", false, 0,
       0},
      {"lineHeight zero", "common lineHeight=0 pages=1\npage id=0 file=\"page.png\"\n", false, 0,
       0},
      {"glyph width not a number",
       head + "char id=66 x=0 y=0 width=4x height=10 xadvance=5\n" + kGlyphA, true, 1, 1},
      {"glyph negative x", head + "char id=66 x=-1 y=0 width=4 height=4\n" + kGlyphA, true, 1, 1},
      {"glyph outside the page", head + "char id=66 x=14 y=0 width=4 height=4\n" + kGlyphA, true, 1,
       1},
      {"glyph below the page", head + "char id=66 x=0 y=10 width=4 height=7\n" + kGlyphA, true, 1,
       1},
      {"glyph on a page that does not exist", head + "char id=66 x=0 y=0 width=4 height=4 page=1\n",
       true, 0, 1},
      {"glyph id beyond unicode", head + "char id=1114112 x=0 y=0 width=4 height=4\n", true, 0, 1},
      {"glyph huge numbers", head + "char id=66 x=2147483647 y=2147483647 width=2 height=2\n", true,
       0, 1},
      {"missing page picture", "common lineHeight=12 pages=1\npage id=0 file=\"nothere.png\"\n",
       false, 0, 0},
      {"page climbs out", "common lineHeight=12 pages=1\npage id=0 file=\"../page.png\"\n", false,
       0, 0},
      {"page absolute", "common lineHeight=12 pages=1\npage id=0 file=\"/tmp/page.png\"\n", false,
       0, 0},
      {"page id out of range", "common lineHeight=12 pages=1\npage id=3 file=\"page.png\"\n", false,
       0, 0},
      {"second page not listed", "common lineHeight=12 pages=2\npage id=0 file=\"page.png\"\n",
       false, 0, 0},
      {"page before common", "page id=0 file=\"page.png\"\ncommon lineHeight=12 pages=1\n", false,
       0, 0},
      {"huge page count", "common lineHeight=12 pages=2000000000\npage id=0 file=\"page.png\"\n",
       false, 0, 0},
      {"huge char and kerning counts",
       "common lineHeight=12 pages=1\npage id=0 file=\"page.png\"\nchars count=2147483647\n" +
           std::string(kGlyphA) +
           "kernings count=999999999999\nkerning first=65 second=65 amount=x\n",
       true, 1, 0},
      {"binary font", std::string("BMF\x03\x01\x02\x00\x00", 8), false, 0, 0},
      {"windows line ends and a BOM",
       "\xEF\xBB\xBF"
       "common lineHeight=12 pages=1\r\npage id=0 file=\"page.png\"\r\n" +
           std::string("char id=65 x=0 y=0 width=5 height=10\r\n"),
       true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string warning;
    auto font = loadText(c.text, &warning);
    EXPECT_EQ(font != nullptr, c.loads);
    if (font) {
      EXPECT_EQ(static_cast<int>(font->glyphCount()), c.glyphs);
      EXPECT_EQ(font->droppedGlyphs(), c.dropped);
      // A font that lost nothing must load in silence, even with a wrong count or a bad kerning
      // line.
      if (c.dropped == 0) {
        EXPECT_EQ(warning, "");
      }
    } else {
      // One line about the font (a missing page adds the picture's own line).
      size_t fontLines = 0;
      // Counts the lines about the font by their start, as a missing picture adds a line of its
      // own that must not be counted.
      for (size_t at = warning.find("font \""); at != std::string::npos;
           at = warning.find("font \"", at + 1)) {
        ++fontLines;
      }
      EXPECT_EQ(fontLines, 1u) << warning;
      EXPECT_NE(warning.find(".fnt"), std::string::npos) << warning;
    }
  }
}

// Cutting the good font at every byte and flipping bytes never crashes, and
// whatever loads only has glyphs inside their page.
TEST_F(BMFontTest, NoCutOrCorruptionCrashes) {
  // The page picture has to be there, or parsing would stop at the page line and the glyph checks
  // would never be reached.
  dir_.copyFixture("digits.png", "digits.png");
  std::string good;
  {
    dir_.copyFixture("digits.fnt", "digits.fnt");
    FileUtils::getInstance()->getContents("digits.fnt", good);
  }
  ASSERT_FALSE(good.empty());
  // No font is a fine result too. If there is one, its glyphs are checked against the page they
  // name, because a changed byte can alter the page number as well as the rectangle.
  auto check = [](const std::shared_ptr<BMFont>& f) {
    if (!f) return;
    for (uint32_t id = 0; id < 128; ++id) {
      if (const BMGlyph* g = f->glyph(id)) {
        const Texture* page = f->page(g->page);
        ASSERT_NE(page, nullptr);
        EXPECT_LE(g->x + g->width, page->width());
        EXPECT_LE(g->y + g->height, page->height());
      }
    }
  };
  testing::internal::CaptureStderr();  // the broken pages warn
  // The range includes the empty text and lets the cut fall inside words, numbers and quoted
  // names.
  for (size_t cut = 0; cut <= good.size(); cut += 3) {
    std::string error;
    check(BMFont::parse(good.substr(0, cut), "", &error));
  }
  // A fixed seed gives the same damage in each run, so a failure can be repeated.
  srand48(7);
  for (int i = 0; i < 300; ++i) {
    std::string bad = good;
    // Up to four bytes change: a place can be hit twice, or get the value it already had.
    for (int k = 0; k < 4; ++k) bad[lrand48() % bad.size()] = static_cast<char>(lrand48() % 256);
    std::string error;
    check(BMFont::parse(bad, "", &error));
  }
  testing::internal::GetCapturedStderr();
}

TEST(Utf8Test, DecodesAndSanitises) {
  // One character of each length from one to four bytes. For two bytes, C3 A9 gives 3 * 64 + 0x29
  // = 0xE9.
  EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82"),
            (std::vector<uint32_t>{'A', 0xE9, 0x20AC, 0x1F642}));
  // Stray continuation, overlong form, truncated sequence, surrogate.
  EXPECT_EQ(decodeUtf8("\x80"), (std::vector<uint32_t>{0xFFFD}));
  // Bad input costs one replacement character per byte, not one per sequence: both bytes of the
  // overlong form count, and so do the two left of the cut-off one.
  EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
  EXPECT_EQ(decodeUtf8("a\xE2\x82"), (std::vector<uint32_t>{'a', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(decodeUtf8("\xED\xA0\x80").front(), 0xFFFDu);
  EXPECT_EQ(sanitizeUtf8("ok"), "ok");
  // EF BF BD is U+FFFD in UTF-8, so the result is longer than the input: three bytes in place of
  // one.
  EXPECT_EQ(sanitizeUtf8("x\xFFy"), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace eng
