// One harness line against the engine's test card.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/harness/harness.h"
#include "engine/settings_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpEngine(PELVARO_FUZZ_CARD_ASSETS);
  static bool started = false;
  static unsigned inputs = 0;
  // A fresh card now and then: touches and timers pile up otherwise.
  if (!started || ++inputs % 1024 == 0) {
    fuzz::startTestCard();
    started = true;
  }
  std::ostringstream out, err;
  eng::Harness harness(fuzz::testCardHost(), out, err);
  harness.setFrameLimit(10);
  harness.execute(std::string(reinterpret_cast<const char*>(data), size), 1);
  harness.finishHost();
  // "set" writes the store; keep it from growing for ever.
  eng::SettingsStore::getInstance()->close();
  return 0;
}
