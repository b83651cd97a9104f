/*
 * Turns .fnt text into a BMFont and keeps both loaded fonts and failures in a shared cache. load()
 * resolves the name, reads the file under a size limit and passes the text to parse(), which
 * collects the lines, loads the page textures and only then checks glyphs against the real page
 * sizes. A fault in the common or page lines rejects the whole font, while a malformed glyph or
 * kerning line costs just that entry. The UTF-8 helpers at the end do not depend on the font code.
 */
#include "engine/bmfont.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "engine/file_utils.h"
#include "engine/parse.h"
#include "engine/texture.h"

namespace eng {

namespace {

// Limits far above any real font; a file beyond them is not a font of ours.
constexpr int kMaxPages = 16;
// Also keeps the int sums in parse() small: x + width is at most 16384.
constexpr int kMaxCoord = 8192;
constexpr size_t kMaxGlyphs = 65536;
constexpr size_t kMaxKernings = 262144;
constexpr size_t kMaxFileBytes = 4u * 1024u * 1024u;

struct Line {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> pairs;
  // The first of repeated keys wins. The pointer is good only while this Line lives unchanged.
  const std::string* get(const char* key) const {
    for (const auto& kv : pairs) {
      if (kv.first == key) return &kv.second;
    }
    return nullptr;
  }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// tag key=value key="quoted value" ...
Line tokenize(const std::string& s) {
  Line line;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && isSpace(s[i])) ++i;
  while (i < n && !isSpace(s[i])) line.tag += s[i++];
  while (i < n) {
    while (i < n && isSpace(s[i])) ++i;
    if (i >= n) break;
    std::string key;
    while (i < n && !isSpace(s[i]) && s[i] != '=') key += s[i++];
    if (i >= n || s[i] != '=') continue;  // a bare word; ignore it
    ++i;
    std::string value;
    // Only a quoted value may hold spaces: file="my font.png" gives my font.png, while without
    // quotes the value would end at my and font.png would be skipped as a bare word.
    if (i < n && s[i] == '"') {
      ++i;
      while (i < n && s[i] != '"') value += s[i++];
      if (i < n) ++i;  // closing quote (an unterminated one runs to the end)
    } else {
      while (i < n && !isSpace(s[i])) value += s[i++];
    }
    line.pairs.emplace_back(std::move(key), std::move(value));
  }
  return line;
}

// Strict decimal integer in [lo, hi]; "12abc", "", "1e3" and overflow fail.
bool parseInt(const std::string* text, long lo, long hi, int& out) {
  // On failure out keeps its old value. A null text, meaning the key was absent, fails as well,
  // which is how required keys are enforced.
  long long v = 0;
  if (!text || !eng::parseInt(*text, lo, hi, v)) return false;
  out = static_cast<int>(v);
  return true;
}

// An absent key succeeds and leaves the caller's default in out; a key that is present but bad
// still fails.
bool optionalInt(const Line& l, const char* key, long lo, long hi, int& out) {
  const std::string* v = l.get(key);
  return !v || parseInt(v, lo, hi, out);
}

// Order matters: (65, 86) gives 0x4100000056 and (86, 65) gives 0x5600000041. The cast must come
// before the shift, which would not fit in 32 bits.
uint64_t kernKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

// Holds strong references, so a loaded font stays in memory until clearCache() even when nobody
// uses it.
struct Cache {
  std::unordered_map<std::string, std::shared_ptr<const BMFont>> fonts;  // by full path
  std::unordered_set<std::string> failed;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

int BMFont::kerning(uint32_t first, uint32_t second) const {
  if (kernings_.empty()) return 0;
  auto it = kernings_.find(kernKey(first, second));
  return it == kernings_.end() ? 0 : it->second;
}

std::shared_ptr<BMFont> BMFont::parse(const std::string& text, const std::string& folder,
                                      std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::shared_ptr<BMFont>();
  };
  if (text.compare(0, 3, "BMF") == 0) return fail("binary .fnt files are not supported");

