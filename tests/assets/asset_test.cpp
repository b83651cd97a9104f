// Checks the built content against assets/manifest.txt: every file exists, decodes and keeps its
// size rules; the manifest follows the names in the game's code and the shared list of names.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bmfont.h"
#include "engine/file_utils.h"
#include "engine/texture.h"

namespace fs = std::filesystem;

namespace {

// Two trees: the manifest, the code folders and po/LINGUAS are read under kRoot, the built
// pictures, fonts and sounds under kAssets.
const std::string kRoot = PELVARO_ROOT;
const std::string kAssets = PELVARO_ASSET_DIR;

// ---- The manifest ----

struct Rule {
  // For "size" a and b are width and height, for "len" the least and greatest seconds. The bounds
  // use a alone, the word rules neither.
  std::string kind;  // "size", "w<", "w<=", "w>=", "h<", "h<=", "h>=", "seamless", "translucent",
                     // "len", "loop"
  double a = 0, b = 0;
};

// One expected file. A manifest pattern expands into several of these, which share its line, its
// rules and its own mark.
struct Asset {
  std::string name;     // expanded file name
  std::string pattern;  // as written in the manifest
  int line = 0;
  std::vector<Rule> rules;
  bool own = false;  // the game's own file, beyond the names of the shared list
};

// Test names and failures show the file name, not the bytes.
void PrintTo(const Asset& a, std::ostream* os) { *os << a.name; }

// A demand on two pictures set one above the other: their heights together must exceed `above`
// plus the height of the tallest picture in tallestOf.
struct Stack {
  std::string lower, upper;
  double above = 0;
  std::vector<std::string> tallestOf;
  int line = 0;
};

// Faults are gathered in errors instead of stopping the parse, because the manifest is first read
// while gtest is still building its list of tests; ParsesWithoutErrors reports them later.
struct Manifest {
  std::vector<Asset> assets;
  std::vector<Stack> stacks;
  std::set<std::string> patterns;
  std::vector<std::string> errors;
};

// Both ends are included: "1..3" gives 1 and 3. The whole word must fit, and a range that runs
// backwards, such as "3..1", is refused.
bool parseRange(const std::string& s, int& lo, int& hi) {
  std::smatch m;
  static const std::regex re(R"((\d+)\.\.(\d+))");
  if (!std::regex_match(s, m, re)) return false;
  lo = std::stoi(m[1]);
  hi = std::stoi(m[2]);
  return lo <= hi;
}

// Counts plain "%d" only, the one form expand replaces; a "%02d" in the manifest counts as none.
size_t countFormats(const std::string& pattern) {
  size_t n = 0;
  for (size_t at = pattern.find("%d"); at != std::string::npos; at = pattern.find("%d", at + 2))
    ++n;
  return n;
}

// Expands "a%db%d" over the ranges, the first range outermost.
void expand(const std::string& pattern, const std::vector<std::pair<int, int>>& ranges, size_t i,
            std::string done, std::vector<std::string>& out) {
  // Here i is the next range to use and done the text already settled. With no "%d" or no range
  // left, the rest of the pattern is added as it stands.
  size_t at = pattern.find("%d");
  if (at == std::string::npos || i == ranges.size()) {
    out.push_back(done + pattern);
    return;
  }
  // For "Ku%d_x%d" and v = 1 the call below gets the rest "_x%d" and the settled text "Ku1"; the
  // second range then fills in the rest.
  for (int v = ranges[i].first; v <= ranges[i].second; ++v)
    expand(pattern.substr(at + 2), ranges, i + 1, done + pattern.substr(0, at) + std::to_string(v),
           out);
}

// The whole word must fit one form: "640x960" gives size with 640 and 960, "len=0.5..2" gives len
// with 0.5 and 2. The result goes to r, which stays untouched when the word fits none.
bool parseRule(const std::string& s, Rule& r) {
  std::smatch m;
  static const std::regex size(R"((\d+)x(\d+))"), bound(R"(([wh])([<>]=?)(\d+))"),
      len(R"(len=([\d.]+)\.\.([\d.]+))");
  if (std::regex_match(s, m, size)) {
    r = {"size", std::stod(m[1]), std::stod(m[2])};
  } else if (std::regex_match(s, m, bound)) {
    // Side and sign stay together in the kind, so "w<=480" becomes "w<=" with a = 480, the
    // spelling the picture checks compare with.
    r = {m[1].str() + m[2].str(), std::stod(m[3])};
  } else if (std::regex_match(s, m, len)) {
    r = {"len", std::stod(m[1]), std::stod(m[2])};
  } else if (s == "seamless" || s == "translucent" || s == "loop") {
    r = {s};
  } else {
    return false;
  }
  return true;
}

// Works line by line: cut the comment, split on blanks, then read either a stack line or a file
// line, which is a name, its ranges and its rules. A bad line adds an error and the reading goes
// on, so one run shows all of them.
Manifest parseManifest(const std::string& path) {
  Manifest man;
  std::ifstream in(path);
  if (!in) {
    man.errors.push_back(path + ": cannot open");
    return man;
  }
  // Holds the expanded names of the whole manifest, so a file reached through two different
  // patterns is noticed as well as one written twice.
  std::set<std::string> seen;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream ws(text);
    std::vector<std::string> w;
    for (std::string s; ws >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string where = "manifest line " + std::to_string(line) + ": ";
    if (w[0] == "stack") {
      // stack LOWER UPPER > Y + tallest NAME RANGE...
      Stack st;
      st.line = line;
      // Words 0 to 6 are fixed in place and word 7 is the name pattern, so eight is the least.
      // Ranges, if the pattern needs them, start at word 8.
      if (w.size() < 8 || w[3] != ">" || w[5] != "+" || w[6] != "tallest") {
        man.errors.push_back(where + "expected 'stack LOWER UPPER > Y + tallest NAME RANGE'");
        continue;
      }
      st.lower = w[1];
      st.upper = w[2];
      st.above = std::atof(w[4].c_str());
      std::vector<std::pair<int, int>> ranges;
      for (size_t k = 8; k < w.size(); ++k) {
        int lo, hi;
        if (!parseRange(w[k], lo, hi)) man.errors.push_back(where + "bad range " + w[k]);
        ranges.push_back({lo, hi});
      }
      expand(w[7], ranges, 0, "", st.tallestOf);
      man.stacks.push_back(st);
      continue;
    }
    std::vector<std::pair<int, int>> ranges;
    std::vector<Rule> rules;
    bool own = false;
    // Ranges are taken only until the first rule; after that a word like "1..3" is tried as a rule
    // and refused. "own" may stand anywhere after the name.
    for (size_t k = 1; k < w.size(); ++k) {
      int lo, hi;
      Rule r;
      if (w[k] == "own")
        own = true;
      else if (rules.empty() && parseRange(w[k], lo, hi))
        ranges.push_back({lo, hi});
      else if (parseRule(w[k], r))
        rules.push_back(r);
      else
        man.errors.push_back(where + "unknown rule or range '" + w[k] + "'");
    }
    // Checked before expanding: with too few ranges a raw "%d" would stay in the file names, and
    // with too many the extra ones would be dropped unnoticed.
    if (countFormats(w[0]) != ranges.size()) {
      man.errors.push_back(where + w[0] + " needs one range per %d");
      continue;
    }
    // Kept as written beside the expanded names, so unlistedNames can accept the same literal in
    // the code without expanding it.
    man.patterns.insert(w[0]);
    std::vector<std::string> names;
    expand(w[0], ranges, 0, "", names);
    for (const auto& n : names) {
      if (!seen.insert(n).second) man.errors.push_back(where + n + " listed twice");
      man.assets.push_back({n, w[0], line, rules, own});
    }
  }
  return man;
}

// Parsed on the first call and shared from then on. That first call comes from the parameter lists
// below, before any test body or environment has run, so parsing must not depend on either.
const Manifest& manifest() {
  static const Manifest man = parseManifest(kRoot + "/assets/manifest.txt");
  return man;
}

// Taken after the last dot, without it: "a.b.png" gives "png". A name with no dot gives an empty
// string, which AssetFile reports as an unknown kind.
std::string extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// ---- Decoders ----

struct SurfaceDeleter {
  // Frees a surface through SDL whenever its owner goes out of scope, also when a failed ASSERT
  // returns from the middle of a test.
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a picture as 8-bit RGBA (byte order R, G, B, A); null if it does not decode.
Surface loadRgba(const std::string& path) {
  Surface raw(IMG_Load(path.c_str()));
  if (!raw) return nullptr;
  // SDL names this format from the top byte of a 32-bit word down, so on a little-endian machine
  // memory holds R, G, B, A and x * 4 + 3 is the alpha. The conversion makes a new surface; raw is
  // freed on return.
  return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ABGR8888, 0));
}

