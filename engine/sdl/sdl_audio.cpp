// Backend: audio over SDL_mixer, which decodes the game's MP3 files. Needs
// libSDL2_mixer-2.0.so.0 at run time, loaded when a sound device is opened
// (a headless run never pays for it and the codec libraries it pulls in);
// without it the game runs silent and says so. Cannot change an effect's
// pitch. A preloaded effect is decoded to check it and then let go; it is
// decoded again, and kept, the first time it plays (a few milliseconds for
// the longest), so effects a session never plays hold no memory.
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "engine/file_utils.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

// The SDL_mixer calls we make, looked up in the library when audio starts.
// clang-format off
#define PELVARO_MIXER_CALLS(X) \
  X(Mix_Init)                  \
  X(Mix_Quit)                  \
  X(Mix_OpenAudio)             \
  X(Mix_CloseAudio)            \
  X(Mix_AllocateChannels)      \
  X(Mix_LoadMUS)               \
  X(Mix_FreeMusic)             \
  X(Mix_PlayMusic)             \
  X(Mix_HaltMusic)             \
  X(Mix_PauseMusic)            \
  X(Mix_ResumeMusic)           \
  X(Mix_PlayingMusic)          \
  X(Mix_PausedMusic)           \
  X(Mix_VolumeMusic)           \
  X(Mix_LoadWAV_RW)            \
  X(Mix_FreeChunk)             \
  X(Mix_PlayChannelTimed)      \
  X(Mix_HaltChannel)           \
  X(Mix_Volume)                \
  X(Mix_SetPanning)            \
  X(Mix_Pause)                 \
  X(Mix_Resume)                \
  X(Mix_Playing)               \
  X(Mix_GetChunk)
// clang-format on

struct Mixer {
#define PELVARO_MIXER_POINTER(name) decltype(&::name) name = nullptr;
  PELVARO_MIXER_CALLS(PELVARO_MIXER_POINTER)
#undef PELVARO_MIXER_POINTER
};

// The library, loaded once and kept for the process (its threads may still
// run while others shut down); null, with `why` set, if it or a call is missing.
const Mixer* loadMixer(std::string* why) {
  static Mixer mixer;
  static std::string error;
  static const bool loaded = [] {
    void* lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
    if (!lib) {
      error = std::string("SDL_mixer is not installed: ") + SDL_GetError();
      return false;
    }
#define PELVARO_MIXER_LOAD(name)                                                  \
  mixer.name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(lib, #name)); \
  if (!mixer.name) {                                                              \
    error = "SDL_mixer lacks " #name;                                             \
    return false;                                                                 \
  }
    PELVARO_MIXER_CALLS(PELVARO_MIXER_LOAD)
#undef PELVARO_MIXER_LOAD
    return true;
  }();
  if (!loaded && why) *why = error;
  return loaded ? &mixer : nullptr;
}

// An MP3 whose Xing or Info header gives its length in bytes, when the file
// is shorter than that: it was cut short. The decoder would play what is
// left and say so only in its own words on stderr. A file without such a
// header, or not an MP3, is for the decoder to judge.
bool mp3CutShort(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4096];
  in.read(head, sizeof head);
  const size_t n = static_cast<size_t>(in.gcount());
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(head);
  size_t at = 0;
  if (n >= 10 && std::memcmp(p, "ID3", 3) == 0) {
    // The tag's size is in 7-bit bytes; a footer adds ten more.
    at = 10 + ((size_t(p[6] & 0x7F) << 21) | (size_t(p[7] & 0x7F) << 14) |
               (size_t(p[8] & 0x7F) << 7) | size_t(p[9] & 0x7F));
    if (p[5] & 0x10) at += 10;
  }
  if (at + 4 > n || p[at] != 0xFF || (p[at + 1] & 0xE0) != 0xE0) return false;
  const unsigned version = (p[at + 1] >> 3) & 3;  // 3: MPEG-1
  const bool mono = ((p[at + 3] >> 6) & 3) == 3;
  const bool crc = (p[at + 1] & 1) == 0;
  const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t tag = at + 4 + (crc ? 2 : 0) + sideInfo;
  if (tag + 16 > n ||
      (std::memcmp(p + tag, "Xing", 4) != 0 && std::memcmp(p + tag, "Info", 4) != 0))
    return false;
  auto be32 = [&](size_t i) {
    return (uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) |
           p[i + 3];
  };
  const uint32_t flags = be32(tag + 4);
  if (!(flags & 2)) return false;
  const uint64_t stated = be32(tag + 8 + ((flags & 1) ? 4 : 0));
  // Encoders differ by a few bytes in what they count; a cut is far more.
  return static_cast<uint64_t>(size) - at < stated - stated / 100;
}

