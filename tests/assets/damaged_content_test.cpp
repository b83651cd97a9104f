// Every content file of assets/manifest.txt missing, cut in half and replaced
// by random bytes: loaded through the loader of its kind, and through every
// scene that uses it. No crash, no hang, and one warning that names the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/bmfont.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/headless/recording_audio.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "game/scenes.h"
#include "shell/desktop_host.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Picture, Font, Sound };
enum class Damage { Missing, CutInHalf, RandomBytes };
const Damage kDamages[] = {Damage::Missing, Damage::CutInHalf, Damage::RandomBytes};

const char* damageName(Damage d) {
  switch (d) {
    case Damage::Missing:
      return "missing";
    case Damage::CutInHalf:
      return "cut in half";
    default:
      return "random bytes";
  }
}

Kind kindOf(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  if (ext == ".fnt") return Kind::Font;
  if (ext == ".mp3") return Kind::Sound;
  return Kind::Picture;
}

// The file names of the manifest, its patterns expanded ("a%d.png 1..3").
std::vector<std::string> manifestNames() {
  std::ifstream in(std::string(PELVARO_ROOT) + "/assets/manifest.txt");
  std::vector<std::string> names;
  static const std::regex range(R"((\d+)\.\.(\d+))");
  for (std::string line; std::getline(in, line);) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string pattern;
    if (!(words >> pattern) || pattern == "stack") continue;
    std::vector<std::string> expanded{pattern};
    for (std::string w; words >> w;) {
      std::smatch m;
      if (!std::regex_match(w, m, range)) break;
      std::vector<std::string> next;
      for (const std::string& e : expanded) {
        const size_t at = e.find("%d");
        for (int v = std::stoi(m[1]); v <= std::stoi(m[2]); ++v)
          next.push_back(e.substr(0, at) + std::to_string(v) + e.substr(at + 2));
      }
      expanded = next;
    }
    names.insert(names.end(), expanded.begin(), expanded.end());
  }
  return names;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A content folder that is the built one but for one file: links to every
// other file, and the damaged one written out (or left out).
class DamagedContent {
 public:
  DamagedContent() {
    std::string tmpl = (fs::temp_directory_path() / "pelvaro-damage-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    for (const auto& e : fs::recursive_directory_iterator(PELVARO_ASSET_DIR)) {
      if (!e.is_regular_file()) continue;
      const fs::path rel = fs::relative(e.path(), PELVARO_ASSET_DIR);
      fs::create_directories(fs::path(root_) / rel.parent_path());
      fs::create_symlink(e.path(), fs::path(root_) / rel);
    }
  }
  ~DamagedContent() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

  // Damages `name`; repair() puts the link back.
  void damage(const std::string& name, Damage d) {
    const fs::path at = fs::path(root_) / name;
    const std::string good = readAll((fs::path(PELVARO_ASSET_DIR) / name).string());
    fs::remove(at);
    if (d == Damage::Missing) return;
    std::string bytes = good.substr(0, good.size() / 2);
    if (d == Damage::RandomBytes) {
      std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>()(name)));
      bytes.resize(good.size());
      for (char& c : bytes) c = static_cast<char>(rng());
    }
    std::ofstream(at, std::ios::binary) << bytes;
  }
  void repair(const std::string& name) {
    const fs::path at = fs::path(root_) / name;
    fs::remove(at);
    fs::create_symlink(fs::path(PELVARO_ASSET_DIR) / name, at);
  }

 private:
  std::string root_;
};

// The lines of `err` that say a load of `name` failed, in the loaders' own
// words.
int failuresNaming(const std::string& err, const std::string& name) {
  const std::string forms[] = {
      "warning: cannot load picture \"" + name + "\"", "warning: cannot load font \"" + name + "\"",
      "warning: font \"" + name + "\"", "audio: cannot play " + name + " ("};
  int n = 0;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    for (const std::string& f : forms)
      if (line.rfind(f, 0) == 0) ++n;
  return n;
}