// The pitch is the length of a row in bytes and may include padding, so rows must be stepped by it
// and not by w * 4.
const uint8_t* row(const SDL_Surface* s, int y) {
  return static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
}

// Mean absolute colour difference (0..255) between two rows.
double rowDifference(const SDL_Surface* s, int y0, int y1) {
  // Alpha is left out, hence three values a pixel in the division. Two plain grey rows of 10 and
  // 14 differ by 4.
  double sum = 0;
  for (int x = 0; x < s->w; ++x)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(row(s, y0)[x * 4 + c]) - row(s, y1)[x * 4 + c]);
  return sum / (s->w * 3.0);
}

// How well the last row of a tile runs on into its first, against how rows run on inside it.
struct Seam {
  // Both are means from rowDifference. With inside at 2 the seam may reach 10; a flat picture,
  // with inside 0, is still allowed 4.
  double seam = 0, inside = 0;
  // About as smooth as inside the picture, plus a little for JPEG noise.
  bool ok() const { return seam <= 3 * inside + 4; }
};
// The inner mean runs over the h - 1 pairs of neighbours. For a picture one row high, max avoids a
// division by zero, and the seam is that row against itself, 0.
Seam measureSeam(const SDL_Surface* s) {
  Seam m;
  for (int y = 1; y < s->h; ++y) m.inside += rowDifference(s, y - 1, y);
  m.inside /= std::max(1, s->h - 1);
  m.seam = rowDifference(s, s->h - 1, 0);
  return m;
}

