// Opening a damaged settings store: the bytes are the database file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/settings_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string dir = fuzz::scratchDir() + "/data";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const std::string path = dir + "/settings.sqlite3";
  if (!fuzz::writeFile(path, data, size)) std::abort();

  eng::SettingsStore store;
  std::string warning;
  const bool persistent = store.open(path, &warning);
  // Whatever it found, the store reads and takes writes.
  (void)store.all();
  (void)store.getIntegerForKey("userCoint", 0);
  (void)store.getStringForKey("game_type", "StoryLine");
  store.setIntegerForKey("userCoint", 501);
  if (store.getIntegerForKey("userCoint", 0) != 501) std::abort();
  if (persistent) {
    // What was written is there after opening again.
    store.close();
    std::string again;
    if (!store.open(path, &again) || store.getIntegerForKey("userCoint", 0) != 501) std::abort();
  }
  store.close();
  return 0;
}
