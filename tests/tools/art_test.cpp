// Tests of the drawing library: colour parsing, source readers and their error messages,
// deterministic randomness and output files.
#include "art.h"
#include "source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Names are fixed, so a rerun overwrites the same files; tests must not pick the same name for
// different content.
std::string tempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/pelvaro_art_" + name;
}

std::string writeFile(const std::string& name, const std::string& text) {
  std::string path = tempPath(name);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a caller reads it.
  std::ofstream(path) << text;
  return path;
}

// Reads in binary so that image bytes arrive unchanged. A file that cannot be opened gives "", so
// callers check for that before comparing.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs f and returns the Error message it throws ("" if none).
template <typename F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const art::Error& e) {
    return e.what();
  }
  return "";
}

TEST(ArtColour, ParsesAndRejects) {
  struct Case {
    const char* text;
    bool ok;
    // Only red and alpha are compared, and rejected texts leave both unused. Alpha is the last
    // pair of eight digits: 80 gives 128 / 255, about 0.5; with six digits it is 1.
    double r, a;
  } cases[] = {
      {"#1b1f3b", true, 0x1b / 255.0, 1},
      {"ff0000", true, 1, 1},
      {"#ff000080", true, 1, 0x80 / 255.0},
      {"#12345", false, 0, 0},
      {"#gg0000", false, 0, 0},
      {"", false, 0, 0},
      {"#ff00001", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.ok) {
      art::Rgba v = art::hex(c.text);
      EXPECT_NEAR(v.r, c.r, 1e-9);
      EXPECT_NEAR(v.a, c.a, 1e-9);
    } else {
      EXPECT_THROW(art::hex(c.text), art::Error);
    }
  }
}

TEST(ArtSource, TableSplitsCommentsAndQuotes) {
  std::string path = writeFile("table.txt",
                               "# heading\n"
                               "\n"
                               "row1 12 \"two words\"   #ff0000  # trailing note\n"
                               "  row2\t-3.5\n");
  auto rows = art::readTable(path);
  ASSERT_EQ(rows.size(), 2u);
  // A # directly before the colour digits belongs to the cell, while the # followed by a space
  // ends the row. Quotes keep "two words" as one cell and are themselves dropped.
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"row1", "12", "two words", "#ff0000"}));
  EXPECT_EQ(rows[0].line, 3);
  EXPECT_DOUBLE_EQ(rows[1].num(1), -3.5);
  EXPECT_EQ(rows[1].line, 4);
}

TEST(ArtSource, OptionsAndNumbers) {
  auto rows = art::readTable(writeFile("opts.txt",
                                       "pic 3 col=gold r=1.5 tag=\n"
                                       "pic 3 col=gold col=red\n"
                                       "pic 3 col\n"
                                       "pic 3 =x\n"));
  // Options start at cell 2, after "pic" and "3". A key with nothing after the = is kept with an
  // empty value.
  auto kv = rows[0].options(2);
  EXPECT_EQ(kv, (std::map<std::string, std::string>{{"col", "gold"}, {"r", "1.5"}, {"tag", ""}}));
  // The row has cells 0 to 4, so starting at 5 gives no options and no error.
  EXPECT_TRUE(rows[0].options(5).empty());
  // The bad rows repeat a key, lack the =, and lack the key. This file has no comments or blanks,
  // so row index line - 1 is file line number line.
  for (int line : {2, 3, 4})
    EXPECT_NE(errorOf([&] { rows[line - 1].options(2); }).find("opts.txt:" + std::to_string(line)),
              std::string::npos);

  double v = 7;
  EXPECT_TRUE(art::toNumber("-2.5e1", v));
  EXPECT_DOUBLE_EQ(v, -25);
  // Empty text, trailing characters, a value too big for a double and a plain word are refused,
  // and v must keep the -25 of the last success.
  for (const char* bad : {"", "1.5px", "1e999", "x"}) {
    EXPECT_FALSE(art::toNumber(bad, v)) << bad;
    EXPECT_DOUBLE_EQ(v, -25) << bad;
  }
}