// Tries the limit on drawn greys with known answers. The gradient climbs about 1.3 a row, which
// allows a seam of about 7.8, but it drops by 254 from the last row to the first. The band changes
// only once inside, so its mean stays below 1 while its seam is near 179.
TEST(Seam, TellsATileFromAPictureThatDoesNotWrap) {
  struct Case {
    const char* what;
    double (*shade)(int y, int h);  // grey level 0..1 of row y
    bool seamless;
  };
  const Case cases[] = {
      {"flat", [](int, int) { return 0.5; }, true},
      {"one period of a wave", [](int y, int h) { return 0.5 + 0.4 * std::sin(6.2831853 * y / h); },
       true},
      {"top-to-bottom gradient", [](int y, int h) { return double(y) / h; }, false},
      {"band cut at the edge", [](int y, int h) { return y < h - 40 ? 0.2 : 0.9; }, false},
  };
  for (const Case& c : cases) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, 48, 200, 32, SDL_PIXELFORMAT_ABGR8888));
    ASSERT_TRUE(s);
    for (int y = 0; y < s->h; ++y) {
      auto* p = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch;
      const uint8_t v = uint8_t(std::lround(c.shade(y, s->h) * 255));
      for (int x = 0; x < s->w; ++x) p[x * 4] = p[x * 4 + 1] = p[x * 4 + 2] = v, p[x * 4 + 3] = 255;
    }
    EXPECT_EQ(measureSeam(s.get()).ok(), c.seamless) << c.what;
  }
}

// Holds what a font file states and what it really lists: pages against pageFiles, declaredChars
// against chars. The -1 makes a file without a "chars" line fail even when it lists no chars.
struct BmFont {
  int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0, declaredChars = -1;
  std::map<int, std::string> pageFiles;
  struct Char {
    int x, y, w, h, page;
  };
  std::map<int, Char> chars;
  std::string error;
};

// Minimal reader of the BMFont text format: enough to check the file, not to draw it.
BmFont readFont(const std::string& path) {
  BmFont f;
  std::ifstream in(path);
  if (!in) {
    f.error = "cannot open";
    return f;
  }
  std::string text;
  // A value is either quoted, and may then hold blanks, or runs to the next blank. From file="a
  // b.png" come the key file and, once the quotes are cut below, the value a b.png.
  static const std::regex pair(R"re((\w+)=("[^"]*"|\S+))re");
  while (std::getline(in, text)) {
    std::istringstream ws(text);
    std::string tag;
    ws >> tag;
    std::map<std::string, std::string> kv;
    for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it) {
      std::string v = (*it)[2];
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      kv[(*it)[1]] = v;
    }
    // A missing key yields 0 and sets error, which the font check asserts on before it uses any
    // figure. A later fault overwrites an earlier one, so the message names the last.
    auto num = [&](const char* key) {
      auto i = kv.find(key);
      if (i == kv.end()) {
        f.error = tag + " line without " + key;
        return 0;
      }
      return std::atoi(i->second.c_str());
    };
    if (tag == "common") {
      f.lineHeight = num("lineHeight");
      f.base = num("base");
      f.scaleW = num("scaleW");
      f.scaleH = num("scaleH");
      f.pages = num("pages");
    } else if (tag == "page") {
      // A page line without a file gets an empty name here, which the font check refuses before it
      // tries to load the page.
      f.pageFiles[num("id")] = kv["file"];
    } else if (tag == "chars") {
      f.declaredChars = num("count");
    } else if (tag == "char") {
      // Keyed by character code: one listed twice is kept once, and the total then falls short of
      // a declared count that includes both.
      f.chars[num("id")] = {num("x"), num("y"), num("width"), num("height"), num("page")};
    }
  }
  return f;
}

// SDL_mixer converts a loaded chunk to the format of the open device, so the length is worked out
// from that and not from the file's own rate. At 44100 Hz, two channels and 16 bits a second takes
// 176400 bytes. The device must be open, or the figures stay 0.
double decodedSeconds(const Mix_Chunk* c) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  return double(c->alen) / (freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
}

