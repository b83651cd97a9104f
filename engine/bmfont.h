// Bitmap fonts in the BMFont text format (.fnt with PNG pages).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture;

struct BMGlyph {
  int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels, origin top left
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

class BMFont {
 public:
  // Loads through a cache by file name (resolved by FileUtils). Null if the
  // file is missing or malformed; the first failure prints one warning.
  static std::shared_ptr<const BMFont> load(const std::string& fntFile);
  static void clearCache();

  // Parses .fnt text; pages are loaded from `folder` (a relative folder with
  // its trailing '/', or ""). Null and a reason on failure. A glyph whose
  // numbers are bad or whose rectangle lies outside its page is dropped; the
  // rest of the font stays usable.
  static std::shared_ptr<BMFont> parse(const std::string& text, const std::string& folder,
                                       std::string* error);

  int lineHeight() const { return lineHeight_; }
  int base() const { return base_; }
  const BMGlyph* glyph(uint32_t id) const {
    auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
  }
  int kerning(uint32_t first, uint32_t second) const;
  size_t glyphCount() const { return glyphs_.size(); }
  int droppedGlyphs() const { return dropped_; }
  size_t pageCount() const { return pages_.size(); }
  Texture* page(int i) const {
    return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[i].get() : nullptr;
  }

 private:
  int lineHeight_ = 0;
  int base_ = 0;
  std::vector<std::shared_ptr<Texture>> pages_;
  std::unordered_map<uint32_t, BMGlyph> glyphs_;
  std::unordered_map<uint64_t, int> kernings_;
  int dropped_ = 0;
};

// Code points of UTF-8 text; a byte that does not start a valid sequence
// counts as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);
// The same text with every invalid sequence replaced by U+FFFD, safe for JSON.
std::string sanitizeUtf8(const std::string& s);

}  // namespace eng
