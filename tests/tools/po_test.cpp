// The translators' files as the picture generator reads them: plural rules, PO entries and
// their faults, each named by file and line.
#include "po.h"

#include <gtest/gtest.h>

#include <string>

#include "art.h"

namespace {

// Each row parses its rule afresh and compares the form index for n. The Polish rows sit at the
// edges: 22 ends in 2 and is at least 20, so it takes form 1, while 12 also ends in 2 but is
// neither below 10 nor at least 20, so it takes form 2.
TEST(PluralRule, EvaluatesTheShippedLanguagesRules) {
  const char* const polish = "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
  // Russian looks at the last digit where Polish compares the whole number: 21 leaves 1 by tens
  // and 21 by hundreds, giving form 0, but 11 and 111 both leave 11 by hundreds and fall through
  // to form 2.
  const char* const russian =
      "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
  // The short rules pin down the operators. 10 - n - 2 for 3 is 5 when read from the left, where
  // 10 - (3 - 2) would be 9, and 1 + 2 * 3 == 7 holds under the usual precedence. Division and
  // remainder by zero must yield 0, not trap.
  const struct {
    const char* rule;
    unsigned long n, form;
  } cases[] = {
      {"n != 1", 0, 1},     {"n != 1", 1, 0},
      {"n != 1", 2, 1},     {"(n > 1)", 0, 0},
      {"(n > 1)", 1, 0},    {"(n > 1)", 2, 1},
      {"0", 7, 0},          {polish, 1, 0},
      {polish, 2, 1},       {polish, 4, 1},
      {polish, 5, 2},       {polish, 12, 2},
      {polish, 22, 1},      {polish, 25, 2},
      {polish, 112, 2},     {russian, 1, 0},
      {russian, 11, 2},     {russian, 21, 0},
      {russian, 22, 1},     {russian, 111, 2},
      {russian, 5, 2},      {"!n", 0, 1},
      {"n/0", 5, 0},        {"n%0", 5, 0},
      {"2*n-1 <= 5", 3, 1}, {"1 + 2 * 3 == 7", 0, 1},
      {"10 - n - 2", 3, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(art::PluralRule(c.rule).evaluate(c.n), c.form) << c.rule << " for " << c.n;
}

TEST(PluralRule, RefusesWhatItCannotRead) {
  // The braces matter: as a statement, art::PluralRule(bad) with parentheses would declare a
  // variable named bad instead of parsing the string.
  for (const char* bad : {"", "n ==", "n ? 1", "(n", "x", "n != 1 junk", "n = 1", "99999999999"})
    EXPECT_THROW(art::PluralRule{bad}, art::Error) << bad;
}

const char* const kPolish = R"(# a comment
msgid ""
msgstr ""
"Language: pl\n"
"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
"(n%100<10 || n%100>=20) ? 1 : 2);\n"

#. a note
msgctxt "back.png"
msgid "BACK"
msgstr "WRÓĆ"

msgctxt "help.1"
msgid "It fires "
"by itself"
msgstr "Strzela \"sam\"\\"

msgctxt "count.bomb"
msgid "+%d BOMB"
msgid_plural "+%d BOMBS"
msgstr[0] "+%d BOMBA"
msgstr[1] "+%d BOMBY"
msgstr[2] "+%d BOMB"

#, fuzzy
msgctxt "menu.png"
msgid "MENU"
msgstr "MENUU"

msgctxt "score.png"
msgid "SCORE"
msgstr ""

#~ msgctxt "old.png"
#~ msgid "OLD"
#~ msgstr "STARY"
)";

TEST(Catalog, ReadsEntriesContinuationsEscapesAndPlurals) {
  const art::Catalog cat = art::Catalog::parse(kPolish, "pl.po");
  EXPECT_EQ(cat.language(), "pl");
  EXPECT_EQ(cat.pluralCount(), 3u);
  // ASSERT leaves the test on a null result, before the lines below dereference it.
  ASSERT_NE(cat.find("back.png", "BACK"), nullptr);
  EXPECT_EQ(cat.find("back.png", "BACK")->forms[0], "WRÓĆ");
  EXPECT_EQ(cat.find("back.png", "BACK")->line, 10);
  const art::Message* help = cat.find("help.1", "It fires by itself");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->forms[0], "Strzela \"sam\"\\");
  const art::Message* bomb = cat.find("count.bomb", "+%d BOMB");
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->idPlural, "+%d BOMBS");
  // pluralForm turns a number into an index into forms: 1 gives 0, 3 gives 1, and 25 gives 2
  // because its last digit is outside 2..4.
  EXPECT_EQ(bomb->forms[cat.pluralForm(1)], "+%d BOMBA");
  EXPECT_EQ(bomb->forms[cat.pluralForm(3)], "+%d BOMBY");
  EXPECT_EQ(bomb->forms[cat.pluralForm(25)], "+%d BOMB");
  // The same text under another context is another entry.
  EXPECT_EQ(cat.find("btnchoi.png", "BACK"), nullptr);
  // Fuzzy and empty translations count as none: the picture keeps its English.
  EXPECT_EQ(cat.find("menu.png", "MENU"), nullptr);
  EXPECT_EQ(cat.find("score.png", "SCORE"), nullptr);
  EXPECT_EQ(cat.find("old.png", "OLD"), nullptr);
  // The text has seven blocks, counting the header and the commented-out entry, but they make five
  // messages.
  EXPECT_EQ(cat.messages().size(), 5u);
}