  auto font = std::make_shared<BMFont>();
  bool haveCommon = false;
  int pageCount = 0;
  std::vector<std::string> pageFiles;
  std::vector<std::pair<uint32_t, BMGlyph>> glyphs;
  std::vector<Line> kernLines;
  int malformedGlyphs = 0;

  size_t pos = 0;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first line's tag.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    // Every writer ends its lines; a last one without its end was cut short.
    const bool cut = eol == std::string::npos;
    if (cut) eol = text.size();
    const Line l = tokenize(text.substr(pos, eol - pos));
    pos = eol + 1;

    if (l.tag == "common") {
      if (haveCommon) return fail("more than one common line");
      haveCommon = true;
      if (!parseInt(l.get("lineHeight"), 1, kMaxCoord, font->lineHeight_)) {
        return fail("bad lineHeight");
      }
      if (!optionalInt(l, "base", 0, kMaxCoord, font->base_)) return fail("bad base");
      int pages = 1;
      if (!optionalInt(l, "pages", 1, kMaxPages, pages)) return fail("bad page count");
      pageCount = pages;
      // An empty name marks a page not yet listed. The page branch relies on this to spot repeats,
      // and the loading loop to spot gaps.
      pageFiles.assign(static_cast<size_t>(pages), std::string());
    } else if (l.tag == "page") {
      if (!haveCommon) return fail("page line before the common line");
      int id = -1;
      // The upper bound is what makes id a valid index into pageFiles.
      if (!parseInt(l.get("id"), 0, pageCount - 1, id)) return fail("bad page id");
      const std::string* file = l.get("file");
      if (!file || file->empty()) return fail("page without a file");
      if (!FileUtils::isSafeRelativeName(*file)) return fail("page file outside the font folder");
      if (!pageFiles[id].empty()) return fail("page listed twice");
      pageFiles[id] = *file;
    } else if (l.tag == "char") {
      if (glyphs.size() >= kMaxGlyphs) return fail("too many glyphs");
      int id = 0;
      BMGlyph g;
      const bool ok = parseInt(l.get("id"), 0, 0x10FFFF, id) &&
                      parseInt(l.get("x"), 0, kMaxCoord, g.x) &&
                      parseInt(l.get("y"), 0, kMaxCoord, g.y) &&
                      parseInt(l.get("width"), 0, kMaxCoord, g.width) &&
                      parseInt(l.get("height"), 0, kMaxCoord, g.height) &&
                      optionalInt(l, "xoffset", -kMaxCoord, kMaxCoord, g.xoffset) &&
                      optionalInt(l, "yoffset", -kMaxCoord, kMaxCoord, g.yoffset) &&
                      optionalInt(l, "page", 0, kMaxPages - 1, g.page);
      // The default must be set before the optional read below: a glyph without xadvance advances
      // by its own width.
      g.xadvance = g.width;
      // A cut line is dropped even if it parses, since xadvance=12 cut short to xadvance=1 still
      // looks like a good number.
      if (!ok || cut || !optionalInt(l, "xadvance", -kMaxCoord, kMaxCoord, g.xadvance)) {
        ++malformedGlyphs;
        continue;
      }
      glyphs.emplace_back(static_cast<uint32_t>(id), g);
    } else if (l.tag == "kerning") {
      if (kernLines.size() >= kMaxKernings) return fail("too many kerning pairs");
      kernLines.push_back(l);
    }
    // info, chars, kernings and unknown lines carry nothing we need; their
    // counts are not trusted for anything.
  }
  if (!haveCommon) return fail("no common line");
  for (int i = 0; i < pageCount; ++i) {
    if (pageFiles[i].empty()) return fail("page " + std::to_string(i) + " is not listed");
    auto tex = TextureCache::getInstance()->addImage(folder + pageFiles[i]);
    if (!tex) return fail("cannot load page \"" + folder + pageFiles[i] + "\"");
    font->pages_.push_back(std::move(tex));
  }