TEST(ArtSource, ErrorsNameTheFileAndLine) {
  std::string missing = tempPath("does_not_exist.txt");
  std::remove(missing.c_str());
  EXPECT_NE(errorOf([&] { art::readTable(missing); }).find(missing), std::string::npos);

  // A table with no rows at all is an error, not an empty list.
  std::string empty = writeFile("empty.txt", "# only a comment\n");
  EXPECT_NE(errorOf([&] { art::readTable(empty); }).find("empty.txt"), std::string::npos);

  std::string dup = writeFile("dup.txt", "a #000000\nb #ffffff\na #111111\n");
  EXPECT_NE(errorOf([&] { art::Palette::load(dup); }).find("dup.txt:3"), std::string::npos);

  std::string bad = writeFile("bad.txt", "a #000000\nb #zzzzzz\n");
  EXPECT_NE(errorOf([&] { art::Palette::load(bad); }).find("bad.txt:2"), std::string::npos);

  std::string shortRow = writeFile("short.txt", "a\n");
  EXPECT_NE(errorOf([&] { art::Palette::load(shortRow); }).find("short.txt:1"), std::string::npos);

  std::string table = writeFile("nums.txt", "k 12px\n");
  // Reading the table accepts "12px", since cells are plain text; the error comes only when num
  // asks for a number. The row still knows its file and line by then.
  auto rows = art::readTable(table);
  EXPECT_NE(errorOf([&] { rows[0].num(1); }).find("nums.txt:1"), std::string::npos);
  EXPECT_NE(errorOf([&] { rows[0].at(5); }).find("nums.txt:1"), std::string::npos);

  std::string params = writeFile("params.txt", "one 1\n");
  art::Params p = art::Params::load(params);
  // The message must quote the row name that was asked for.
  EXPECT_NE(errorOf([&] { p.row("two"); }).find("'two'"), std::string::npos);

  art::Palette pal = art::Palette::load(writeFile("pal.txt", "sky #203060\n"));
  // resolve takes either a palette name or a literal colour; an unknown name is reported with the
  // palette's file.
  EXPECT_NEAR(pal.resolve("sky").b, 0x60 / 255.0, 1e-9);
  EXPECT_NEAR(pal.resolve("#ffffff").g, 1, 1e-9);
  EXPECT_NE(errorOf([&] { pal.resolve("sea"); }).find("pal.txt"), std::string::npos);
}

TEST(ArtRandom, RepeatableAndInRange) {
  // a and b share a seed and must stay in step; c shows that another seed gives another sequence.
  art::Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.next();
    EXPECT_EQ(x, b.next());
    // This form does not short-circuit, so c advances on every pass and is compared at the same
    // position as a.
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
  art::Rng r(7);
  // Both ends of range(3, 6) must turn up, which would catch an upper bound that is left out. The
  // seed is fixed, so the outcome is the same on every run.
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 6);
    sawLo |= v == 3;
    sawHi |= v == 6;
    double u = r.uniform();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
  }
  EXPECT_TRUE(sawLo && sawHi);
  // Periodic noise tiles: the left edge matches the right edge.
  for (double y = 0; y < 4; y += 0.37) {
    // The 8 given to both calls matches the distance between x = 0 and x = 8, where the noise must
    // repeat. The tolerance only covers rounding.
    EXPECT_NEAR(art::fbm(0.0, y, 5, 4, 8, 0), art::fbm(8.0, y, 5, 4, 8, 0), 1e-12);
    double n = art::noise2(1.3, y, 9);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
  }
}

// One sample with a gradient, an outline and text, so the output tests cover them together. On the
// 64 by 48 canvas the circle reaches y = 50 and is cut off at the bottom.
void drawSample(art::Canvas& c) {
  art::circle(c.cr(), 30, 30, 20);
  art::fillOutlined(c.cr(), art::radial(30, 30, 20, art::hex("#ffee88"), art::hex("#ff8800")));
  art::TextStyle s;
  s.size = 20;
  s.outline = 2;
  s.fill2 = art::hex("#ffcc00");
  art::textCentred(c.cr(), "PLAY", 60, 40, s);
}

