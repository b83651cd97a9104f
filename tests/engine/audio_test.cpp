/*
 * Checks the audio backends behind the AudioEngine interface: one that records its commands as
 * JSON, a silent one, and one that plays through SDL_mixer. The SDL tests work in a temporary
 * directory of good and damaged sound files, which becomes the search root, and compare returned
 * ids, the playing state and the lines written to stderr. An id of 0 stands for nothing played.
 * The search root, the SDL_AUDIODRIVER variable and the engine instance belong to the whole
 * process, so the tests put them back when they are done.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/file_utils.h"
#include "engine/headless/recording_audio.h"
#include "engine/sdl/sdl_audio.h"

namespace fs = std::filesystem;
using eng::AudioEngine;

TEST(RecordingAudio, RecordsEveryCommandOldestFirst) {
  eng::RecordingAudioEngine a;
  a.preloadBackgroundMusic("bg0.mp3");
  a.preloadEffect("button.mp3");
  a.playBackgroundMusic("bg0.mp3", true);
  // Queries leave no entry: the expected list below holds commands alone, though the playing state
  // is asked several times.
  EXPECT_TRUE(a.isBackgroundMusicPlaying());
  a.setBackgroundMusicVolume(0);
  a.pauseBackgroundMusic();
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
  a.resumeBackgroundMusic();
  EXPECT_TRUE(a.isBackgroundMusicPlaying());
  // The defaults are recorded too, as loop false, pitch 1, pan 0 and gain 1, so a short call and a
  // full one have the same fields.
  unsigned first = a.playEffect("button.mp3");
  // The gain must come out as 0.3. Widened to a double and printed in full, 0.3f would read
  // 0.30000001192092896.
  unsigned second = a.playEffect("boom.mp3", true, 1.5f, -0.25f, 0.3f);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  a.stopEffect(second);
  a.pauseAllEffects();
  a.resumeAllEffects();
  a.stopAllEffects();
  a.setEffectsVolume(0.5f);
  a.unloadEffect("boom.mp3");
  a.stopBackgroundMusic();
  EXPECT_FALSE(a.isBackgroundMusicPlaying());

  // Whole numbers print as integers, others with the digits a float holds.
  EXPECT_EQ(a.calls().dump(),
            R"([{"op":"preloadMusic","file":"bg0.mp3"},)"
            R"({"op":"preloadEffect","file":"button.mp3"},)"
            R"({"op":"playMusic","file":"bg0.mp3","loop":true},)"
            R"({"op":"musicVolume","value":0},)"
            R"({"op":"pauseMusic"},{"op":"resumeMusic"},)"
            R"({"op":"playEffect","file":"button.mp3","loop":false,"pitch":1,"pan":0,"gain":1},)"
            R"({"op":"playEffect","file":"boom.mp3","loop":true,"pitch":1.5,"pan":-0.25,)"
            R"("gain":0.3},)"
            R"({"op":"stopEffect","id":)" +
                std::to_string(second) +
                R"(},{"op":"pauseAllEffects"},{"op":"resumeAllEffects"},{"op":"stopAllEffects"},)"
                R"({"op":"effectsVolume","value":0.5},{"op":"unloadEffect","file":"boom.mp3"},)"
                R"({"op":"stopMusic"}])");
}

// A day-long script stays flat: only the latest calls are kept, in order, and
// the count of those dropped before them is known.
TEST(RecordingAudio, KeepsABoundedTailOfTheLatestCalls) {
  eng::RecordingAudioEngine a;
  constexpr size_t kCap = eng::RecordingAudioEngine::kKeptCalls;
  struct Case {
    size_t calls;
    size_t kept;
  };
  // The sizes follow from dropping the older half when a call would pass the cap. With a cap of
  // 100, call 101 leaves 50 + 1 = 51. After 307 calls the list has been full at 100, 150, 200, 250
  // and 300, and keeps 50 + 7 = 57.
  const Case cases[] = {{kCap, kCap}, {kCap + 1, kCap / 2 + 1}, {3 * kCap + 7, kCap / 2 + 7}};
  for (const Case& c : cases) {
    // Also sets the dropped count back to 0; without that the sum checked below would include the
    // case before.
    a.clear();
    for (size_t i = 0; i < c.calls; ++i) a.playEffect("e" + std::to_string(i) + ".mp3");
    ASSERT_EQ(a.calls().size(), c.kept) << c.calls;
    EXPECT_EQ(a.droppedCalls() + a.calls().size(), c.calls);
    // The names carry the call's index, so the two ends show that the kept part is the latest one:
    // of 101 calls with 51 kept, it runs from e50 to e100.
    EXPECT_EQ(a.calls().back()["file"], "e" + std::to_string(c.calls - 1) + ".mp3");
    EXPECT_EQ(a.calls().front()["file"], "e" + std::to_string(c.calls - c.kept) + ".mp3");
  }
  a.clear();
  EXPECT_EQ(a.droppedCalls(), 0u);
}

TEST(AudioEngine, SetInstanceNullPutsTheSilentBackendBack) {
  // The instance is shared by the process, and the null set further down also leaves the silent
  // backend for the tests that follow.
  AudioEngine::setInstance(std::make_unique<eng::RecordingAudioEngine>());
  EXPECT_NE(dynamic_cast<eng::RecordingAudioEngine*>(AudioEngine::getInstance()), nullptr);
  AudioEngine::setInstance(nullptr);
  ASSERT_NE(AudioEngine::getInstance(), nullptr);
  EXPECT_NE(dynamic_cast<eng::NullAudioEngine*>(AudioEngine::getInstance()), nullptr);
  EXPECT_EQ(AudioEngine::getInstance()->playEffect("x.mp3"), 0u);
}

// SDL_mixer on the dummy driver: mixes into nothing, so the whole path runs
// without a sound card.
class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer and
    // not a constant string.
    std::string tmpl = (fs::temp_directory_path() / "pelvaro-audio-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    fs::copy_file(std::string(PELVARO_TEST_DATA) + "/test_card/card_click.wav",
                  dir_ + "/click.wav");
    fs::copy_file(std::string(PELVARO_TEST_DATA) + "/test_card/card_music.wav",
                  dir_ + "/music.wav");
    std::ofstream(dir_ + "/broken.mp3") << "ID3 this is no sound at all";
    std::ofstream(dir_ + "/broken.wav") << "RIFF....WAVEfmt nope";
    // One MPEG-1 layer III frame whose Info header says the stream is 100000
    // bytes long: the rest was cut off.
    std::string frame("\xFF\xFB\x90\x44", 4);
    // The lengths are given because the pieces contain zero bytes, which would end a plain C
    // string early.
    frame += std::string(32, '\0') + "Info" + std::string("\0\0\0\x03", 4) +
             std::string("\0\0\0\x10", 4) + std::string("\0\x01\x86\xA0", 4);
    // Filled with zeros to 417 bytes, far below the 100000 that its header declares, which is what
    // makes it truncated.
    frame.resize(417, '\0');
    std::ofstream(dir_ + "/short.mp3", std::ios::binary) << frame;
    oldRoot_ = eng::FileUtils::getInstance()->getSearchRoot();
    eng::FileUtils::getInstance()->setSearchRoot(dir_);
    // Has to be set before the engine is created, because SDL picks its driver when audio is
    // opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string warning;
    testing::internal::CaptureStderr();
    audio_ = eng::createSdlAudioEngine(&warning);
    openErr_ = testing::internal::GetCapturedStderr();
    warning_ = warning;
  }
  void TearDown() override {
    // The engine goes first, while its files and the driver setting are still there.
    audio_.reset();
    unsetenv("SDL_AUDIODRIVER");
    eng::FileUtils::getInstance()->setSearchRoot(oldRoot_);
    std::error_code ec;
    // With an error code the call does not throw, so a directory that cannot be removed does not
    // fail the test.
    fs::remove_all(dir_, ec);
  }
  // The factory hands out the silent engine when no device opens. Its ids are 0 throughout, so the
  // tests that need real playback skip then.
  bool real() const { return dynamic_cast<eng::NullAudioEngine*>(audio_.get()) == nullptr; }

  std::string dir_, oldRoot_, warning_, openErr_;
  std::unique_ptr<AudioEngine> audio_;
};

TEST_F(SdlAudio, MissingAndBrokenFilesAreSilentWithOneWarningEach) {
  if (!real()) GTEST_SKIP() << "no dummy audio driver here: " << warning_;
  testing::internal::CaptureStderr();
  // Three rounds, so that a warning repeated on a later try would show up in the counts.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(audio_->playEffect("missing.mp3"), 0u);
    EXPECT_EQ(audio_->playEffect("broken.wav"), 0u);
    audio_->preloadEffect("broken.wav");
    audio_->playBackgroundMusic("broken.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->playEffect("short.mp3"), 0u);
    // Tried as music after it already failed as an effect: both uses share the one warning.
    audio_->playBackgroundMusic("short.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    // 0 is what a failed playEffect returned, so stopping it has to be accepted without a word.
    audio_->stopEffect(0);
    // Unloading does not make the file new again: the next round still adds no second warning for
    // it.
    audio_->unloadEffect("missing.mp3");
  }
  std::string err = testing::internal::GetCapturedStderr();
  auto count = [&](const std::string& needle) {
    size_t n = 0;
    // Goes on one character after each hit, so the next search cannot find the same place again.
    for (size_t at = err.find(needle); at != std::string::npos; at = err.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("missing.mp3"), 1u) << err;
  EXPECT_EQ(count("broken.wav"), 1u) << err;
  EXPECT_EQ(count("broken.mp3"), 1u) << err;
  EXPECT_EQ(count("audio: cannot play short.mp3 (damaged or truncated MP3)\n"), 1u) << err;
  // The decoders' own complaints stay out: one line of ours per file.
  EXPECT_EQ(count("\n"), 4u) << err;
}

TEST_F(SdlAudio, PlaysStopsPausesAndResumes) {
  if (!real()) GTEST_SKIP() << "no dummy audio driver here: " << warning_;
  unsigned id = audio_->playEffect("click.wav", true, 2.0f, -1.0f, 0.5f);
  EXPECT_NE(id, 0u);
  unsigned other = audio_->playEffect("click.wav");
  EXPECT_NE(other, id);
  audio_->pauseAllEffects();
  audio_->resumeAllEffects();
  audio_->stopEffect(id);
  audio_->stopEffect(id);  // twice is harmless
  // Volumes are held within 0 and 1: 3 becomes 1 here, and -1 becomes 0 for the music below.
  audio_->setEffectsVolume(3.0f);
  EXPECT_EQ(audio_->getEffectsVolume(), 1.0f);
  audio_->unloadEffect("click.wav");               // while playing
  EXPECT_NE(audio_->playEffect("click.wav"), 0u);  // loads again

  audio_->playBackgroundMusic("music.wav", true);
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
  audio_->pauseBackgroundMusic();
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
  audio_->resumeBackgroundMusic();
  EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
  audio_->setBackgroundMusicVolume(-1.0f);
  EXPECT_EQ(audio_->getBackgroundMusicVolume(), 0.0f);
  audio_->stopBackgroundMusic();
  EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

// Preloading checks an effect at once (a damaged one says so then, once) but
// keeps nothing decoded: a good one is read again when it first plays, and
// kept from then on.
TEST_F(SdlAudio, PreloadChecksAtOnceAndDecodesOnFirstPlay) {
  if (!real()) GTEST_SKIP() << "no dummy audio driver here: " << warning_;
  fs::copy_file(dir_ + "/click.wav", dir_ + "/later.wav");
  fs::copy_file(dir_ + "/click.wav", dir_ + "/played.wav");
  testing::internal::CaptureStderr();
  audio_->preloadEffect("short.mp3");
  audio_->preloadEffect("broken.wav");
  audio_->preloadEffect("later.wav");
  audio_->preloadEffect("played.wav");
  EXPECT_NE(audio_->playEffect("played.wav"), 0u);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("audio: cannot play short.mp3 (damaged or truncated MP3)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("audio: cannot play broken.wav ("), std::string::npos) << err;
  // Two lines for four files: the damaged ones warn at preload, the good ones stay silent.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;

  // What the first play decodes comes from the file as it is then.
  for (const char* f : {"/later.wav", "/played.wav"})
    std::ofstream(dir_ + f, std::ios::trunc) << "RIFF....WAVEfmt nope";
  testing::internal::CaptureStderr();
  // Passed its check at preload but was not played, so it is decoded now, from the overwritten
  // file, and fails.
  EXPECT_EQ(audio_->playEffect("later.wav"), 0u);
  EXPECT_NE(audio_->playEffect("played.wav"), 0u);  // decoded already: kept
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("audio: cannot play later.wav ("), std::string::npos) << err;
}

TEST(SdlAudioNoDevice, FallsBackToSilenceWithOneLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string warning;
  std::unique_ptr<AudioEngine> a = eng::createSdlAudioEngine(&warning);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_NE(dynamic_cast<eng::NullAudioEngine*>(a.get()), nullptr);
  EXPECT_NE(warning.find("audio"), std::string::npos);
  // The reason comes back as text without a line end, so the caller can put it into a line of its
  // own.
  EXPECT_EQ(warning.find('\n'), std::string::npos);
  EXPECT_EQ(a->playEffect("anything.mp3"), 0u);
}