// Starts the media libraries once for the whole run and shuts them after the last test. Sound is
// opened only when a test asks through audio().
class MediaEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The final 0 leaves a driver already named in the environment alone. Otherwise the dummy one
    // lets sounds decode on a machine with no sound card; it must be chosen before SDL starts its
    // audio.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  }
  void TearDown() override {
    if (audio_ > 0) Mix_CloseAudio();
    Mix_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  // Opened on first use: most cases only look at pictures.
  static bool audio() {
    if (audio_ < 0) {
      SDL_InitSubSystem(SDL_INIT_AUDIO);
      Mix_Init(MIX_INIT_MP3);
      // The sound checks read samples as int16_t pairs, left then right, so the format and the two
      // channels asked for here must change together with them.
      audio_ = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0 ? 1 : 0;
    }
    return audio_ > 0;
  }

 private:
  // -1 is not tried yet, 0 failed, 1 open. A failure is remembered, so later sounds are skipped
  // without another attempt.
  static inline int audio_ = -1;
};
// Registered from a global's initialiser, so it is in place before main starts the tests. gtest
// takes ownership and deletes it.
const auto* const kMedia = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

// ---- The manifest itself ----

TEST(Manifest, ParsesWithoutErrors) {
  const Manifest& man = manifest();
  for (const auto& e : man.errors) ADD_FAILURE() << e;
  // A manifest that parses but has lost most of its lines would leave AssetFile little to check
  // and still pass; this floor catches that.
  EXPECT_GT(man.assets.size(), 150u);
}

TEST(Manifest, ExpandsPatternsInOrder) {
  std::vector<std::string> out;
  expand("Ku%d_bullet%d.png", {{1, 2}, {2, 3}}, 0, "", out);
  EXPECT_EQ(out, (std::vector<std::string>{"Ku1_bullet2.png", "Ku1_bullet3.png", "Ku2_bullet2.png",
                                           "Ku2_bullet3.png"}));
}

// Compares both ways. Files marked own are left out of the second loop, since the shared list need
// not know them; if it does name one, the first loop fails and the message says where the mark is.
TEST(Manifest, MatchesTheSharedListOfNames) {
  const std::string path = PELVARO_SHARED_NAMES;
  std::ifstream in(path);
  if (!in) GTEST_SKIP() << "no shared list of names at " << path;
  std::set<std::string> shared, listed, own;
  for (std::string s; in >> s;) shared.insert(s);
  for (const auto& a : manifest().assets) (a.own ? own : listed).insert(a.name);
  for (const auto& s : shared)
    EXPECT_TRUE(listed.count(s)) << s << " is in the shared list but not in the manifest"
                                 << (own.count(s) ? " (it is marked own there)" : "");
  for (const auto& s : listed)
    EXPECT_TRUE(shared.count(s)) << s << " is in the manifest but not in the shared list";
}

// File names quoted in `code` (also printf patterns) that the manifest does not list.
std::vector<std::string> unlistedNames(const std::string& code, const Manifest& man,
                                       int* literals = nullptr) {
  // Finds a quoted run without blanks or backslashes that ends in one of the four extensions. A
  // name put together from several literals is seen only as far as one pair of quotes holds it.
  static const std::regex literal(R"re("([^"\\\s]*)\.(png|jpg|mp3|fnt)")re");
  static const std::regex format(R"(%[0-9]*[dius])");
  std::vector<std::string> missing;
  for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
    const std::string base = (*it)[1], name = base + "." + (*it)[2].str();
    if (base.empty()) continue;  // a bare extension glued on elsewhere
    if (literals) ++*literals;
    // A pattern spelled exactly as in the manifest passes on its text alone; the numbers the code
    // will put into it are not looked at.
    if (man.patterns.count(name)) continue;
    bool listed = false;
    for (const auto& a : man.assets) listed = listed || a.name == name;
    // Another spelling of a pattern ("%i", "%02d"): it must match something listed.
    if (!listed && std::regex_search(name, format)) {
      // Builds a regex from the name. The byte \x01, which does not occur in file names, marks
      // where a format stood and becomes "[0-9]+"; other signs are escaped, so a dot matches only
      // a dot. "boss%i_0.png" then matches boss3_0.png. A "%s" is taken for digits too.
      std::string re;
      for (char c : std::regex_replace(name, format, "\x01"))
        re += c == '\x01'
                  ? std::string("[0-9]+")
                  : (std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                                 : "\\" + std::string(1, c));
      const std::regex rx(re);
      for (const auto& a : man.assets) listed = listed || std::regex_match(a.name, rx);
    }
    if (!listed) missing.push_back(name);
  }
  return missing;
}

// The sample takes each way through unlistedNames: a listed pattern, another spelling of one, a
// plain name, a bare extension and three misses. "boss%d_1.png" is a miss because the only boss
// file listed ends in _0. Misses come back in the order of the code.
TEST(Manifest, FindsUnlistedNamesInCode) {
  Manifest man;
  man.patterns = {"ex%d.png"};
  man.assets = {{"ex1.png", "ex%d.png", 1, {}}, {"boss3_0.png", "boss%d_0.png", 2, {}}};
  const std::string code = R"(sprite("ex%d.png", i); load("boss%i_0.png"); load("ex1.png");
      name + ".png"; load("gone.jpg"); format("boss%d_1.png"); play("bg9.mp3");)";
  EXPECT_EQ(unlistedNames(code, man),
            (std::vector<std::string>{"gone.jpg", "boss%d_1.png", "bg9.mp3"}));
}

