// The sound device opened after the first frame: what the game asked of it
// before then reaches it in order, and the getters never tell otherwise.
#include "engine/late_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/headless/recording_audio.h"

namespace {

using Json = nlohmann::ordered_json;

// A late engine over a recording one, with the recording kept in reach.
struct LateOverRecording {
  eng::RecordingAudioEngine* real = nullptr;
  int made = 0;
  eng::LateAudioEngine late{[this] {
    ++made;
    auto r = std::make_unique<eng::RecordingAudioEngine>();
    real = r.get();
    return r;
  }};
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const Json& c : real->calls()) out.push_back(c["op"].get<std::string>());
    return out;
  }
};

// What the loading scene and a watched replay do before the first frame.
TEST(LateAudio, KeptCallsReachTheDeviceInOrderOnceItOpens) {
  LateOverRecording a;
  a.late.setBackgroundMusicVolume(0.25f);
  a.late.preloadBackgroundMusic("bg0.mp3");
  a.late.preloadEffect("button.mp3");
  a.late.preloadEffect("boom.mp3");
  a.late.unloadEffect("boom.mp3");
  EXPECT_EQ(a.late.playEffect("click.mp3"), 0u);  // a one-off would come late
  EXPECT_EQ(a.late.playEffect("laser.mp3", true, 1.0f, 0.5f, 0.75f), 0u);
  a.late.playBackgroundMusic("bg0.mp3", true);
  a.late.pauseAllEffects();
  a.late.setEffectsVolume(0.5f);
  EXPECT_EQ(a.made, 0);
  EXPECT_FALSE(a.late.started());

  a.late.start();
  ASSERT_EQ(a.made, 1);
  EXPECT_EQ(a.ops(), (std::vector<std::string>{"musicVolume", "preloadMusic", "preloadEffect",
                                               "preloadEffect", "unloadEffect", "playEffect",
                                               "playMusic", "pauseAllEffects", "effectsVolume"}));
  const Json& loop = a.real->calls()[5];
  EXPECT_EQ(loop["file"], "laser.mp3");
  EXPECT_EQ(loop["loop"], true);
  EXPECT_EQ(a.real->calls()[6]["loop"], true);

  // From now on each call goes straight through, ids and all.
  a.real->clear();
  EXPECT_NE(a.late.playEffect("click.mp3"), 0u);
  a.late.stopBackgroundMusic();
  EXPECT_EQ(a.ops(), (std::vector<std::string>{"playEffect", "stopMusic"}));
  a.late.start();  // once only
  EXPECT_EQ(a.made, 1);
}

TEST(LateAudio, GettersBeforeTheDeviceAnswerAsItWill) {
  struct Case {
    const char* name;
    void (*calls)(eng::AudioEngine&);
  };
  const Case cases[] = {
      {"nothing asked", [](eng::AudioEngine&) {}},
      {"music playing", [](eng::AudioEngine& a) { a.playBackgroundMusic("bg0.mp3", true); }},
      {"music paused",
       [](eng::AudioEngine& a) {
         a.playBackgroundMusic("bg0.mp3", true);
         a.pauseBackgroundMusic();
       }},
      {"paused, stopped, resumed",
       [](eng::AudioEngine& a) {
         a.playBackgroundMusic("bg0.mp3");
         a.pauseBackgroundMusic();
         a.stopBackgroundMusic();
         a.resumeBackgroundMusic();
       }},
      {"paused with nothing playing, then played",
       [](eng::AudioEngine& a) {
         a.pauseBackgroundMusic();
         a.playBackgroundMusic("bg1.mp3");
       }},
      {"volumes",
       [](eng::AudioEngine& a) {
         a.setBackgroundMusicVolume(0.0f);
         a.setEffectsVolume(0.3f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::RecordingAudioEngine direct;
    c.calls(direct);
    LateOverRecording a;
    c.calls(a.late);
    for (int started = 0; started < 2; ++started) {
      EXPECT_EQ(a.late.isBackgroundMusicPlaying(), direct.isBackgroundMusicPlaying()) << started;
      EXPECT_EQ(a.late.getBackgroundMusicVolume(), direct.getBackgroundMusicVolume()) << started;
      EXPECT_EQ(a.late.getEffectsVolume(), direct.getEffectsVolume()) << started;
      a.late.start();
    }
  }
}

// No device and no maker: the game runs silent, and nothing kept is lost on
// the way (it would crash on a null backend).
TEST(LateAudio, WithoutABackendTheGameRunsSilent) {
  eng::LateAudioEngine late([] { return std::unique_ptr<eng::AudioEngine>(); });
  late.setBackgroundMusicVolume(0.5f);
  late.playBackgroundMusic("bg0.mp3", true);
  late.start();
  EXPECT_TRUE(late.started());
  EXPECT_FALSE(late.isBackgroundMusicPlaying());
  EXPECT_EQ(late.getBackgroundMusicVolume(), 0.5f);
  EXPECT_EQ(late.playEffect("click.mp3"), 0u);
}

}  // namespace
