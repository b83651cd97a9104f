/*
 * Follows the game's language from a locale name to the file that gets read. Locale names become
 * candidate codes, the environment or the platform's list picks one among the shipped codes, and
 * the choice then steers file lookups into that language's folder under locale. The choice is
 * state shared by the whole process, as are the environment variables, so the fixtures reset one
 * and clear the others. The runner tests go through runMain with a scratch asset folder and read
 * the result from its output and exit code.
 */
#include "engine/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "draw_test_util.h"
#include "engine/file_utils.h"
#include "engine/harness/test_card.h"
#include "engine/runner/runner.h"
#include "engine/texture.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

// Brazilian Portuguese is here without a plain "pt", which lets the tests tell falling back from a
// region to its language apart from guessing a region.
const std::vector<std::string> kShipped = {"en", "de", "fr", "pt_BR", "ru"};

// Candidates run from the most specific to the plain language, with the encoding after "." and the
// modifier after "@" dropped. "PT_br" is put into the usual case and "-" becomes "_", so it gives
// pt_BR, then pt. The C and POSIX locales give nothing, and neither does a name of another shape,
// which keeps path pieces such as "../../etc" from becoming a folder name.
TEST(LanguageCandidates, ReadLocaleNamesAsGettextDoes) {
  const struct {
    const char* locale;
    std::vector<std::string> codes;
  } cases[] = {
      {"de", {"de"}},
      {"de_DE", {"de_DE", "de"}},
      {"de_DE.UTF-8", {"de_DE", "de"}},
      {"de_DE.UTF-8@euro", {"de_DE", "de"}},
      {"sr@latin", {"sr"}},
      {"pt-BR", {"pt_BR", "pt"}},
      {"PT_br", {"pt_BR", "pt"}},
      {"es_419", {"es_419", "es"}},
      {"C", {}},
      {"POSIX", {}},
      {"C.UTF-8", {}},
      {"", {}},
      {"x", {}},
      {"../../etc", {}},
      {"de/../../x", {}},
      {"de_DE_x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(languageCandidates(c.locale), c.codes) << c.locale;
}

TEST(ChooseLanguage, FollowsGettextsOrderAmongTheShipped) {
  using Env = std::map<std::string, std::string>;
  // Each row is traced the same way: the source is found first, then its candidates are tried
  // against the shipped list. LANG=de_DE.UTF-8 gives de_DE, which is not shipped, then de, which
  // is. In "en_GB:de" the first entry is cut down to en before de gets its turn. C.UTF-8 differs
  // from plain C in that LANGUAGE still counts over it.
  const struct {
    Env env;
    std::vector<std::string> system;
    const char* code;
    const char* from;
  } cases[] = {
      {{}, {}, "en", "default"},
      {{{"LANG", "de_DE.UTF-8"}}, {}, "de", "LANG"},
      {{{"LANG", "pt_BR.UTF-8"}}, {}, "pt_BR", "LANG"},
      // Portugal's Portuguese is not Brazil's: gettext would not take it either.
      {{{"LANG", "pt_PT.UTF-8"}}, {}, "en", "default"},
      {{{"LANG", "xx"}}, {}, "en", "default"},
      {{{"LANG", "de_AT"}, {"LC_MESSAGES", "fr_FR"}}, {}, "fr", "LC_MESSAGES"},
      {{{"LANG", "de_AT"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ru_RU"}}, {}, "ru", "LC_ALL"},
      // LANGUAGE comes first, its list in order, past what is not shipped.
      {{{"LANG", "de_DE"}, {"LANGUAGE", "it:pt_BR:fr"}}, {}, "pt_BR", "LANGUAGE"},
      {{{"LANG", "de_DE"}, {"LANGUAGE", "it:ja"}}, {}, "de", "LANG"},
      {{{"LANG", "de_DE"}, {"LANGUAGE", "en_GB:de"}}, {}, "en", "LANGUAGE"},
      // ... but not over the C locale, nor without any locale set.
      {{{"LANG", "C"}, {"LANGUAGE", "fr"}}, {}, "en", "default"},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}, {"LANGUAGE", "fr"}}, {}, "en", "default"},
      {{{"LANGUAGE", "fr"}}, {}, "en", "default"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}}, {}, "fr", "LANGUAGE"},
      // An empty variable counts as unset.
      {{{"LC_ALL", ""}, {"LANG", "ru_RU.KOI8-R"}}, {}, "ru", "LANG"},
      // The platform's list only where the environment names no locale.
      {{}, {"ja_JP", "fr_CA"}, "fr", "system"},
      {{{"LANG", "xx"}}, {"fr_CA"}, "en", "default"},
  };
  for (const auto& c : cases) {
    // Answers as getenv does, with null for an unset variable, so an empty value stays distinct
    // from a missing one. The returned pointer is into c.env, which outlives the call.
    auto get = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    const LanguageChoice got = chooseLanguage(kShipped, get, c.system);
    std::string env;
    for (const auto& [k, v] : c.env) env += k + "=" + v + " ";
    EXPECT_EQ(got.code, c.code) << env;
    EXPECT_EQ(got.from, c.from) << env;
  }
}