// Every quoted file name in the game's code must be in the manifest.
TEST(Manifest, NamesEveryFileTheCodeLoads) {
  const Manifest& man = manifest();
  int files = 0, literals = 0;
  // A folder that does not exist is passed over without a failure; the totals printed at the end
  // show how much was really scanned.
  for (const char* dir : {"shell", "battle", "enemies", "economy", "menus"}) {
    const fs::path root = fs::path(kRoot) / dir;
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      for (const auto& name : unlistedNames(ss.str(), man, &literals))
        ADD_FAILURE() << entry.path().string() << " loads \"" << name
                      << "\", which is not in assets/manifest.txt";
    }
  }
  std::printf("[ scanned  ] %d source files, %d file-name literals\n", files, literals);
}

// ---- Each file ----

class AssetFile : public ::testing::TestWithParam<Asset> {};

// Runs once for each expanded name and again for each file under locale/. The extension picks the
// branch. For pictures and sounds a rule of the wrong kind is a failure, so a "loop" on a png does
// not pass unnoticed.
TEST_P(AssetFile, ExistsDecodesAndKeepsItsRules) {
  const Asset& a = GetParam();
  const std::string path = kAssets + "/" + a.name;
  ASSERT_TRUE(fs::is_regular_file(path))
      << a.name << " was not built (manifest line " << a.line << ")";
  const std::string ext = extension(a.name);
  if (ext == "png" || ext == "jpg") {
    Surface s = loadRgba(path);
    ASSERT_TRUE(s) << a.name << " does not decode: " << IMG_GetError();
    const int w = s->w, h = s->h;
    // The game decodes with libpng and libjpeg itself: the same pixels as here.
    std::string why;
    eng::SurfacePtr ours = eng::loadRgbaSurface(path, &why);
    ASSERT_TRUE(ours) << a.name << ": the game does not decode it: " << why;
    // The sizes must agree before the rows are compared, as the comparison reads w * 4 bytes from
    // h rows of both surfaces.
    ASSERT_EQ(ours->w, w);
    ASSERT_EQ(ours->h, h);
    // Compared row by row because the two surfaces may pad their rows differently, and padding
    // bytes carry no picture.
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(std::memcmp(row(ours.get(), y), row(s.get(), y), size_t(w) * 4), 0)
          << a.name << ": the game decodes row " << y << " otherwise";
    for (const Rule& r : a.rules) {
      if (r.kind == "size") {
        EXPECT_EQ(w, int(r.a)) << a.name << " width";
        EXPECT_EQ(h, int(r.b)) << a.name << " height";
      } else if (r.kind == "w<") {
        EXPECT_LT(w, r.a) << a.name;
      } else if (r.kind == "w<=") {
        EXPECT_LE(w, r.a) << a.name;
      } else if (r.kind == "h<") {
        EXPECT_LT(h, r.a) << a.name;
      } else if (r.kind == "h<=") {
        EXPECT_LE(h, r.a) << a.name;
      } else if (r.kind == "w>=") {
        EXPECT_GE(w, r.a) << a.name;
      } else if (r.kind == "h>=") {
        EXPECT_GE(h, r.a) << a.name;
      } else if (r.kind == "seamless") {
        const Seam seam = measureSeam(s.get());
        EXPECT_TRUE(seam.ok()) << a.name << ": the bottom row does not continue into the top row "
                               << "(mean difference " << seam.seam << ", between neighbouring rows "
                               << seam.inside << ")";
      } else if (r.kind == "translucent") {
        double alpha = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) alpha += row(s.get(), y)[x * 4 + 3];
        // Gives the mean alpha as a share of full, 0 clear and 1 solid; half alpha all over gives
        // about 0.5. Starting from a double keeps the product out of int range trouble.
        alpha /= double(w) * h * 255;
        EXPECT_GT(alpha, 0.15) << a.name << " is nearly clear";
        EXPECT_LT(alpha, 0.9) << a.name << " is nearly solid";
      } else {
        ADD_FAILURE() << a.name << ": rule " << r.kind << " does not apply to pictures";
      }
    }
  } else if (ext == "fnt") {
    // The font is read twice: by readFont, to hold the file's claims against its pages, and then
    // by the engine, to see that the game gets the same.
    const BmFont f = readFont(path);
    ASSERT_TRUE(f.error.empty()) << a.name << ": " << f.error;
    EXPECT_GT(f.lineHeight, 0);
    EXPECT_GT(f.base, 0);
    EXPECT_LE(f.base, f.lineHeight);
    EXPECT_EQ(f.pages, int(f.pageFiles.size()));
    EXPECT_EQ(f.declaredChars, int(f.chars.size())) << a.name << ": chars count";
    // Every label draws a number ("%d"); the words are in the pictures.
    for (char c : std::string("0123456789-"))
      EXPECT_TRUE(f.chars.count(c)) << a.name << " lacks '" << c << "'";
    // Keyed by the id in the file, not by order, because each char names its page by that id.
    std::map<int, Surface> pages;
    for (const auto& [id, file] : f.pageFiles) {
      ASSERT_FALSE(file.empty());
      Surface page = loadRgba(kAssets + "/" + file);
      ASSERT_TRUE(page) << a.name << ": page " << file << " missing or broken";
      EXPECT_EQ(page->w, f.scaleW) << file;
      EXPECT_EQ(page->h, f.scaleH) << file;
      pages[id] = std::move(page);
    }
    for (const auto& [id, c] : f.chars) {
      ASSERT_TRUE(pages.count(c.page)) << a.name << ": char " << id << " on a missing page";
      const SDL_Surface* page = pages[c.page].get();
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.w <= page->w && c.y + c.h <= page->h)
          << a.name << ": char " << id << " lies outside its page";
      // Code 32 is the space, which has nothing to draw, so the check starts after it. A pixel
      // counts as ink when its alpha is above 128.
      if (id > 32 && id <= 126) {
        // Printable glyphs have ink.
        int ink = 0;
        // The box check above records a failure and goes on, so the loops also stop at the right
        // and bottom edges of the page.
        for (int y = c.y; y < c.y + c.h && y < page->h; ++y)
          for (int x = c.x; x < c.x + c.w && x < page->w; ++x) ink += row(page, y)[x * 4 + 3] > 128;
        EXPECT_GT(ink, 0) << a.name << ": char " << id << " is blank";
      }
    }
    // And the engine's own reader takes it whole.
    eng::FileUtils::getInstance()->setSearchRoot(kAssets);
    auto font = eng::BMFont::load(a.name);
    ASSERT_NE(font, nullptr) << a.name << ": the engine does not read it";
    EXPECT_EQ(font->droppedGlyphs(), 0) << a.name;
    EXPECT_EQ(font->glyphCount(), f.chars.size()) << a.name;
    // Stricter than the checks above, which a font with two consistent pages would pass: here
    // exactly one is accepted.
    ASSERT_EQ(font->pageCount(), 1u) << a.name;
    ASSERT_NE(font->page(0), nullptr) << a.name;
    EXPECT_EQ(font->page(0)->width(), f.scaleW) << a.name;
    EXPECT_EQ(font->lineHeight(), f.lineHeight) << a.name;
  } else if (ext == "mp3") {
    if (!MediaEnvironment::audio()) GTEST_SKIP() << "no audio device, even the dummy one";
    // Loaded both ways SDL_mixer offers: as a chunk, decoded whole so its samples can be measured
    // below, and as music, which is opened for streaming.
    std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk(Mix_LoadWAV(path.c_str()),
                                                           Mix_FreeChunk);
    ASSERT_TRUE(chunk) << a.name << " does not decode: " << Mix_GetError();
    std::unique_ptr<Mix_Music, void (*)(Mix_Music*)> music(Mix_LoadMUS(path.c_str()),
                                                           Mix_FreeMusic);
    EXPECT_TRUE(music) << a.name << " does not open as music: " << Mix_GetError();
    const double seconds = decodedSeconds(chunk.get());
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t samples = chunk->alen / 2;
    int16_t peak = 0;
    for (size_t i = 0; i < samples; ++i) peak = std::max<int16_t>(peak, std::abs(pcm[i]));
    // The peak is over both channels; 3000 of 32767 is about 9 percent of full scale.
    EXPECT_GT(peak, 3000) << a.name << " is (nearly) silent";
    for (const Rule& r : a.rules) {
      if (r.kind == "len") {
        EXPECT_GE(seconds, r.a) << a.name << " length";
        EXPECT_LE(seconds, r.b) << a.name << " length";
      } else if (r.kind == "loop") {
        // Played round, the last frame meets the first: no jump, no DC step there.
        ASSERT_GE(samples, 4u);
        // The last frame is the final two samples, left then right, so ch picks the same channel
        // at both ends. The 0.05 allowed is about 1638 steps of the 16-bit scale.
        for (int ch = 0; ch < 2; ++ch) {
          const double last = pcm[samples - 2 + ch] / 32768.0, first = pcm[ch] / 32768.0;
          EXPECT_LT(std::fabs(last - first), 0.05) << a.name << " jumps at the loop point";
        }
        // Averaged over both channels together. A wave centred on zero comes out near 0; the limit
        // of 0.01 is about 328 steps.
        double mean = 0;
        for (size_t i = 0; i < samples; ++i) mean += pcm[i];
        EXPECT_LT(std::fabs(mean / samples / 32768.0), 0.01) << a.name << " has a DC offset";
      } else {
        ADD_FAILURE() << a.name << ": rule " << r.kind << " does not apply to sounds";
      }
    }
  } else {
    ADD_FAILURE() << a.name << ": unknown kind of file";
  }
}

