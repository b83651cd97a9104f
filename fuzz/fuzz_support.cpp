/*
 * Holds the process-wide state the fuzz targets share: a scratch folder, the engine's one-time
 * setup and a restartable test card. A target that drives the harness calls setUpEngine first,
 * then startTestCard, and hands testCardHost to the harness. The folder is made on first use and
 * removed at normal exit.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/harness/test_card.h"
#include "engine/headless/recording_audio.h"
#include "engine/ref.h"
#include "engine/settings_store.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {
std::string g_scratch;
void removeScratch() {
  // The error_code overload reports a failed removal here; an exception leaving an atexit handler
  // would end in std::terminate.
  std::error_code ec;
  if (!g_scratch.empty()) fs::remove_all(g_scratch, ec);
}
}  // namespace

const std::string& scratchDir() {
  if (g_scratch.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "pelvaro-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    g_scratch = tmpl;
    std::atexit(removeScratch);
  }
  return g_scratch;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

void setUpEngine(const std::string& assets) {
  // Only the first call's assets count; later calls return at once, whatever folder they name.
  static bool done = false;
  if (done) return;
  done = true;
  eng::FileUtils::getInstance()->setSearchRoot(assets);
  eng::AudioEngine::setInstance(std::make_unique<eng::RecordingAudioEngine>());
  eng::SettingsStore::getInstance()->close();
}

void startTestCard() {
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  eng::SettingsStore::getInstance()->close();
  d->runWithScene(eng::TestCardScene::create());
  eng::AutoreleasePool::drain();
}

const eng::HostHooks& testCardHost() {
  static const eng::HostHooks host = [] {
    eng::HostHooks h;
    h.purchase = eng::TestCardScene::deliverPurchase;
    return h;
  }();
  return host;
}

}  // namespace fuzz