TEST(Catalog, AFileWithoutAHeaderSpeaksEnglishPlurals) {
  const art::Catalog cat = art::Catalog::parse("msgid \"A\"\nmsgstr \"B\"\n", "x.po");
  EXPECT_EQ(cat.language(), "");
  EXPECT_EQ(cat.pluralCount(), 2u);
  EXPECT_EQ(cat.pluralForm(1), 0u);
  EXPECT_EQ(cat.pluralForm(2), 1u);
}

TEST(Catalog, FaultsNameTheFileAndLine) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"msgid \"A\"\n\nmsgid \"B\"\nmsgstr \"\"\n", "x.po:1: msgid without msgstr"},
      {"msgstr \"A\"\n", "x.po:1: msgstr outside an entry"},
      {"\"A\"\n", "x.po:1: a string that continues nothing"},
      {"msgid \"A\nmsgstr \"\"\n", "x.po:1: unterminated string"},
      {"msgid \"A\\q\"\nmsgstr \"\"\n", "x.po:1: unknown escape \\q"},
      {"msgid \"A\" x\nmsgstr \"\"\n", "x.po:1: text after the closing quote"},
      {"msgid A\nmsgstr \"\"\n", "x.po:1: expected a quoted string"},
      {"msgid \"A\"\nmsgstr \"1\"\nmsgid \"A\"\nmsgstr \"2\"\n", "x.po:3: \"A\" given twice"},
      {"msgid \"A\"\nmsgid_plural \"As\"\nmsgstr[1] \"x\"\n", "x.po:3: msgstr[1] out of order"},
      {"msgid \"A\"\nmsgstr[0] \"x\"\n", "x.po:2: msgstr[0] without msgid_plural"},
      {"msgid \"A\"\nmsgid_plural \"As\"\nmsgstr \"x\"\n", "a plural entry needs msgstr[N]"},
      {"msgid \"A\"\nmsgid_plural \"As\"\nmsgstr[0] \"x\"\n",
       "x.po:1: \"A\" has 1 plural forms, the header says 2"},
      {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=n !!;\\n\"\n", "x.po:1: plural rule"},
      {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=9; plural=n;\\n\"\n",
       "x.po:1: nplurals must be 1..6"},
      {"msgid \"A\"\nmsgstr \"\"\nbogus \"x\"\n", "x.po:3: unknown keyword bogus"},
  };
  for (const auto& c : cases) {
    // The exception is caught by hand because its message is checked too, not just its type.
    try {
      art::Catalog::parse(c.text, "x.po");
      ADD_FAILURE() << "no fault found in: " << c.text;
    } catch (const art::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what() << "\n  expected: " << c.says;
    }
  }
  EXPECT_THROW(art::Catalog::load("/nonexistent/x.po"), art::Error);
}

TEST(PoQuote, ReadsBackAsTheSameText) {
  for (const std::string text :
       {"plain", "say \"hi\"", "back\\slash", "two\nlines\ttab", "ÄÖÜ ж"}) {
    // The quoted text serves as both msgid and msgstr, so one parse checks it as a key and as a
    // translation. With no msgctxt the entry is found under the empty context.
    const std::string po = "msgid " + art::poQuote(text) + "\nmsgstr " + art::poQuote(text) + "\n";
    const art::Catalog cat = art::Catalog::parse(po, "q.po");
    ASSERT_NE(cat.find("", text), nullptr) << text;
    EXPECT_EQ(cat.find("", text)->forms[0], text);
  }
}

}  // namespace