// gtest allows only letters, digits and underscores here, so Ku1_bullet2.png becomes
// Ku1_bullet2_png. Names must also stay unique: a-1.png and a_1.png would clash.
std::string paramName(const ::testing::TestParamInfo<Asset>& info) {
  std::string s = info.param.name;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// Each file becomes a test case of its own with the file's name at the end, so one can be run
// alone with --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Content, AssetFile, ::testing::ValuesIn(manifest().assets), paramName);

// ---- Each language's own files ----

// The languages shipped besides English, as assets/po/LINGUAS lists them.
std::vector<std::string> shippedLanguages() {
  std::ifstream in(kRoot + "/assets/po/LINGUAS");
  std::vector<std::string> codes;
  std::string line, code;
  while (std::getline(in, line)) {
    // Without a '#' find gives npos and substr takes the whole line. Several codes may share a
    // line. A LINGUAS that cannot be opened yields an empty list, which the Locale test refuses.
    std::istringstream words(line.substr(0, line.find('#')));
    while (words >> code) codes.push_back(code);
  }
  return codes;
}

// Every file of locale/LANG/, under the name and with the rules of the English file it
// stands in for; files the manifest does not know are listed apart.
std::vector<Asset> localeAssets(std::vector<std::string>* unknown = nullptr) {
  std::vector<Asset> out;
  const fs::path root = fs::path(kAssets) / "locale";
  // A missing locale folder is no failure here, only an empty list; the Locale test reports the
  // language folders that are not there.
  if (!fs::is_directory(root)) return out;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration has no defined order; sorting keeps the test cases in the same order on
  // each machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string rel = fs::relative(f, kAssets).string();
    const auto it = std::find_if(manifest().assets.begin(), manifest().assets.end(),
                                 [&](const Asset& a) { return a.name == f.filename().string(); });
    // Two steps up from the file must be locale/ itself: locale/LANG/a.png is accepted, while
    // locale/a.png and locale/LANG/more/a.png count as unknown even if a.png is in the manifest.
    if (it == manifest().assets.end() || f.parent_path().parent_path() != root) {
      if (unknown) unknown->push_back(rel);
      continue;
    }
    Asset a = *it;
    // Only the name changes. Rules and line number stay those of the English entry, so a
    // translated picture must keep the same sizes and a failure points to that manifest line.
    a.name = rel;
    out.push_back(a);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Locale, AssetFile, ::testing::ValuesIn(localeAssets()), paramName);

TEST(Locale, EachLanguageHasItsFolderOfKnownFilesWithWordsOfItsOwn) {
  const std::vector<std::string> languages = shippedLanguages();
  // Also stops a missing or empty LINGUAS, with which the loop below would check nothing and pass.
  ASSERT_GE(languages.size(), 8u);
  for (const std::string& lang : languages) {
    const fs::path dir = fs::path(kAssets) / "locale" / lang;
    ASSERT_TRUE(fs::is_directory(dir)) << lang << ": no folder " << dir;
    EXPECT_FALSE(fs::is_empty(dir)) << lang << ": not one picture in its words";
  }
  std::vector<std::string> unknown;
  const std::vector<Asset> files = localeAssets(&unknown);
  // The message is put together only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(unknown.empty()) << "not in assets/manifest.txt, or not in a language's folder: "
                               << unknown.front();
  // A picture the same as the English one has no words of the language: the game takes the
  // English one by itself.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  for (const Asset& a : files) {
    // Dropping locale/LANG/ leaves the name under which the English picture lies directly in
    // kAssets.
    const std::string english = fs::path(a.name).filename().string();
    EXPECT_NE(bytes(kAssets + "/" + a.name), bytes(kAssets + "/" + english))
        << a.name << " is the English picture again";
  }
}