void clearCaches() {
  eng::TextureCache::getInstance()->removeAll();
  eng::BMFont::clearCache();
}

// The engine as a headless run has it, over a content folder.
class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = eng::FileUtils::getInstance()->getSearchRoot();
    eng::FileUtils::getInstance()->setSearchRoot(content_.root());
    clearCaches();
    eng::SettingsStore::getInstance()->close();
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setDefaultDesignSize(eng::Size(480, 800));
    DesktopHost::shared()->shutdown();
    DesktopHost::shared()->clear();
    if (SceneTable::names().empty()) registerScenes();
  }
  void TearDown() override {
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::drain();
    eng::Director::getInstance()->setOpenGLView(nullptr);
    eng::View::destroyAll();
    eng::AudioEngine::setInstance(nullptr);
    eng::SettingsStore::getInstance()->close();
    DesktopHost::shared()->shutdown();
    clearCaches();
    eng::Director::getInstance()->setDefaultDesignSize(eng::Size());
    eng::FileUtils::getInstance()->setSearchRoot(savedRoot_);
  }

  DamagedContent content_;
  std::string savedRoot_;
};

// Loads `name` the way its kind is loaded; true when it loaded.
bool loadByKind(const std::string& name) {
  switch (kindOf(name)) {
    case Kind::Picture:
      return eng::TextureCache::getInstance()->addImage(name) != nullptr;
    case Kind::Font:
      return eng::BMFont::load(name) != nullptr;
    case Kind::Sound: {
      // Music and effects both, through the mixer (the dummy device).
      eng::AudioEngine* audio = eng::AudioEngine::getInstance();
      audio->playBackgroundMusic(name, true);
      const bool playing = audio->isBackgroundMusicPlaying();
      audio->stopBackgroundMusic();
      audio->playEffect(name);
      audio->stopAllEffects();
      return playing;
    }
  }
  return false;
}

}  // namespace