TEST(ArtCanvas, OutputIsRepeatableAndReadable) {
  std::string p1 = tempPath("a.png"), p2 = tempPath("b.png");
  {
    // Each PNG comes from its own canvas, drawn from scratch, so equal files show that both
    // drawing and encoding repeat.
    art::Canvas c(120, 80);
    drawSample(c);
    c.savePng(p1);
    // Text ink lands inside the canvas near its centre.
    EXPECT_GT(c.pixel(60, 40).a, 0.5);
    EXPECT_EQ(c.pixel(119, 0).a, 0);
  }
  {
    art::Canvas c(120, 80);
    drawSample(c);
    c.savePng(p2);
  }
  std::string a = slurp(p1);
  // Two unreadable files would both give "" and compare equal, so emptiness is ruled out first.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, slurp(p2));
  cairo_surface_t* back = cairo_image_surface_create_from_png(p1.c_str());
  // Cairo reports a failed load through the status of the surface it returns, not by a null
  // pointer.
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 120);
  EXPECT_EQ(cairo_image_surface_get_height(back), 80);
  cairo_surface_destroy(back);

  std::string j1 = tempPath("a.jpg"), j2 = tempPath("b.jpg");
  art::Canvas c(64, 48);
  drawSample(c);
  c.saveJpg(j1, 90);
  // Here one canvas is saved twice, so this checks the JPEG encoder, and that the first save
  // leaves the picture unchanged.
  c.saveJpg(j2, 90);
  std::string ja = slurp(j1);
  ASSERT_GT(ja.size(), 4u);
  // FF D8 is the marker that opens a JPEG file. The casts are needed because a signed char would
  // compare as -1, not 255.
  EXPECT_EQ(static_cast<unsigned char>(ja[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(ja[1]), 0xD8);
  EXPECT_EQ(ja, slurp(j2));

  EXPECT_THROW(c.savePng("/nonexistent-dir/x.png"), art::Error);
  EXPECT_THROW(c.saveJpg("/nonexistent-dir/x.jpg"), art::Error);
  EXPECT_THROW(art::Canvas(0, 10), art::Error);
}

TEST(ArtText, FitsWidth) {
  art::Canvas c(10, 10);
  double s = art::fitTextSize(c.cr(), "REBIRTH 2000", art::Font::Bold, 60, 150);
  EXPECT_LE(art::measureText(c.cr(), "REBIRTH 2000", art::Font::Bold, s).width, 150);
  // Guards against a fit that meets the width by shrinking the text to almost nothing.
  EXPECT_GT(s, 10);
  // Text that already fits keeps the wanted size; it is not enlarged to fill the width.
  EXPECT_DOUBLE_EQ(art::fitTextSize(c.cr(), "OK", art::Font::Bold, 30, 400), 30);
}

// The shipped languages' letters are all in the face; a letter it lacks stops the drawing
// rather than leaving an empty box in a picture.
TEST(ArtText, DrawsEveryLetterOfTheLanguagesOrRefuses) {
  art::Canvas c(200, 40);
  art::TextStyle st;
  for (const char* text :
       {"ÄÖÜß ÉÈÊÇŒ ÑÁ¡¿ ÃÕ", "ĄĆĘŁŃÓŚŹŻ", "ЁЖЩЪЫЭЮЯ ёжщ", "ẠẢẤẦẨẪẬẮẰẲẴẶỆỊỌỢỤỰỲỴ đơư", "’ «»"})
    EXPECT_NO_THROW(art::textAt(c.cr(), text, 0, 30, st)) << text;
  // The second text begins with an ordinary A, so checking only the first letter for a glyph would
  // not be enough.
  for (const char* text : {"\xE6\xBC\xA2", "A\xE2\x82\xBF"}) {  // a Chinese letter; a bitcoin sign
    try {
      art::textAt(c.cr(), text, 0, 30, st);
      // Reached only if textAt returned normally; the loop then goes on to the next text.
      ADD_FAILURE() << "drawn without its glyph: " << text;
    } catch (const art::Error& e) {
      EXPECT_NE(std::string(e.what()).find("has no glyph for U+"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
