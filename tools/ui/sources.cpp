/*
 * Loads one directory's tables of palette, layout, texts, pictures and maps into a Sources, checks
 * them against each other, and answers the drawing routines' lookups of sizes, options and words.
 * Loading ends by gathering the translatable strings from the picture and text rows into texts.
 * Drawn words then go through say, line or count, which record what was used in said and put in
 * the catalog's translation where it has one. Because say refuses words that are not in texts, and
 * the translators' template is printed from that same list, a word it draws cannot be missing from
 * the template.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

#include "ui.h"

namespace ui {

// The default stands in only for an absent key; a key that is present with an empty value gives
// the empty value.
std::string Picture::opt(const std::string& key, const std::string& def) const {
  auto it = opts.find(key);
  return it == opts.end() ? def : it->second;
}

// A value that is present but does not parse fails on the picture's own row and does not fall back
// to the default.
double Picture::num(const std::string& key, double def) const {
  auto it = opts.find(key);
  if (it == opts.end()) return def;
  double v;
  if (!art::toNumber(it->second, v))
    row.fail("option " + key + "='" + it->second + "' is not a number");
  return v;
}

// The length test keeps the subtraction from wrapping on short names and turns down a bare ".jpg".
bool Picture::jpg() const { return name.size() > 4 && name.substr(name.size() - 4) == ".jpg"; }

// Names are unique once loadSources has run, so the first match is the only one. The reference
// points into the pictures vector and is lost if that vector grows.
const Picture& Sources::picture(const std::string& name) const {
  for (const Picture& p : pictures)
    if (p.name == name) return p;
  throw art::Error(dir + "/pictures.txt: no entry for " + name);
}

// Cells count from the key, which is cell 0, so a row holding a position gives x at cell 1 and y
// at cell 2.
double Sources::lay(const std::string& key, size_t cell) const { return layout.row(key).num(cell); }

// Bytes from 0x80 up count as letters, so any UTF-8 text outside ASCII is taken as words: "12/3"
// has none, "x2" has. The unsigned char matters because isalpha is undefined for negative values.
bool hasLetters(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80 || std::isalpha(c)) return true;
  return false;
}

// Null means either no catalog or no entry in it; in both cases say draws the table's own words.
const art::Message* Sources::translation(const Text& t) const {
  return catalog ? catalog->find(t.context, t.id) : nullptr;
}

// The check against texts comes before the catalog is asked, so a missing entry shows up even when
// drawing without a translation. An empty id returns early and is neither checked nor recorded.
std::string Sources::say(const std::string& context, const std::string& id) const {
  if (id.empty()) return id;
  bool known = false;
  for (const Text& t : texts)
    if (t.context == context && t.id == id) {
      known = true;
      break;
    }
  if (!known)
    throw art::Error("\"" + id + "\" (" + context + ") is drawn but is not in the text table");
  said.emplace(context, id);
  const art::Message* m = catalog ? catalog->find(context, id) : nullptr;
  return m ? m->forms[0] : id;
}

// These options hold settings or notes, not drawn words. tableTexts skips them and say refuses
// them, so a key added here also leaves the translators' template.
bool isWordless(const std::string& option) {
  static const char* const keys[] = {"icon", "subicon", "align", "dir", "fixed", "note"};
  for (const char* k : keys)
    if (option == k) return true;
  return false;
}

// The tests for letters and for fixed mirror those in tableTexts. Text left out of the table there
// must bypass the lookup here, or the other say would throw on it.
std::string Sources::say(const Picture& p, const std::string& key) const {
  if (key == "caption")
    return !hasLetters(p.caption) || p.opt("fixed") == "yes" ? p.caption : say(p.name, p.caption);
  if (isWordless(key)) throw art::Error(p.name + ": " + key + " holds no words");
  const std::string text = p.opt(key);
  return hasLetters(text) ? say(p.name, text) : text;
}

// A text row holds its key in cell 0, an icon name or "count" in cell 1 and its lines in cells 2
// and 3, so line n is cell n + 1. An empty second line comes back empty.
std::string Sources::line(const std::string& key, int n) const {
  if (n != 1 && n != 2) throw art::Error("text.txt rows have lines 1 and 2");
  const art::Row& r = text.row(key);
  if (r.at(1) == "count") r.fail(key + " is a count");
  return say(key, r.at(static_cast<size_t>(n) + 1));
}

std::string Sources::count(const std::string& key, long n) const {
  const art::Row& r = text.row(key);
  if (r.at(1) != "count") r.fail(key + " is not a count");
  // The singular form is the id of the whole entry, so it is recorded and looked up whatever n is.
  said.emplace(key, r.at(2));
  // Without a translation 1 takes the first form and every other number, 0 included, the second. A
  // catalog picks by its own plural rule instead, from the number without its sign.
  std::string form = n == 1 ? r.at(2) : r.at(3);
  if (const art::Message* m = catalog ? catalog->find(key, r.at(2)) : nullptr)
    form = m->forms[catalog->pluralForm(static_cast<unsigned long>(n < 0 ? -n : n))];
  const size_t at = form.find("%d");
  if (at != std::string::npos) form.replace(at, 2, std::to_string(n));
  return form;
}

std::string potTemplate(const Sources& s) {
  std::ostringstream o;
  o << "# The texts of Pelvaro's pictures, for translators. Each context is the picture, or\n"
       "# the row of assets/ui/text.txt, a text belongs to; the note above it says how much\n"
       "# room it has. A picture shrinks a long text, then breaks it at a space: short words\n"
       "# read best.\n"
       "msgid \"\"\n"
       "msgstr \"\"\n"
       "\"Project-Id-Version: pelvaro\\n\"\n"
       "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
       "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
       "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
       "\"Language: \\n\"\n"
       "\"MIME-Version: 1.0\\n\"\n"
       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
       "\"Content-Transfer-Encoding: 8bit\\n\"\n"
       "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n";
  for (const Text& t : s.texts) {
    o << "\n";
    if (!t.note.empty()) o << "#. " << t.note << "\n";
    // The file without the line: the context names the row, and the translations need not
    // change each time a row above moves.
    o << "#: assets/ui/" << t.where.substr(0, t.where.find(':')) << "\n";
    // The flag lets gettext's tools check that a translation keeps the %d that count replaces.
    if (t.id.find("%d") != std::string::npos) o << "#, c-format\n";
    o << "msgctxt " << art::poQuote(t.context) << "\n";
    o << "msgid " << art::poQuote(t.id) << "\n";
    if (t.plural.empty()) {
      o << "msgstr \"\"\n";
    } else {
      // Two empty slots are only a start; a language with more plural forms gets more of them.
      o << "msgid_plural " << art::poQuote(t.plural) << "\n";
      o << "msgstr[0] \"\"\n";
      o << "msgstr[1] \"\"\n";
    }
  }
  return o.str();
}

// The style name is a prefix of palette keys, so each style needs its .top, .bot and .lip colours
// there.
Style style(const Sources& s, const std::string& name) {
  return {s.col(name + ".top"), s.col(name + ".bot"), s.col(name + ".lip")};
}

namespace {

Picture parsePicture(const art::Row& r) {
  r.need(5);
  Picture p;
  // The row is kept so that later checks and the drawing routines can still report the line a
  // picture came from.
  p.row = r;
  p.name = r.cells[0];
  const std::string& size = r.cells[1];
  size_t x = size.find('x');
  char* e1 = nullptr;
  char* e2 = nullptr;
  if (x == std::string::npos) r.fail("size '" + size + "' is not WxH");
  std::string ws = size.substr(0, x), hs = size.substr(x + 1);
  long w = std::strtol(ws.c_str(), &e1, 10), h = std::strtol(hs.c_str(), &e2, 10);
  // Both numbers must be read to their last character: "480x800" passes, while "480x80x0" stops at
  // the second x and fails. The 4096 limit also catches numbers strtol had to clamp, and keeps the
  // casts to int exact.
  if (ws.empty() || hs.empty() || *e1 || *e2 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
    r.fail("size '" + size + "' is not WxH");
  p.w = static_cast<int>(w);
  p.h = static_cast<int>(h);
  p.kind = r.cells[2];
  p.style = r.cells[3];
  p.caption = r.cells[4];
  p.opts = r.options(5);
  for (const auto& kv : p.opts)
    if (kv.first == "fixed" && kv.second != "yes") r.fail("fixed takes only yes");
  bool png = p.name.size() > 4 && p.name.substr(p.name.size() - 4) == ".png";
  if (!png && !p.jpg()) r.fail(p.name + ": expected a .png or .jpg name");
  if (!drawer(p.kind)) r.fail("unknown kind '" + p.kind + "'");
  return p;
}

// Drops the directories, giving for example "pictures.txt:12"; potTemplate later cuts this at the
// colon.
std::string fileLine(const art::Row& r) {
  const size_t slash = r.file.find_last_of('/');
  return (slash == std::string::npos ? r.file : r.file.substr(slash + 1)) + ":" +
         std::to_string(r.line);
}

// Every text of the tables: pictures' captions and sub-captions, then text.txt's lines.
std::vector<Text> tableTexts(const Sources& s) {
  std::vector<Text> out;
  // Context and id together identify a text, so the same words may appear in two pictures but not
  // twice in one text.txt row.
  std::set<std::pair<std::string, std::string>> seen;
  auto add = [&](Text t, const art::Row& r) {
    if (!seen.emplace(t.context, t.id).second)
      r.fail("\"" + t.id + "\" given twice in " + t.context);
    t.where = fileLine(r);
    out.push_back(std::move(t));
  };
  for (const Picture& p : s.pictures) {
    std::string room = p.kind + ", " + std::to_string(p.w) + " x " + std::to_string(p.h);
    std::string note = p.opt("note");
    if (hasLetters(p.caption) && p.opt("fixed") != "yes")
      add({p.name, p.caption, "", room + (note.empty() ? "" : ": " + note), ""}, p.row);
    for (const auto& [key, value] : p.opts) {
      if (isWordless(key) || !hasLetters(value)) continue;
      std::string which = key == "sub" ? "the smaller line under the caption" : key;
      // A message told over lines: the translator sees it whole and may split it anew.
      if (key.size() == 5 && key.compare(0, 4, "line") == 0) {
        std::vector<std::string> lines;
        for (char n = '1'; n <= '9'; ++n)
          if (p.has(std::string("line") + n)) lines.push_back(p.opt(std::string("line") + n));
        std::string whole;
        for (const std::string& l : lines) whole += (whole.empty() ? "" : " / ") + l;
        which = "line " + key.substr(4) + " of " + std::to_string(lines.size()) + ": " + whole;
      }
      Text t{p.name, value, "", room + ", " + which, ""};
      // The same words twice in one picture are one text.
      if (std::none_of(out.begin(), out.end(),
                       [&](const Text& o) { return o.context == t.context && o.id == t.id; }))
        add(t, p.row);
    }
  }
  for (const art::Row& r : s.text.rows()) {
    r.need(4);
    const std::map<std::string, std::string> opts = r.options(4);
    for (const auto& kv : opts)
      if (kv.first != "note") r.fail("unknown option " + kv.first);
    std::string note = opts.count("note") ? opts.at("note") : "";
    // Both forms need %d because count puts the number in at that spot.
    if (r.at(1) == "count") {
      if (r.at(2).find("%d") == std::string::npos || r.at(3).find("%d") == std::string::npos)
        r.fail("a count's two forms each hold %d");
      add({r.at(0), r.at(2), r.at(3), note.empty() ? "a count, %d the number" : note, ""}, r);
      continue;
    }
    for (int n = 1; n <= 2; ++n) {
      const std::string& line = r.at(static_cast<size_t>(n) + 1);
      if (!hasLetters(line)) continue;
      std::string which = r.at(3).empty() ? "" : (n == 1 ? "line 1 of 2" : "line 2 of 2");
      std::string full = note;
      if (!which.empty()) full = full.empty() ? which : full + "; " + which;
      add({r.at(0), line, "", full, ""}, r);
    }
  }
  return out;
}

}  // namespace

Sources loadSources(const std::string& dir) {
  Sources s;
  s.dir = dir;
  s.palette = art::Palette::load(dir + "/palette.txt");
  s.layout = art::Params::load(dir + "/layout.txt");
  s.text = art::Params::load(dir + "/text.txt");
  std::set<std::string> seen;
  for (const art::Row& r : art::readTable(dir + "/pictures.txt")) {
    Picture p = parsePicture(r);
    if (!seen.insert(p.name).second) r.fail(p.name + " listed twice");
    s.pictures.push_back(p);
  }
  for (const art::Row& r : art::readTable(dir + "/maps.txt")) {
    if (r.size() != 9)
      r.fail("expected 9 fields: map deep haze nebula1 nebula2 stars count feature seed");
    MapLook m;
    m.map = r.integer(0);
    // An error from hex knows nothing of the table, so it is raised again through the row to name
    // the place.
    auto colour = [&](size_t i) -> Rgba {
      try {
        return art::hex(r.cells[i]);
      } catch (const art::Error& e) {
        r.fail(e.what());
      }
    };
    m.deep = colour(1);
    m.haze = colour(2);
    m.nebula1 = colour(3);
    m.nebula2 = colour(4);
    m.stars = colour(5);
    m.count = r.integer(6);
    m.feature = r.cells[7];
    m.seed = static_cast<uint32_t>(r.integer(8));
    if (m.map < 1 || m.map > 10) r.fail("map number must be 1..10");
    // Checked before the assignment below, which would otherwise let the later row quietly replace
    // the earlier one.
    if (s.maps.count(m.map)) r.fail("map " + std::to_string(m.map) + " listed twice");
    s.maps[m.map] = m;
  }
  // Every layout key the routines read must be there; fail here, naming the file.
  static const char* keys[] = {
      "buybox.row1", "buybox.row2", "buybox.left", "buybox.scale", "shop.row1",  "shop.row2",
      "shop.row3",   "shop.row4",   "shop.right",  "shop.scale",   "shop.bombs", "shop.lasers",
      "shop.bottom", "load.drop",   "load.frame",  "board.first",  "board.step", "board.header",
      "board.rank",  "board.pilot", "board.level", "board.score",  "board.date"};
  for (const char* k : keys) s.layout.row(k);
  for (int i = 1; i <= 10; ++i) s.layout.row("planet." + std::to_string(i)).need(3);
  // Full-screen pictures fill the 480x800 frame; the overlays, smooth gradients
  // the battle stretches over it, keep its 3 : 5 shape at any size.
  static const char* full[] = {"battle", "shop",      "loading", "home",   "gametype",
                               "mapbg",  "upgradebg", "help",    "ending", "board"};
  for (const Picture& p : s.pictures) {
    for (const char* k : full)
      if (p.kind == k && (p.w != 480 || p.h != 800)) p.row.fail(p.name + " must be 480x800");
    // Cross-multiplying keeps the test in whole numbers, with no rounding: 480 * 5 and 800 * 3 are
    // both 2400.
    if (p.kind == "overlay" && p.w * 5 != p.h * 3)
      p.row.fail(p.name + " must have the frame's 3 : 5 shape");
  }
  // A button that swaps pictures keeps its first picture's size.
  for (const art::Row& r : s.layout.rows()) {
    // Such a row is a key starting with "same." and then at least two picture names. Cell 1 sets
    // the size and the cells from 2 on must match it; a name with no picture fails in the lookup.
    if (r.at(0).rfind("same.", 0) != 0) continue;
    r.need(3);
    const Picture& first = s.picture(r.at(1));
    for (size_t i = 2; i < r.size(); ++i) {
      const Picture& p = s.picture(r.at(i));
      if (p.w != first.w || p.h != first.h)
        p.row.fail(p.name + " must be the size of " + first.name + " (" + r.at(0) + ")");
    }
  }
  // Has to follow the loading of pictures and text, which it reads; until it has run, say rejects
  // every id that is not empty.
  s.texts = tableTexts(s);
  return s;
}

}  // namespace ui
