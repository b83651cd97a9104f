// The words of the UI pictures: the table the translators get, the words drawn in a
// language, the fit of a long word to its room, and what the generator writes per language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "ui.h"

namespace fs = std::filesystem;

namespace {

// The tables are loaded on the first call and shared by the tests after that. The reference is
// const, so a test that needs to set a catalog works on a copy.
const ui::Sources& sources() {
  static const ui::Sources s = ui::loadSources(PELVARO_UI_SRC);
  return s;
}

// The UI generator run with `args`: its exit status and everything it printed.
std::pair<int, std::string> runUiGenerator(const std::string& args) {
  // Joining stderr to stdout lets the callers search the generator's messages and its errors in
  // one string.
  const std::string cmd = std::string(PELVARO_UI_GEN) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot run " + cmd};
  std::string out;
  char buf[4096];
  // The pipe is read to its end before pclose, since a child that filled it would block while
  // pclose waited for it to exit.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // pclose returns the wait status, not the bare exit code: on Linux an exit code of 1 reads as
  // 256. The callers therefore compare it with zero and nothing else.
  return {pclose(p), out};
}

// This catalog leaves out menu.png on purpose of the fallback: its caption has to come out as the
// English MENU while the others change.
const char* const kPolish = R"(msgid ""
msgstr ""
"Language: pl\n"
"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"

msgctxt "back.png"
msgid "BACK"
msgstr "WRÓĆ"

msgctxt "count.bomb"
msgid "+%d BOMB"
msgid_plural "+%d BOMBS"
msgstr[0] "+%d BOMBA"
msgstr[1] "+%d BOMBY"
msgstr[2] "+%d BOMB"
)";

TEST(TextTable, HoldsEveryCaptionWithWordsOnce) {
  const ui::Sources& s = sources();
  std::set<std::pair<std::string, std::string>> keys;
  for (const ui::Text& t : s.texts) {
    EXPECT_TRUE(ui::hasLetters(t.id)) << t.context << " " << t.id;
    // emplace reports false when the pair is already in the set, which is how a caption listed
    // twice under one context is caught. The same words under two contexts are two keys.
    EXPECT_TRUE(keys.emplace(t.context, t.id).second) << t.context << " " << t.id;
    EXPECT_FALSE(t.where.empty());
  }
  auto has = [&](const char* ctx, const char* id) { return keys.count({ctx, id}) == 1; };
  EXPECT_TRUE(has("back.png", "BACK"));
  EXPECT_TRUE(has("kieuthuong.png", "10 MAPS, 10 BOSSES"));  // a sub-caption
  EXPECT_TRUE(has("help.3", "Back to full health"));         // line 2 of text.txt
  EXPECT_FALSE(has("taisinh.png", "2000"));                  // a number stays a number
  EXPECT_FALSE(has("home.jpg", "PELVARO"));                  // the game's name stays
  const auto bomb = std::find_if(s.texts.begin(), s.texts.end(),
                                 [](const ui::Text& t) { return t.context == "count.bomb"; });
  // Stops here if the count is gone, because the next line dereferences the iterator.
  ASSERT_NE(bomb, s.texts.end());
  EXPECT_EQ(bomb->plural, "+%d BOMBS");
}

TEST(TextTable, IsTheTemplateTranslatorsGet) {
  const std::string pot = ui::potTemplate(sources());
  EXPECT_NE(pot.find("msgctxt \"back.png\"\nmsgid \"BACK\"\nmsgstr \"\"\n"), std::string::npos);
  // A text with a plural gets the c-format flag and two empty msgstr slots, one for each English
  // form, instead of the single msgstr of a plain text.
  EXPECT_NE(pot.find("#, c-format\nmsgctxt \"count.bomb\"\nmsgid \"+%d BOMB\"\n"
                     "msgid_plural \"+%d BOMBS\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"),
            std::string::npos);
  EXPECT_NE(pot.find("#. button, 120 x 70\n#: assets/ui/pictures.txt\n"), std::string::npos);
  // Every entry of the table is in it.
  size_t entries = 0;
  // The newline in the search string ties each hit to the start of a line, and stepping on by one
  // character keeps the same hit from being found again.
  for (size_t at = pot.find("\nmsgctxt "); at != std::string::npos;
       at = pot.find("\nmsgctxt ", at + 1))
    ++entries;
  EXPECT_EQ(entries, sources().texts.size());
}