// Matching can drop a region but not add one: de_CH falls back to de, while a bare "pt" does not
// become pt_BR.
TEST(MatchLanguage, TakesAnySpellingOfAShippedCode) {
  std::string code;
  EXPECT_TRUE(matchLanguage(kShipped, "pt-BR", code));
  EXPECT_EQ(code, "pt_BR");
  EXPECT_TRUE(matchLanguage(kShipped, "de_CH.UTF-8", code));
  EXPECT_EQ(code, "de");
  EXPECT_FALSE(matchLanguage(kShipped, "pt", code));
  EXPECT_FALSE(matchLanguage(kShipped, "xx", code));
  EXPECT_FALSE(matchLanguage(kShipped, "", code));
}

class LocaleFolder : public ::testing::Test {
 protected:
  // The language outlives a test, so it is put back to none here; otherwise later lookups in the
  // same process would still prefer a locale folder.
  void TearDown() override { setCurrentLanguage(LanguageChoice()); }
  drawtest::ScratchDir dir_;
};

TEST_F(LocaleFolder, TheLanguagesFolderComesFirstAndEnglishFillsIn) {
  dir_.writeText("words.png", "en");
  dir_.writeText("plain.png", "en");
  dir_.writeText("locale/de/words.png", "de");
  FileUtils* fu = FileUtils::getInstance();
  // The result of getContents is not looked at: a failed read shows up as a mismatch in the text.
  auto read = [&](const std::string& name) {
    std::string s;
    fu->getContents(name, s);
    return s;
  };
  EXPECT_EQ(read("words.png"), "en");
  // From here "words.png" resolves to locale/de/words.png, while "plain.png" has no German copy
  // and comes from the content folder itself.
  setCurrentLanguage({"de", "LANG"});
  EXPECT_EQ(fu->language(), "de");
  EXPECT_EQ(read("words.png"), "de");
  EXPECT_EQ(read("plain.png"), "en");
  EXPECT_EQ(fu->fullPathForFilename("gone.png"), "");
  // The language's folder is no way out of the content folder.
  EXPECT_EQ(fu->fullPathForFilename("../words.png"), "");
  setCurrentLanguage(LanguageChoice());
  EXPECT_EQ(fu->language(), "");
  EXPECT_EQ(read("words.png"), "en");
}

TEST_F(LocaleFolder, ShipsTheFoldersNamedAsLanguages) {
  for (const char* d :
       {"locale/de", "locale/pt_BR", "locale/vi", "locale/notes", "locale/x", "locale/en"})
    fs::create_directories(dir_.full(d));
  dir_.writeText("locale/fr", "a file, not a folder");
  // English leads the list with or without a folder, and its own folder does not list it twice.
  // "notes" and "x" do not have the shape of a language code, and "fr" is a plain file, so all
  // three are left out.
  EXPECT_EQ(FileUtils::getInstance()->shippedLanguages(),
            (std::vector<std::string>{"en", "de", "pt_BR", "vi"}));
  fs::remove_all(dir_.full("locale"));
  EXPECT_EQ(FileUtils::getInstance()->shippedLanguages(), std::vector<std::string>{"en"});
}

