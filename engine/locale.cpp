/*
 * Turns locale names into shipped language codes and holds the choice for the run. chooseLanguage
 * collects names from the environment or the platform list and passes each to matchLanguage, which
 * tries the candidates of languageCandidates against the shipped list. Choosing stores nothing:
 * setCurrentLanguage must be called with the result to record it and to direct FileUtils.
 */
#include "engine/locale.h"

#include <algorithm>
#include <cctype>

#include "engine/file_utils.h"

namespace eng {

namespace {

// Digits pass in the upper-case form because a territory may be a numeric region, as in "es_419".
// The range is half open: [lo, hi).
bool isLanguagePart(const std::string& s, size_t lo, size_t hi, bool upper) {
  if (hi - lo < 2 || hi - lo > 3) return false;
  for (size_t i = lo; i < hi; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!(upper ? std::isupper(c) || std::isdigit(c) : std::islower(c))) return false;
  }
  return true;
}

// A function-local static is built on first use, so the choice is valid (source language,
// "default") before anything sets it.
LanguageChoice* current() {
  static LanguageChoice choice;
  return &choice;
}

}  // namespace

std::vector<std::string> languageCandidates(const std::string& locale) {
  // language[_territory][.codeset][@modifier]; a '-' as BCP 47 writes it.
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  std::replace(name.begin(), name.end(), '-', '_');
  std::string lang = name.substr(0, name.find('_'));
  std::transform(lang.begin(), lang.end(), lang.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!isLanguagePart(lang, 0, lang.size(), false)) return {};
  std::vector<std::string> out;
  const size_t us = name.find('_');
  if (us != std::string::npos) {
    std::string territory = name.substr(us + 1);
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A malformed territory rejects the whole name instead of falling back to the language: "de_"
    // gives no candidates.
    if (!isLanguagePart(territory, 0, territory.size(), true)) return {};
    out.push_back(lang + "_" + territory);
  }
  out.push_back(lang);
  return out;
}

bool matchLanguage(const std::vector<std::string>& shipped, const std::string& asked,
                   std::string& code) {
  for (const std::string& c : languageCandidates(asked))
    if (std::find(shipped.begin(), shipped.end(), c) != shipped.end()) {
      code = c;
      return true;
    }
  return false;
}

LanguageChoice chooseLanguage(const std::vector<std::string>& shipped,
                              const std::function<const char*(const char*)>& getenv,
                              const std::vector<std::string>& system) {
  auto value = [&](const char* name) {
    const char* v = getenv(name);
    return std::string(v ? v : "");
  };
  const char* const categories[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  const char* localeFrom = nullptr;
  std::string locale;
  for (const char* name : categories) {
    locale = value(name);
    if (!locale.empty()) {
      localeFrom = name;
      break;
    }
  }
  LanguageChoice choice;
  // An environment locale of "C" skips LANGUAGE too, and since localeFrom is set the system list
  // is not consulted either.
  if (localeFrom && locale != "C" && locale != "POSIX") {
    const std::string list = value("LANGUAGE");
    size_t start = 0;
    // The <= lets the last entry through, even an empty one, which matches nothing. For "de:en"
    // start goes 0, 3, 6 and the loop ends past size 5.
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (matchLanguage(shipped, list.substr(start, end - start), choice.code)) {
        choice.from = "LANGUAGE";
        return choice;
      }
      start = end + 1;
    }
    if (matchLanguage(shipped, locale, choice.code)) {
      choice.from = localeFrom;
      return choice;
    }
  }
  // The environment said nothing (a phone sets none): the platform's own list.
  if (!localeFrom)
    for (const std::string& s : system)
      if (matchLanguage(shipped, s, choice.code)) {
        choice.from = "system";
        return choice;
      }
  return LanguageChoice();
}

const LanguageChoice& currentLanguage() { return *current(); }

void setCurrentLanguage(const LanguageChoice& choice) {
  *current() = choice;
  FileUtils::getInstance()->setLanguage(choice.code == kSourceLanguage ? "" : choice.code);
}

}  // namespace eng