TEST(Say, DrawsTheLanguagesWordsAndEnglishWhereItHasNone) {
  // A copy, because the test switches the catalog and clears the record of what was said; the
  // shared tables must not change under the other tests.
  ui::Sources s = sources();
  const art::Catalog pl = art::Catalog::parse(kPolish, "pl.po");
  // A null catalog means English, with one form for 1 and another for 5. In Polish 22 takes form 1
  // and gives +22 BOMBY, while 25 takes form 2 and gives +25 BOMB.
  const struct {
    const art::Catalog* cat;
    long n;
    const char* bombs;
    const char* back;
    const char* menu;
  } cases[] = {
      {nullptr, 1, "+1 BOMB", "BACK", "MENU"}, {nullptr, 5, "+5 BOMBS", "BACK", "MENU"},
      {&pl, 1, "+1 BOMBA", "WRÓĆ", "MENU"},    {&pl, 3, "+3 BOMBY", "WRÓĆ", "MENU"},
      {&pl, 25, "+25 BOMB", "WRÓĆ", "MENU"},   {&pl, 22, "+22 BOMBY", "WRÓĆ", "MENU"},
  };
  for (const auto& c : cases) {
    s.catalog = c.cat;
    EXPECT_EQ(s.count("count.bomb", c.n), c.bombs);
    EXPECT_EQ(s.caption(s.picture("back.png")), c.back);
    EXPECT_EQ(s.caption(s.picture("menu.png")), c.menu);
    EXPECT_EQ(s.caption(s.picture("home.jpg")), "PELVARO");
  }
  // The loop above has filled the record, so it is emptied to show what a single call adds: the
  // context paired with the English text.
  s.said.clear();
  s.line("help.1", 2);
  EXPECT_EQ(s.said.count({"help.1", "It fires by itself"}), 1u);
  // A word drawn that the table lacks would never reach the translators.
  EXPECT_THROW(s.say("back.png", "BACKWARDS"), art::Error);
  // Counts and plain lines do not stand in for each other: asking for a count as a line throws,
  // and so does asking for a line as a count.
  EXPECT_THROW(s.line("count.bomb", 1), art::Error);
  EXPECT_THROW(s.count("help.1", 2), art::Error);
}

// The box of the pixels a label inked, on a canvas of its own.
struct Ink {
  // The box starts inside out, so the first inked pixel sets all four sides. If nothing is inked,
  // x1 stays -1, which the label test looks for.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Ink inkOf(const art::Canvas& c) {
  Ink k;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y).a > 0.02) {
        k.x0 = std::min(k.x0, x);
        k.y0 = std::min(k.y0, y);
        k.x1 = std::max(k.x1, x);
        k.y1 = std::max(k.y1, y);
      }
  return k;
}

// Each label is centred at 200, 100 on a canvas larger than its room, so ink that leaves the room
// still lands on the canvas and is measured. A room of 160 x 70 spans 120 to 280 across and 65 to
// 135 down, with one pixel allowed on each side.
TEST(Label, ALongTextShrinksThenBreaksAndNeverLeavesItsRoom) {
  const struct {
    const char* text;
    double size, w, h;
    int lines;  // 0: drawn as asked, on one line
  } cases[] = {
      {"MENU", 30, 200, 60, 0},
      {"NÄCHSTE KARTE", 36, 160, 70, 2},
      {"СЛЕДУЮЩАЯ КАРТА", 36, 160, 70, 2},
      {"WIEDERBELEBUNGSVERSUCH", 36, 160, 70, 1},  // one word: it can only shrink
      {"CẢNH BÁO ỄỄ", 40, 180, 44, 1},             // marks above the capitals fit too
      {"THE GALAXY IS SAFE", 28, 120, 0, 1},       // no height given: one line
  };
  for (const auto& c : cases) {
    art::Canvas canvas(400, 200);
    std::vector<ui::FitNote> notes;
    ui::collectFitNotes(&notes);
    ui::label(canvas.cr(), c.text, 200, 100, c.size, {1, 1, 1, 1}, {0, 0, 0, 0}, 3, c.w, c.h);
    // The collector holds a pointer to this round's vector, so it is unset before the vector goes
    // out of scope.
    ui::collectFitNotes(nullptr);
    const Ink k = inkOf(canvas);
    // This has to come before the bounds: an empty box, with x0 at 1 << 20 and x1 at -1, would
    // pass them.
    ASSERT_GE(k.x1, 0) << c.text << ": nothing drawn";
    // A pixel of antialiasing either side.
    EXPECT_GE(k.x0, 200 - c.w / 2 - 1) << c.text;
    EXPECT_LE(k.x1, 200 + c.w / 2 + 1) << c.text;
    if (c.h > 0) {
      EXPECT_GE(k.y0, 100 - c.h / 2 - 1) << c.text;
      EXPECT_LE(k.y1, 100 + c.h / 2 + 1) << c.text;
    }
    if (c.lines == 0) {
      // notes[0] is read just when the check fails, and then the vector is not empty.
      EXPECT_TRUE(notes.empty()) << c.text << " was shrunk to " << notes[0].scale;
    } else {
      ASSERT_EQ(notes.size(), 1u) << c.text;
      EXPECT_EQ(notes[0].lines, c.lines) << c.text;
    }
    if (c.lines == 2) {
      EXPECT_GT(k.y1 - k.y0, c.size) << c.text << ": not on two lines";
    }
  }
}

