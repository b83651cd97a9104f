// Shared set-up for the game's unit tests: an empty settings store, a recording
// audio backend, pictures of chosen sizes in a scratch folder, and a clean
// director after each test.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/headless/recording_audio.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "shell/desktop_host.h"
#include "shell/score_board.h"

namespace gametest {

// Makes the next lrand48() return r (0 <= r < 2^31): the generator state is
// set to the one whose successor yields r.
inline void nextDraw(long r) {
  const uint64_t a = 0x5DEECE66DULL, c = 0xB, mask = (1ULL << 48) - 1;
  uint64_t inverse = a;  // Newton's step doubles the correct low bits each time
  for (int i = 0; i < 6; ++i) inverse *= 2 - a * inverse;
  const uint64_t next = static_cast<uint64_t>(r) << 17;
  const uint64_t state = ((next - c) * inverse) & mask;
  unsigned short words[3] = {static_cast<unsigned short>(state & 0xffff),
                             static_cast<unsigned short>((state >> 16) & 0xffff),
                             static_cast<unsigned short>((state >> 32) & 0xffff)};
  seed48(words);
}

// The next `n` draws after srand48(seed), leaving the generator seeded again.
inline std::vector<long> drawsAfter(long seed, int n) {
  srand48(seed);
  std::vector<long> draws;
  for (int i = 0; i < n; ++i) draws.push_back(lrand48());
  srand48(seed);
  return draws;
}

// Writes a w x h opaque picture as a PNG file, whatever its name says: the
// loader goes by the file's signature.
inline void writePicture(const std::filesystem::path& path, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
  ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0);
  SDL_FreeSurface(s);
}

// The settings commits `change` makes: keys changed together must be one.
template <class Change>
uint64_t commitsBy(Change&& change) {
  const uint64_t before = eng::SettingsStore::getInstance()->commitCount();
  change();
  return eng::SettingsStore::getInstance()->commitCount() - before;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pelvaro-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Every scene with a button draws the keys' focus ring.
    writePicture(dir_ / "focusRing.png", 48, 48);
    savedRoot_ = eng::FileUtils::getInstance()->getSearchRoot();
    eng::FileUtils::getInstance()->setSearchRoot(dir_.string());
    eng::TextureCache::getInstance()->removeAll();
    eng::SettingsStore::getInstance()->close();
    auto audio = std::make_unique<eng::RecordingAudioEngine>();
    audio_ = audio.get();
    eng::AudioEngine::setInstance(std::move(audio));
    DesktopHost::shared()->shutdown();
    DesktopHost::shared()->setGrantCoins(0);
    DesktopHost::shared()->setGrantDelay(std::chrono::seconds(1));
    DesktopHost::shared()->clear();
    // No test starts the desktop's browser or reads its clock.
    DesktopHost::shared()->setScripted(true);
    DesktopHost::shared()->setDate("2000-01-01");
    ScoreBoard::shared().clearMemory();
    eng::Director::getInstance()->reset();
    // The game's frame, as the runner sets it from the game.
    eng::Director::getInstance()->setDefaultDesignSize(eng::Size(480, 800));
  }

  void TearDown() override {
    DesktopHost::shared()->shutdown();
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setDefaultDesignSize(eng::Size());
    eng::AutoreleasePool::drain();
    eng::AudioEngine::setInstance(nullptr);
    eng::SettingsStore::getInstance()->close();
    eng::TextureCache::getInstance()->removeAll();
    eng::FileUtils::getInstance()->setSearchRoot(savedRoot_);
    std::filesystem::remove_all(dir_);
  }

  // A picture file of w x h under the scratch folder, loadable by `name`.
  void picture(const std::string& name, int w, int h) { writePicture(dir_ / name, w, h); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->step();
  }

  // One finger down at p, delivered in the next frame, then lifted.
  void tap(eng::Vec2 p) {
    auto* d = eng::Director::getInstance();
    d->queueTouch(eng::TouchPhase::Began, 0, p);
    d->step();
    d->queueTouch(eng::TouchPhase::Ended, 0, p);
    d->step();
  }

  void key(eng::KeyCode code) {
    auto* d = eng::Director::getInstance();
    d->queueKey(code, true);
    d->queueKey(code, false);
    d->step();
  }

  const nlohmann::ordered_json& audioCalls() const { return audio_->calls(); }
  // Audio calls with this op (and file, if given).
  int countAudio(const std::string& op, const std::string& file = "") const {
    int n = 0;
    for (const auto& c : audio_->calls()) {
      if (c["op"] == op && (file.empty() || c.value("file", "") == file)) ++n;
    }
    return n;
  }
  int clicks() const { return countAudio("playEffect", "button.mp3"); }

  nlohmann::ordered_json hostCalls() const { return DesktopHost::shared()->calls(); }

  std::filesystem::path dir_;
  std::string savedRoot_;
  eng::RecordingAudioEngine* audio_ = nullptr;
};

}  // namespace gametest