// The map strips must reach above the highest planet so that the whole map scrolls into view.
TEST(Manifest, MapStripsReachAboveTheHighestPlanet) {
  const Manifest& man = manifest();
  // With no stack line in the manifest the loop would have nothing to compare and the test would
  // pass.
  ASSERT_FALSE(man.stacks.empty());
  for (const Stack& st : man.stacks) {
    Surface lower = loadRgba(kAssets + "/" + st.lower), upper = loadRgba(kAssets + "/" + st.upper);
    ASSERT_TRUE(lower) << st.lower << " missing";
    ASSERT_TRUE(upper) << st.upper << " missing";
    int tallest = 0;
    for (const auto& n : st.tallestOf) {
      Surface s = loadRgba(kAssets + "/" + n);
      ASSERT_TRUE(s) << n << " missing";
      tallest = std::max(tallest, s->h);
    }
    // The strips must be strictly taller: 1000 + 800 against 1500 + 200 passes as 1800 > 1700,
    // while an equal sum fails.
    EXPECT_GT(lower->h + upper->h, st.above + tallest)
        << st.lower << " + " << st.upper << " are " << lower->h + upper->h
        << " tall; need more than " << st.above << " + " << tallest;
  }
}

// ---- The generators' handling of bad sources ----

struct ToolRun {
  // The raw value from std::system, used only to tell 0 from the rest. On POSIX it is a wait
  // status, so a tool that exits with 1 shows 256 here.
  int status;
  std::string output;
};

