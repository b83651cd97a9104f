// The player's language: picked from the environment as gettext programs pick
// it, or given, among the languages the content ships. Content folders hold
// each language's own files in locale/CODE/, found before the common ones.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// The source language, whose files are the content folder's own.
constexpr const char* kSourceLanguage = "en";

struct LanguageChoice {
  std::string code = kSourceLanguage;  // a shipped language: "en", "de", "pt_BR"
  // What decided it: "--language", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG",
  // "system" (the phone's settings) or "default" (nothing matched).
  std::string from = "default";
};

// The codes a locale name may mean, most precise first: "de_DE.UTF-8@euro"
// gives "de_DE", "de"; "pt-BR" gives "pt_BR", "pt". Empty for "C", "POSIX" and
// anything that is no language name.
std::vector<std::string> languageCandidates(const std::string& locale);

// Picks among `shipped` (which holds the source language) as gettext does:
// LANGUAGE, a list split on ':', unless the messages locale is "C" or POSIX;
// then that locale, from LC_ALL, LC_MESSAGES or LANG, the first one set; then
// `system`, the platform's own list, where it has one. The source language
// where nothing matches. `getenv` reads the environment (a table in tests).
LanguageChoice chooseLanguage(const std::vector<std::string>& shipped,
                              const std::function<const char*(const char*)>& getenv,
                              const std::vector<std::string>& system = {});

// `asked` (a --language value) as a shipped code; false when it names none.
bool matchLanguage(const std::vector<std::string>& shipped, const std::string& asked,
                   std::string& code);

// The language of this run; setting it points the content lookup at its folder.
const LanguageChoice& currentLanguage();
void setCurrentLanguage(const LanguageChoice& choice);

}  // namespace eng
