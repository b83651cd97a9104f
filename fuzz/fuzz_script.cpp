// A whole harness script against a fresh test card.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/harness/harness.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpEngine(PELVARO_FUZZ_CARD_ASSETS);
  // Started anew for each input, where the single-line target keeps one card for many, so a script
  // meets a new scene and not an earlier script's.
  fuzz::startTestCard();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  eng::Harness harness(fuzz::testCardHost(), out, err);
  harness.setFrameLimit(10);
  harness.run(in);
  return 0;
}
