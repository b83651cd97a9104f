// Picture loading as the game does it: a file under the content folder, asked
// for by name through the texture cache.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/file_utils.h"
#include "engine/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpEngine(fuzz::scratchDir());
  if (!fuzz::writeFile(fuzz::scratchDir() + "/picture.png", data, size)) std::abort();
  eng::TextureCache* cache = eng::TextureCache::getInstance();
  auto texture = cache->addImage("picture.png");
  if (texture && !texture->valid()) std::abort();
  // Decoded when first drawn: a file whose checks pass but whose data do not
  // decode gives no pixels (and one warning), and its size stays the checked one.
  if (texture && texture->surface() &&
      (texture->surface()->w != texture->width() || texture->surface()->h != texture->height()))
    std::abort();
  cache->removeAll();
  return 0;
}
