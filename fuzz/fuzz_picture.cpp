// Picture loading as the game does it: a file under the content folder, asked
// for by name through the texture cache.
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
  if (texture && (!texture->valid() || !texture->surface())) std::abort();
  cache->removeAll();
  return 0;
}