// Each file on its own, through its own loader.
TEST_F(DamageTest, EveryFileThroughTheLoaderOfItsKind) {
  const std::vector<std::string> names = manifestNames();
  ASSERT_GT(names.size(), 100u);
  for (const std::string& name : names) {
    for (Damage d : kDamages) {
      SCOPED_TRACE(name + ", " + damageName(d));
      content_.damage(name, d);
      clearCaches();
      if (kindOf(name) == Kind::Sound) {
        // A fresh mixer: it remembers what it warned about.
        std::string warning;
        eng::AudioEngine::setInstance(eng::createSdlAudioEngine(&warning));
        ASSERT_EQ(warning, "") << "the dummy audio device should open";
      }
      testing::internal::CaptureStderr();
      const bool loaded = loadByKind(name);
      loadByKind(name);  // asked again: the failure is not told twice
      const std::string err = testing::internal::GetCapturedStderr();
      content_.repair(name);
      // A font cut in half keeps the glyphs before the cut, and says how many
      // it dropped; everything else damaged does not load.
      if (kindOf(name) != Kind::Font || d != Damage::CutInHalf) {
        EXPECT_FALSE(loaded);
      }
      EXPECT_EQ(failuresNaming(err, name), 1) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
}

// ---- Through the scenes ----

namespace {

// One scene as the game starts it: its name, its argument, what the settings
// hold (the game type, the map and character a battle plays), and how long it
// runs (long enough for what it loads later: the battle's first waves and
// bosses, the loading scene's move to the home scene).
struct SceneRun {
  const char* scene;
  int arg;
  const char* gameType;
  int map;
  int character;
  int frames;
};

const SceneRun kSceneRuns[] = {
    {SceneName::kGameBegin, 1, "StoryLine", 1, 1, 300},
    {SceneName::kHomeScene, 1, "StoryLine", 1, 1, 60},
    {SceneName::kChooseGameType, 1, "StoryLine", 1, 1, 60},
    {SceneName::kChooseMapScene, 1, "StoryLine", 1, 1, 60},
    {SceneName::kChooseCharacterScene, 1, "StoryLine", 1, 1, 60},
    {SceneName::kShopScene, 1, "StoryLine", 1, 1, 60},
    {SceneName::kHelpScene, 1, "StoryLine", 1, 1, 60},
    {SceneName::kGameEnd, 1, "StoryLine", 1, 1, 60},
    {SceneName::kScoreBoardScene, 1, "StoryLine", 1, 1, 60},
    // Every map once, the three characters in turn, and free play.
    {SceneName::kGameScene, 1, "StoryLine", 1, 1, 720},
    {SceneName::kGameScene, 1, "StoryLine", 2, 2, 720},
    {SceneName::kGameScene, 1, "StoryLine", 3, 3, 720},
    {SceneName::kGameScene, 1, "StoryLine", 4, 1, 720},
    {SceneName::kGameScene, 1, "StoryLine", 5, 2, 720},
    {SceneName::kGameScene, 1, "StoryLine", 6, 3, 720},
    {SceneName::kGameScene, 1, "StoryLine", 7, 1, 720},
    {SceneName::kGameScene, 1, "StoryLine", 8, 2, 720},
    {SceneName::kGameScene, 1, "StoryLine", 9, 3, 720},
    {SceneName::kGameScene, 1, "StoryLine", 10, 1, 720},
    {SceneName::kGameScene, 1, "PlayFree", 1, 2, 720},
};

constexpr size_t kFirstBattle = 9;

std::string runName(const SceneRun& r) {
  std::string name = r.scene;
  if (std::string(r.scene) == SceneName::kGameScene) {
    name += std::string(r.gameType) == "PlayFree" ? "FreePlay" : "Map" + std::to_string(r.map);
    name += "Character" + std::to_string(r.character);
  }
  return name;
}

// The page pictures a font names.
std::vector<std::string> fontPages(const std::string& font) {
  std::vector<std::string> pages;
  std::istringstream in(readAll(std::string(PELVARO_ASSET_DIR) + "/" + font));
  static const std::regex file(R"(^page .*file="([^"]+)\")");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, file))
      pages.push_back(eng::FileUtils::folderOf(font) + m[1].str());
  }
  return pages;
}

class SceneDamage : public DamageTest, public ::testing::WithParamInterface<SceneRun> {
 protected:
  // Runs the scene from nothing for `frames` frames with the content as it is
  // now; returns what it printed on stderr. With `firstUse`, notes the frame
  // at which each content file was first loaded.
  std::string play(const SceneRun& run, bool realAudio, int frames,
                   std::map<std::string, int>* firstUse = nullptr) {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    clearCaches();
    eng::SettingsStore* settings = eng::SettingsStore::getInstance();
    settings->close();
    Settings::gameType.set(run.gameType);
    Settings::gameLevel.set(run.map);
    Settings::curretCharacter.set(run.character);
    recording_ = nullptr;
    if (realAudio) {
      std::string warning;
      eng::AudioEngine::setInstance(eng::createSdlAudioEngine(&warning));
      EXPECT_EQ(warning, "");
    } else {
      auto audio = std::make_unique<eng::RecordingAudioEngine>();
      recording_ = audio.get();
      eng::AudioEngine::setInstance(std::move(audio));
    }
    if (!d->getOpenGLView()) d->setOpenGLView(eng::View::createHeadless(eng::Size(480, 800)));
    testing::internal::CaptureStderr();
    srand48(11);
    eng::Scene* scene = SceneTable::build(run.scene, run.arg);
    EXPECT_NE(scene, nullptr);
    d->runWithScene(scene);
    size_t pictures = 0, sounds = 0;
    for (int i = 0; i <= frames; ++i) {
      if (firstUse && (eng::TextureCache::getInstance()->size() != pictures ||
                       recording_->calls().size() != sounds)) {
        pictures = eng::TextureCache::getInstance()->size();
        sounds = recording_->calls().size();
        noteUse(i, *firstUse);
      }
      if (i == frames) break;
      d->step();
      // Drawn now and then, so broken pictures go through the renderer too.
      if (i % 120 == 119) d->drawSceneInto(*d->getRenderer());
    }
    d->drawSceneInto(*d->getRenderer());
    DesktopHost::shared()->shutdown();
    return testing::internal::GetCapturedStderr();
  }

  // Notes the content files loaded by now that were not before.
  void noteUse(int frame, std::map<std::string, int>& firstUse) const {
    auto note = [&](const std::string& name) { firstUse.emplace(name, frame); };
    for (const std::string& n : names_) {
      if (firstUse.count(n)) continue;
      if (kindOf(n) == Kind::Picture && eng::TextureCache::getInstance()->getTextureForKey(n))
        note(n);
      if (kindOf(n) == Kind::Font)
        for (const std::string& page : fontPages(n))
          if (eng::TextureCache::getInstance()->getTextureForKey(page)) note(n);
    }
    for (const auto& call : recording_->calls())
      if (call.contains("file")) note(call["file"].get<std::string>());
  }

  const std::vector<std::string> names_ = manifestNames();
  eng::RecordingAudioEngine* recording_ = nullptr;
};

// What may be said when `name` is damaged: its own failure, and the failure
// of a font whose page it is. Anything else (a library talking on its own, a
// warning about another file) is not.
bool lineAllowed(const std::string& line, const std::string& name,
                 const std::vector<std::string>& names) {
  if (line.rfind("host: ", 0) == 0) return true;  // the desktop host's log
  if (failuresNaming(line, name) == 1) return true;
  for (const std::string& font : names) {
    if (kindOf(font) != Kind::Font) continue;
    const std::vector<std::string> pages = fontPages(font);
    if (std::find(pages.begin(), pages.end(), name) != pages.end() &&
        failuresNaming(line, font) == 1)
      return true;
  }
  return false;
}

}  // namespace

// Each file the scene uses, damaged in turn, with the scene run from the
// start until a second after it first loaded that file: no crash, no hang, one
// warning naming the file, no other noise.
TEST_P(SceneDamage, EveryFileItUsesDamagedInTurn) {
  const SceneRun& run = GetParam();
  std::map<std::string, int> firstUse;
  const std::string intact = play(run, false, run.frames, &firstUse);
  ASSERT_FALSE(firstUse.empty());
  std::istringstream quiet(intact);
  for (std::string line; std::getline(quiet, line);)
    EXPECT_EQ(line.rfind("host: ", 0), 0u) << "with whole content: " << line;

  // The other battles leave out what the first one went through already: the
  // HUD, the panels, the shots and sounds every map shares.
  const SceneRun& firstBattle = kSceneRuns[kFirstBattle];
  std::map<std::string, int> shared;
  if (std::string(run.scene) == firstBattle.scene && runName(run) != runName(firstBattle))
    play(firstBattle, false, firstBattle.frames, &shared);

  for (const auto& [name, frame] : firstUse) {
    if (shared.count(name)) continue;
    for (Damage d : kDamages) {
      SCOPED_TRACE(name + ", " + damageName(d) + ", first used in frame " + std::to_string(frame));
      content_.damage(name, d);
      const std::string err = play(run, kindOf(name) == Kind::Sound, frame + 60);
      content_.repair(name);
      EXPECT_EQ(failuresNaming(err, name), 1) << err;
      std::istringstream lines(err);
      for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(lineAllowed(line, name, names_)) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneDamage, ::testing::ValuesIn(kSceneRuns),
                         [](const ::testing::TestParamInfo<SceneRun>& info) {
                           return runName(info.param);
                         });

// Every scene the game registers is in the sweep above.
TEST_F(DamageTest, TheSweepCoversEveryScene) {
  std::set<std::string> swept;
  for (const SceneRun& r : kSceneRuns) swept.insert(r.scene);
  for (const std::string& name : SceneTable::names())
    EXPECT_TRUE(swept.count(name)) << name << " is not in the damaged-content sweep";
}
