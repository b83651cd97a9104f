// The BMFont reader on arbitrary text. Pages resolve in the generated content,
// so real page names load real pictures.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/bmfont.h"
#include "engine/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpEngine(PELVARO_FUZZ_ASSETS);
  static unsigned inputs = 0;
  // Every page name that failed is remembered; do not let them pile up.
  if (++inputs % 4096 == 0) eng::TextureCache::getInstance()->removeAll();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto font = eng::BMFont::parse(text, "", &error);
  if (font) {
    // What a label asks of a font.
    for (uint32_t cp : eng::decodeUtf8(text.substr(0, 64))) {
      if (const eng::BMGlyph* g = font->glyph(cp)) (void)font->page(g->page);
      (void)font->kerning(cp, 'A');
    }
  }
  return 0;
}