int toMixVolume(float v) {
  if (!(v > 0)) return 0;  // also NaN
  return static_cast<int>(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME));
}

// Sound libraries under SDL print their own complaints: ALSA when there is no
// device, the MP3 decoder about a damaged file. The game says it in one line of
// its own instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class SdlAudioEngine : public AudioEngine {
 public:
  explicit SdlAudioEngine(const Mixer& mixer)
      : mx_(mixer), owner_(kChannels, 0), gain_(kChannels, 1.0f) {}

  ~SdlAudioEngine() override {
    mx_.Mix_HaltChannel(-1);
    mx_.Mix_HaltMusic();
    if (music_) mx_.Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
      if (chunk) mx_.Mix_FreeChunk(chunk);
    mx_.Mix_CloseAudio();
    mx_.Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void preloadBackgroundMusic(const std::string& file) override { loadMusic(file); }

  void playBackgroundMusic(const std::string& file, bool loop) override {
    Mix_Music* m = loadMusic(file);
    if (!m) {
      mx_.Mix_HaltMusic();
      return;
    }
    // -1 loops for ever; 0 plays once.
    int rc = 0;
    {
      QuietStderr quiet;
      rc = mx_.Mix_PlayMusic(m, loop ? -1 : 0);
    }
    if (rc != 0) warnOnce(file, Mix_GetError());
    mx_.Mix_VolumeMusic(toMixVolume(musicVolume_));
  }

  void stopBackgroundMusic() override { mx_.Mix_HaltMusic(); }
  void pauseBackgroundMusic() override { mx_.Mix_PauseMusic(); }
  void resumeBackgroundMusic() override { mx_.Mix_ResumeMusic(); }
  bool isBackgroundMusicPlaying() const override {
    return mx_.Mix_PlayingMusic() != 0 && mx_.Mix_PausedMusic() == 0;
  }

  void setBackgroundMusicVolume(float volume) override {
    musicVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    mx_.Mix_VolumeMusic(toMixVolume(musicVolume_));
  }
  float getBackgroundMusicVolume() const override { return musicVolume_; }

  // SDL_mixer cannot change the pitch of a chunk, so `pitch` is ignored; every
  // effect plays at its recorded speed.
  unsigned playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                      float gain) override {
    Mix_Chunk* chunk = loadChunk(file);
    if (!chunk) return 0;
    int channel = mx_.Mix_PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0 || channel >= kChannels) return 0;  // all channels busy: drop it
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    owner_[channel] = id;
    gain_[channel] = std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f);
    mx_.Mix_Volume(channel, toMixVolume(gain_[channel] * effectsVolume_));
    float p = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // Full volume in the middle, the far side fading out towards the edge.
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    mx_.Mix_SetPanning(channel, left, right);
    return id;
  }

  void stopEffect(unsigned id) override {
    if (id == 0) return;
    for (int c = 0; c < kChannels; ++c)
      if (owner_[c] == id && mx_.Mix_Playing(c)) mx_.Mix_HaltChannel(c);
  }

  void pauseAllEffects() override { mx_.Mix_Pause(-1); }
  void resumeAllEffects() override { mx_.Mix_Resume(-1); }
  void stopAllEffects() override { mx_.Mix_HaltChannel(-1); }
  void preloadEffect(const std::string& file) override {
    // A damaged file is told now, as before; a good one waits to be played.
    std::string path = resolve(file);
    if (path.empty() || chunks_.count(path) || checked_.count(path)) return;
    if (Mix_Chunk* chunk = decode(file, path)) {
      mx_.Mix_FreeChunk(chunk);
      checked_.insert(path);
    } else {
      chunks_[path] = nullptr;
    }
  }

  void unloadEffect(const std::string& file) override {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = chunks_.find(path);
    if (path.empty() || it == chunks_.end() || !it->second) return;
    for (int c = 0; c < kChannels; ++c)
      if (mx_.Mix_GetChunk(c) == it->second) mx_.Mix_HaltChannel(c);
    mx_.Mix_FreeChunk(it->second);
    chunks_.erase(it);
    checked_.erase(path);
  }

  void setEffectsVolume(float volume) override {
    effectsVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    for (int c = 0; c < kChannels; ++c) mx_.Mix_Volume(c, toMixVolume(gain_[c] * effectsVolume_));
  }
  float getEffectsVolume() const override { return effectsVolume_; }

 private:
  void warnOnce(const std::string& file, const std::string& why) {
    if (warned_.insert(file).second)
      std::fprintf(stderr, "audio: cannot play %s (%s)\n", file.c_str(), why.c_str());
  }

  std::string resolve(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) warnOnce(file, "file not found");
    return path;
  }

  Mix_Music* loadMusic(const std::string& file) {
    std::string path = resolve(file);
    if (path.empty()) return nullptr;
    if (music_ && musicPath_ == path) return music_;
    if (mp3CutShort(path)) {
      warnOnce(file, "damaged or truncated MP3");
      return nullptr;
    }
    Mix_Music* m = nullptr;
    {
      QuietStderr quiet;
      m = mx_.Mix_LoadMUS(path.c_str());
    }
    if (!m) {
      warnOnce(file, Mix_GetError());
      return nullptr;
    }
    // Only one track is kept: replacing it stops the old one first.
    if (music_) {
      mx_.Mix_HaltMusic();
      mx_.Mix_FreeMusic(music_);
    }
    music_ = m;
    musicPath_ = path;
    return music_;
  }

  Mix_Chunk* loadChunk(const std::string& file) {
    std::string path = resolve(file);
    if (path.empty()) return nullptr;
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;  // a broken file stays null: warned once
    Mix_Chunk* chunk = decode(file, path);
    chunks_[path] = chunk;
    checked_.erase(path);
    return chunk;
  }

  // The whole effect as the device plays it; null, warned once, if it is damaged.
  Mix_Chunk* decode(const std::string& file, const std::string& path) {
    if (mp3CutShort(path)) {
      warnOnce(file, "damaged or truncated MP3");
      return nullptr;
    }
    Mix_Chunk* chunk = nullptr;
    {
      QuietStderr quiet;
      chunk = mx_.Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    }
    if (!chunk) warnOnce(file, Mix_GetError());
    return chunk;
  }

  const Mixer& mx_;
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  std::map<std::string, Mix_Chunk*> chunks_;  // decoded (or broken: null)
  std::set<std::string> checked_;             // preloaded, good, not decoded yet
  std::set<std::string> warned_;
  std::vector<unsigned> owner_;  // effect id per channel
  std::vector<float> gain_;      // gain per channel, before the effects volume
  unsigned nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioEngine> createSdlAudioEngine(std::string* warning) {
  std::string error;
  const Mixer* mx = loadMixer(&error);
  if (!mx) {
    if (warning) *warning = "audio: " + error + "; the game runs silent";
    return std::make_unique<NullAudioEngine>();
  }
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
    } else {
      mx->Mix_Init(MIX_INIT_MP3);
      if (mx->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        mx->Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
  }
  if (!error.empty()) {
    if (warning) *warning = "audio: no audio device (" + error + "); the game runs silent";
    return std::make_unique<NullAudioEngine>();
  }
  mx->Mix_AllocateChannels(kChannels);
  return std::make_unique<SdlAudioEngine>(*mx);
}

}  // namespace eng