// The two pictures share one name and differ in width, so the width tells which file was served. A
// cache that kept its entry for "words.png" across the change would still answer 4 instead of 6.
TEST_F(LocaleFolder, PicturesLoadedBeforeAChangeAreNotServedAfterIt) {
  dir_.writePng("words.png", 4, 2, 0xFF0000FF);
  dir_.writePng("locale/de/words.png", 6, 2, 0x00FF00FF);
  TextureCache* cache = TextureCache::getInstance();
  EXPECT_EQ(cache->addImage("words.png")->width(), 4);
  setCurrentLanguage({"de", "--language"});
  EXPECT_EQ(cache->addImage("words.png")->width(), 6);
  setCurrentLanguage(LanguageChoice());
  EXPECT_EQ(cache->addImage("words.png")->width(), 4);
}

// --- the runner's --language ---

GameHooks cardHooks() {
  GameHooks h;
  h.name = "pelvaro";
  h.designSize = Size(480, 800);
  h.makeApplication = [] { return new TestCardApplication(); };
  h.scenes["TestCardScene"] = [](int) { return TestCardScene::create(); };
  return h;
}

class RunnerLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a writable array; root_ takes a copy
    // before the array goes out of scope.
    char tmpl[] = "/tmp/pelvaro-language-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::copy(std::string(PELVARO_TEST_DATA) + "/test_card", root_ + "/assets");
    // Together with English these two folders make up what is shipped here, so "ru" is unknown to
    // the runner even though kShipped has it.
    fs::create_directories(root_ + "/assets/locale/de");
    fs::create_directories(root_ + "/assets/locale/pt_BR");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before a run reads it.
    std::ofstream(root_ + "/script") << "language\nquit\n";
    // The tests set LANG for the whole process, and the machine may have its own locale, so each
    // test starts with all four variables gone.
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed clean-up there instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  struct Run {
    int code;
    std::string out, err;
  };
  // Takes the arguments by value because argv points into the strings themselves. Both inserts
  // have to come before those pointers are gathered, as growing the vector could move the strings.
  // The closing null is what a C argv ends with and is not counted in the size passed on.
  Run run(std::vector<std::string> args) {
    args.insert(args.begin(), "pelvaro");
    args.insert(args.end(), {"--assets", root_ + "/assets", "--data-dir", root_ + "/data"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = runMain(static_cast<int>(args.size()), argv.data(), cardHooks());
    Run r{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return r;
  }
  std::string script() const { return root_ + "/script"; }
  std::string root_;
};

TEST_F(RunnerLanguage, AloneListsTheLanguagesShipped) {
  // In the first case the added "--assets" comes right after "--language", in the second
  // "--headless" does. Either way another flag follows instead of a code, which asks for the list.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--language"}, {"--language", "--headless"}}) {
    const Run r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "en\nde\npt_BR\n");
  }
}

TEST_F(RunnerLanguage, ChosenByTheFlagOverTheEnvironment) {
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(run({"--headless", "--script", script()}).out,
            "{\"language\":\"de\",\"from\":\"LANG\"}\n");
  // The flag wins over the LANG set above, and the code is reported as shipped, pt_BR, not as
  // typed.
  EXPECT_EQ(run({"--headless", "--language", "pt-BR", "--script", script()}).out,
            "{\"language\":\"pt_BR\",\"from\":\"--language\"}\n");
  EXPECT_EQ(run({"--headless", "--language=en", "--script", script()}).out,
            "{\"language\":\"en\",\"from\":\"--language\"}\n");
  setenv("LANG", "xx", 1);
  EXPECT_EQ(run({"--headless", "--script", script()}).out,
            "{\"language\":\"en\",\"from\":\"default\"}\n");
}

TEST_F(RunnerLanguage, ALanguageNotShippedIsABadFlag) {
  // "../de" is refused although a de folder exists, since it is not a spelling of a shipped code.
  for (const char* code : {"ru", "xx", "../de"}) {
    const Run r = run({"--headless", "--language", code, "--script", script()});
    EXPECT_EQ(r.code, 2) << code;
    EXPECT_NE(r.err.find("--language " + std::string(code) +
                         ": not shipped; the languages are: en de pt_BR"),
              std::string::npos)
        << r.err;
    // Empty output shows that the script's language command did not run.
    EXPECT_EQ(r.out, "");
  }
  // An equals sign with nothing after it is an error, unlike the bare flag, which lists the
  // languages.
  const Run empty = run({"--language=", "--headless"});
  EXPECT_EQ(empty.code, 2);
  EXPECT_NE(empty.err.find("--language needs a language code"), std::string::npos) << empty.err;
}

}  // namespace
}  // namespace eng