  font->dropped_ = malformedGlyphs;
  // Glyphs wait until here because the page count and sizes are known only once every page has
  // loaded.
  for (auto& [id, g] : glyphs) {
    if (g.page >= pageCount) {
      ++font->dropped_;
      continue;
    }
    const Texture* page = font->pages_[g.page].get();
    // On a page 256 wide, x=246 with width=10 just fits, and x=247 is dropped.
    if (g.x + g.width > page->width() || g.y + g.height > page->height()) {
      ++font->dropped_;  // would sample outside the picture
      continue;
    }
    font->glyphs_.emplace(id, g);  // the first of duplicate ids wins
  }
  for (const Line& l : kernLines) {
    int first = 0, second = 0, amount = 0;
    if (parseInt(l.get("first"), 0, 0x10FFFF, first) &&
        parseInt(l.get("second"), 0, 0x10FFFF, second) &&
        parseInt(l.get("amount"), -kMaxCoord, kMaxCoord, amount)) {
      // Unlike glyphs, a repeated pair takes the last amount. Malformed pairs are skipped and not
      // counted as dropped.
      font->kernings_[kernKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
          amount;
    }
  }
  return font;
}

std::shared_ptr<const BMFont> BMFont::load(const std::string& fntFile) {
  FileUtils* fu = FileUtils::getInstance();
  const std::string full = fu->fullPathForFilename(fntFile);
  Cache& c = cache();
  if (!full.empty()) {
    auto it = c.fonts.find(full);
    if (it != c.fonts.end()) return it->second;
  }
  // A name that does not resolve is remembered as given, a resolved one by its full path, so
  // different names for one file share an entry.
  const std::string key = full.empty() ? fntFile : full;
  if (c.failed.count(key)) return nullptr;
  std::string why;
  std::shared_ptr<BMFont> font;
  std::string text;
  if (full.empty()) {
    why = "not found";
  } else if (!fu->getContents(fntFile, text, kMaxFileBytes)) {
    why = "unreadable or too large";
  } else {
    // The folder comes from the requested name and not from the full path, because parse() expects
    // a relative one.
    font = parse(text, FileUtils::folderOf(fntFile), &why);
  }
  if (!font) {
    c.failed.insert(key);
    std::fprintf(stderr, "warning: cannot load font \"%s\": %s\n", fntFile.c_str(), why.c_str());
    return nullptr;
  }
  if (font->droppedGlyphs() > 0) {
    std::fprintf(stderr, "warning: font \"%s\": %d glyphs dropped (bad numbers or outside page)\n",
                 fntFile.c_str(), font->droppedGlyphs());
  }
  c.fonts.emplace(full, font);
  return font;
}

// Fonts already handed out live on with their holders. Forgetting the failures lets those names be
// tried again.
void BMFont::clearCache() {
  cache().fonts.clear();
  cache().failed.clear();
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    // Stays 0 for a byte that cannot lead a sequence, such as a stray continuation byte, and so
    // fails the check below.
    int len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    // The length is checked before the loop reads on, so a sequence cut off by the end of the text
    // is never read past it.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
    }
    // The smallest code point that needs each length. Longer spellings of smaller ones are
    // refused: C0 80 decodes to 0, below 0x80.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Moves one byte only, so a good character right after a broken sequence survives: E2 82 41
      // gives U+FFFD twice, then A.
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<size_t>(len);
    }
  }
  return out;
}

std::string sanitizeUtf8(const std::string& s) {
  bool ascii = true;
  for (unsigned char c : s) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Pure ASCII is already valid, so it skips the decoding and re-encoding.
  if (ascii) return s;
  std::string out;
  out.reserve(s.size());
  // The decoder yields no surrogates and nothing above 0x10FFFF, so the four sizes below cover
  // every value. The replacement U+FFFD takes the three-byte branch and comes out as EF BF BD.
  for (uint32_t cp : decodeUtf8(s)) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace eng
