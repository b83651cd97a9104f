// pelvaro_ui_gen <source dir> <output dir> [--languages PO_DIR] [picture ...]
//   Draws every picture listed in <source dir>/pictures.txt (or only the named ones). With
//   --languages, the pictures with words are drawn again for each language PO_DIR/LINGUAS
//   lists, from PO_DIR/LANG.po, into <output dir>/locale/LANG/; a picture whose words a
//   language leaves as they are is not drawn again, so the game shows the English one.
// pelvaro_ui_gen --template <source dir> <out.pot>
//   Writes the table of texts as a gettext template.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ui.h"

namespace fs = std::filesystem;

namespace {

using Words = std::set<std::pair<std::string, std::string>>;

std::vector<std::string> readLinguas(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw art::Error(path + ": cannot open");
  std::vector<std::string> langs;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string code;
    while (words >> code) {
      bool ok = code.size() >= 2;
      for (char c : code) ok = ok && (std::isalpha(static_cast<unsigned char>(c)) || c == '_');
      if (!ok) throw art::Error(path + ": '" + code + "' is no language code");
      langs.push_back(code);
    }
  }
  return langs;
}

void save(const art::Canvas& c, const ui::Picture& p, const ui::Sources& s,
          const std::string& out) {
  if (p.jpg())
    c.saveJpg(out, 90, s.col("outline"));
  else
    c.savePng(out);
}

// Draws a picture in the language of s.catalog; returns the words it said.
Words draw(const ui::Picture& p, const ui::Sources& s, const std::string& out,
           std::vector<ui::FitNote>* notes) {
  art::Canvas c(p.w, p.h);
  s.said.clear();
  ui::collectFitNotes(notes);
  try {
    ui::drawer(p.kind)(c, p, s);
  } catch (const art::Error& e) {
    ui::collectFitNotes(nullptr);
    p.row.fail(p.name + ": " + e.what());
  }
  ui::collectFitNotes(nullptr);
  save(c, p, s, out);
  return s.said;
}

// True when the language draws any of the words otherwise than English does.
bool differs(const ui::Sources& s, const Words& words) {
  for (const ui::Text& t : s.texts) {
    if (!words.count({t.context, t.id})) continue;
    const art::Message* m = s.translation(t);
    if (!m) continue;
    if (m->forms[0] != t.id) return true;
    for (size_t i = 1; i < m->forms.size(); ++i)
      if (m->forms[i] != t.plural) return true;
  }
  return false;
}

// What the build says of a language: texts it lacks (drawn in English) and texts of its
// file that no picture shows any more.
void report(const std::string& lang, const ui::Sources& s, const art::Catalog& cat) {
  std::vector<std::string> missing;
  for (const ui::Text& t : s.texts)
    if (!s.translation(t)) missing.push_back(t.context + " \"" + t.id + "\"");
  if (!missing.empty()) {
    std::printf("pelvaro_ui_gen: %s: %zu of %zu texts untranslated, drawn in English:\n",
                lang.c_str(), missing.size(), s.texts.size());
    for (const std::string& m : missing) std::printf("  %s\n", m.c_str());
  }
  for (const art::Message& m : cat.messages()) {
    bool used = false;
    for (const ui::Text& t : s.texts) used = used || (t.context == m.context && t.id == m.id);
    if (!used)
      std::printf("pelvaro_ui_gen: %s:%d: \"%s\" (%s) is shown nowhere\n", cat.file().c_str(),
                  m.line, m.id.c_str(), m.context.c_str());
  }
}

// Words drawn below this share of their size are told: longer than the room meant for them.
constexpr double kReportBelow = 0.7;

void printNotes(const std::string& lang, const std::string& name,
                const std::vector<ui::FitNote>& notes) {
  for (const ui::FitNote& n : notes)
    if (n.scale < kReportBelow)
      std::printf("pelvaro_ui_gen: %s: %s: \"%s\" drawn at %.0f %% of its size%s\n", lang.c_str(),
                  name.c_str(), n.text.c_str(), n.scale * 100, n.lines > 1 ? " on two lines" : "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--template") {
    try {
      ui::Sources src = ui::loadSources(argv[2]);
      std::ofstream out(argv[3], std::ios::binary);
      out << ui::potTemplate(src);
      if (!out.flush()) throw art::Error(std::string(argv[3]) + ": cannot write");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pelvaro_ui_gen: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s <source dir> <output dir> [--languages PO_DIR] [picture ...]\n"
                 "       %s --template <source dir> <out.pot>\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string outDir = argv[2];
  std::string poDir;
  std::set<std::string> only;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--languages" && i + 1 < argc)
      poDir = argv[++i];
    else
      only.insert(argv[i]);
  }
  std::vector<std::string> written;
  try {
    ui::Sources src = ui::loadSources(argv[1]);
    for (const std::string& n : only) src.picture(n);
    std::map<std::string, Words> words;
    std::vector<ui::FitNote> notes;
    for (const ui::Picture& p : src.pictures) {
      if (!only.empty() && !only.count(p.name)) continue;
      std::string out = outDir + "/" + p.name;
      written.push_back(out);
      notes.clear();
      Words said = draw(p, src, out, &notes);
      printNotes("en", p.name, notes);
      // Words of the picture's row it never drew through the table would stay English in
      // every language.
      for (const ui::Text& t : src.texts)
        if (t.context == p.name && !said.count({t.context, t.id}))
          p.row.fail(p.name + ": \"" + t.id +
                     "\" is not drawn through the text table (Sources::say): it would stay "
                     "English in every language");
      if (!said.empty()) words[p.name] = said;
    }
    if (only.empty()) {
      Words all;
      for (const auto& [name, said] : words) all.insert(said.begin(), said.end());
      for (const ui::Text& t : src.texts)
        if (!all.count({t.context, t.id}))
          throw art::Error("assets/ui/" + t.where + ": \"" + t.id + "\" (" + t.context +
                           ") is drawn by no picture");
    }
    if (!poDir.empty()) {
      // The locale folders are this tool's alone: what a language no longer draws goes.
      if (only.empty()) fs::remove_all(outDir + "/locale");
      for (const std::string& lang : readLinguas(poDir + "/LINGUAS")) {
        art::Catalog cat = art::Catalog::load(poDir + "/" + lang + ".po");
        if (cat.language() != lang)
          throw art::Error(cat.file() + ": its header says Language: " + cat.language());
        src.catalog = &cat;
        report(lang, src, cat);
        const std::string dir = outDir + "/locale/" + lang;
        fs::create_directories(dir);
        for (const ui::Picture& p : src.pictures) {
          auto it = words.find(p.name);
          if (it == words.end()) continue;
          const std::string out = dir + "/" + p.name;
          fs::remove(out);
          if (!differs(src, it->second)) continue;
          written.push_back(out);
          notes.clear();
          draw(p, src, out, &notes);
          printNotes(lang, p.name, notes);
        }
        src.catalog = nullptr;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_ui_gen: %s\n", e.what());
    // Leave no half-made set behind, so the next build draws them all again.
    for (const std::string& f : written) std::remove(f.c_str());
    return 1;
  }
  return 0;
}
