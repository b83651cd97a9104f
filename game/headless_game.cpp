/*
 * Sets up the engine's shared objects for a game without a window, and takes them down again. The
 * constructor fills the scene table that start() builds from; each step() then advances the
 * director once. Because that state belongs to the whole process, a second instance alive at the
 * same time would reset the first one's game.
 */
#include "game/headless_game.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "game/game_hooks.h"
#include "game/run_recording.h"
#include "game/scenes.h"
#include "shell/desktop_host.h"
#include "shell/scene_table.h"

HeadlessGame::HeadlessGame(const std::string& assets) {
  eng::FileUtils::getInstance()->setSearchRoot(assets);
  eng::SettingsStore::getInstance()->close();
  eng::AudioEngine::setInstance(std::make_unique<eng::NullAudioEngine>());
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  d->setDefaultDesignSize(kDesignSize);
  eng::View* view = eng::View::createHeadless(kDesignSize);
  view->setDesignResolutionSize(kDesignSize.width, kDesignSize.height,
                                eng::ResolutionPolicy::EXACT_FIT);
  d->setOpenGLView(view);
  registerScenes();
}

HeadlessGame::~HeadlessGame() {
  // The recorder holds a reference to the battle scene, so it lets go before the director is
  // reset.
  RunRecording::shared().stop();
  eng::Director* d = eng::Director::getInstance();
  d->reset();
  autopilot_.reset();
  eng::AutoreleasePool::drain();
  eng::TextureCache::getInstance()->removeAll();
  d->setOpenGLView(nullptr);
  eng::View::destroyAll();
  eng::AudioEngine::setInstance(nullptr);
  DesktopHost::shared()->shutdown();
  eng::SettingsStore::getInstance()->close();
  d->setDefaultDesignSize(eng::Size());
}

void HeadlessGame::start(const std::string& scene, int arg) {
  eng::Director::getInstance()->runWithScene(SceneTable::build(scene, arg));
}

void HeadlessGame::autopilot(bool on) {
  eng::Director* d = eng::Director::getInstance();
  if (autopilot_) autopilot_->letGo();
  // The director was given a bare pointer, so it is cleared before the autopilot is freed.
  // Switching on twice therefore starts a fresh one.
  d->setInputSource(nullptr);
  autopilot_.reset();
  if (on) {
    autopilot_ = std::make_unique<Autopilot>();
    d->setInputSource(autopilot_.get());
  }
}

void HeadlessGame::step() { eng::Director::getInstance()->step(); }