// Runs the command through the shell, waits for it and returns what it printed. The process id in
// the log's name keeps test programs running side by side apart; within one program the runs
// follow each other and can share it.
ToolRun runTool(const std::string& command) {
  const fs::path log =
      fs::temp_directory_path() / ("pelvaro_asset_test_" + std::to_string(::getpid()) + ".log");
  // The order of the redirections matters: 2>&1 after the log sends error messages there too,
  // where the tests look for them.
  int rc = std::system((command + " >" + log.string() + " 2>&1").c_str());
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  fs::remove(log);
  return {rc, ss.str()};
}

// Gives each test a scratch folder for its sources and outputs. gtest calls TearDown after a
// failed assertion as well, so the folder goes either way.
class GeneratorInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelvaro_gen_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a tool is given the path.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

// Each case asks three things of a tool: a non-zero status, a message that names the culprit, and
// no x.mp3 left behind.
TEST_F(GeneratorInput, BrokenSourcesStopTheBuildNamingTheFile) {
  struct Case {
    const char* tool;
    const char* file;
    const char* text;  // nullptr: the file is missing
    const char* says;
  };
  const Case cases[] = {
      {PELVARO_SOUNDGEN, "gone.txt", nullptr, "gone.txt"},
      {PELVARO_SOUNDGEN, "bad.txt", "effect\nvoice wave=sine dur=0.1 bogus=1\n", "bad.txt:2"},
      {PELVARO_SOUNDGEN, "bar.txt",
       "music\ntempo 120\ninstrument a wave=sine\npattern p C4 . . -\nplay a p\n", "bar.txt:4"},
      {PELVARO_SOUNDGEN, "len.txt",
       "music\ntempo 120\ninstrument a\ninstrument b\npattern p C4 .*15\nplay a p p\nplay b p\n",
       "len.txt:7"},
      {PELVARO_SOUNDGEN, "note.txt", "music\ntempo 120\ninstrument a\npattern p H4 .*15\n",
       "note.txt:4"},
      {PELVARO_FONTGEN, "nofont.txt", nullptr, "nofont.txt"},
      {PELVARO_FONTGEN, "face.txt",
       "face missing-face.ttf\nsize 40\nfill 0 #ffffff\noutline #000000 2\n", "missing-face.ttf"},
      {PELVARO_FONTGEN, "colour.txt", "face DejaVuSans-Bold.ttf\nsize 40\nfill 0 #ffzzff\n",
       "colour.txt:3"},
  };
  for (const Case& c : cases) {
    // A case without text writes nothing and passes the path where the source would have been.
    const std::string src = c.text ? write(c.file, c.text) : (dir / c.file).string();
    const std::string out = (dir / "out").string();
    fs::create_directories(out);
    // The sound tool is given a file to write, the font tool a folder. Wrapping c.tool in a string
    // makes == compare the text and not two pointers.
    const std::string command = std::string(c.tool) + " " + src + " " +
                                (std::string(c.tool) == PELVARO_SOUNDGEN ? out + "/x.mp3" : out);
    const ToolRun r = runTool(command);
    EXPECT_NE(r.status, 0) << c.file << ": the tool did not fail";
    EXPECT_NE(r.output.find(c.says), std::string::npos)
        << c.file << ": message does not name '" << c.says << "': " << r.output;
    // All cases share the out folder, so an x.mp3 left by one would make the later ones fail here
    // too.
    EXPECT_FALSE(fs::exists(out + "/x.mp3")) << c.file << ": a broken source left an output";
  }
}

// Builds one source twice and compares the results. The noise voice is in it because noise is
// repeatable only if it follows from its seed.
TEST_F(GeneratorInput, SameSourceGivesTheSameBytes) {
  const std::string src = write("ping.txt",
                                "effect\nvoice wave=noise dur=0.05 seed=4 lp=3000\n"
                                "voice wave=square freq=B5 dur=0.1\n");
  for (const char* out : {"a.mp3", "b.mp3"})
    ASSERT_EQ(
        runTool(std::string(PELVARO_SOUNDGEN) + " " + src + " " + (dir / out).string()).status, 0);
  auto bytes = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Two missing or empty files would compare equal, so the first must be shown to hold something.
  EXPECT_FALSE(bytes("a.mp3").empty());
  EXPECT_EQ(bytes("a.mp3"), bytes("b.mp3"));
}

}  // namespace