// The generator run on the real tables with a language of two texts: one changed, one left
// as in English.
TEST(Generator, DrawsALanguagesPicturesOnlyWhereItsWordsDiffer) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/pelvaro-uigen-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::create_directories(dir / "po");
  fs::create_directories(dir / "out/locale/xx");
  // A leftover picture is planted to see that the run clears it. Each of these streams is a
  // temporary that closes at the end of its statement, so the files are complete before the
  // generator starts.
  std::ofstream(dir / "out/locale/xx/stale.png") << "from an older build";
  std::ofstream(dir / "po/LINGUAS") << "# one language\nxx\n";
  std::ofstream(dir / "po/xx.po") << "msgid \"\"\nmsgstr \"Language: xx\\n\"\n\n"
                                     "msgctxt \"back.png\"\nmsgid \"BACK\"\nmsgstr \"ZURÜCK\"\n\n"
                                     "msgctxt \"menu.png\"\nmsgid \"MENU\"\nmsgstr \"MENU\"\n\n"
                                     "msgctxt \"gone.png\"\nmsgid \"GONE\"\nmsgstr \"WEG\"\n";
  const auto [status, out] =
      runUiGenerator(std::string(PELVARO_UI_SRC) + " " + (dir / "out").string() + " --languages " +
                     (dir / "po").string());
  EXPECT_EQ(status, 0) << out;
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir / "out/locale/xx"))
    files.insert(e.path().filename().string());
  // One picture remains: ZURÜCK differs from BACK, MENU translated as MENU needs no picture of its
  // own, and the planted file is gone.
  EXPECT_EQ(files, std::set<std::string>{"back.png"});
  EXPECT_TRUE(fs::exists(dir / "out/back.png"));
  // Two texts count as translated, back.png and menu.png, the second even though its words equal
  // the English. GONE is not in the table and so does not lower the number.
  EXPECT_NE(out.find("xx: " + std::to_string(sources().texts.size() - 2) + " of " +
                     std::to_string(sources().texts.size()) + " texts untranslated"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  help.1 \"DRAG YOUR PILOT\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("xx.po:13: \"GONE\" (gone.png) is shown nowhere"), std::string::npos) << out;
  fs::remove_all(dir);
}

// Words in the tables that no drawing says would never be translated: the build refuses them.
TEST(Generator, RefusesWordsItWouldLeaveInEnglish) {
  // The first row adds a caption key to a picture, the second a text that no picture uses. Both
  // edits are made in a temporary copy of the sources.
  const struct {
    const char* file;
    const char* find;
    const char* replace;
    const char* says;
  } cases[] = {
      {"pictures.txt", "\"MENU\"", "\"MENU\" line1=\"SEE YOU\"",
       "menu.png: \"SEE YOU\" is not drawn through the text table"},
      {"text.txt", "count.bomb", "lost.1 - \"NOBODY SAYS ME\" \"\"\ncount.bomb",
       "\"NOBODY SAYS ME\" (lost.1) is drawn by no picture"},
  };
  for (const auto& c : cases) {
    char tmpl[] = "/tmp/pelvaro-uisrc-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // Without options, copy creates the target directory and copies the files directly inside the
    // source, but does not descend into subdirectories.
    fs::copy(PELVARO_UI_SRC, dir / "ui");
    std::ifstream in(dir / "ui" / c.file);
    std::stringstream text;
    text << in.rdbuf();
    std::string t = text.str();
    const size_t at = t.find(c.find);
    // A table that no longer holds the search text stops the test here; replace at npos would
    // throw std::out_of_range instead.
    ASSERT_NE(at, std::string::npos) << c.find;
    t.replace(at, std::string(c.find).size(), c.replace);
    std::ofstream(dir / "ui" / c.file) << t;
    fs::create_directories(dir / "out");
    const auto [status, out] = runUiGenerator((dir / "ui").string() + " " + (dir / "out").string());
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "out/menu.png")) << "a refused build left its pictures";
    fs::remove_all(dir);
  }
}

}  // namespace
