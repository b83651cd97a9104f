#include "game/game_hooks.h"

#include <climits>
#include <cstdio>

#include "autopilot/autopilot.h"
#include "battle/game_scene.h"
#include "engine/director.h"
#include "engine/harness/test_card.h"
#include "engine/parse.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/verbose.h"
#include "engine/view.h"
#include "game/app_delegate.h"
#include "game/desktop_runs.h"
#include "game/run_recording.h"
#include "game/scenes.h"
#include "game/watch_session.h"
#include "menus/game_begin.h"
#include "shell/desktop_host.h"
#include "shell/desktop_pages.h"
#include "shell/eg_scene.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"

namespace {

// The scene the player sees now, or the one a fade brings in.
eng::Scene* sceneShownNow() {
  eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  if (scene && scene->isTransition())
    scene = static_cast<eng::TransitionFade*>(scene)->getInScene();
  return scene;
}

// The note that the desktop kept the window as it was; false when no scene
// is there to hold it yet.
bool tellFullscreenRefused() {
  // A recording playing owns its scene and its input: a page over it would
  // turn it from its path.
  if (WatchSession::current()) return true;
  eng::Scene* scene = sceneShownNow();
  // The loading scene gives way by itself, and its page with it.
  if (!scene || dynamic_cast<GameBegin*>(scene)) return false;
  // A battle waits behind its pause panel rather than play on under the
  // note (the one a fade brings in too: the note opens on it).
  if (auto* battle = dynamic_cast<GameScene*>(scene)) battle->btnPauseClicked();
  DesktopPage::openFullscreenRefused();
  return true;
}

// A remembered fullscreen is asked for as the window opens, before any scene
// runs: the note waits for the first scene that waits for the player.
void tellFullscreenRefusedLater() {
  static eng::Node* holder = [] {
    eng::Node* n = eng::Node::create();
    n->retain();  // kept for every run of the process
    // Running on its own, in no scene, so that its timer fires whichever
    // scene runs.
    n->onEnter();
    return n;
  }();
  eng::Director::getInstance()->getScheduler()->schedule(
      [](float) {
        if (tellFullscreenRefused())
          eng::Director::getInstance()->getScheduler()->unschedule("fullscreenRefused", holder);
      },
      holder, "fullscreenRefused", 0.0f);
}

}  // namespace

eng::GameHooks makeGameHooks() {
  eng::GameHooks hooks;
  hooks.name = "pelvaro";
  hooks.summary = "Pelvaro, a vertical shoot-'em-up.";
  hooks.version = PELVARO_VERSION;
  hooks.designSize = kDesignSize;
  hooks.assetDirs = {PELVARO_BUILD_ASSETS, PELVARO_INSTALL_ASSETS};
  hooks.makeApplication = []() -> eng::Application* {
    if (eng::isVerbose()) std::fprintf(stderr, "pelvaro: starting\n");
    return new AppDelegate();
  };

  registerScenes();
  for (const std::string& name : SceneTable::names())
    hooks.scenes[name] = [name](int arg) { return SceneTable::build(name, arg); };
  // The scenes that take the map number: out of range it would be stored as the
  // next battle's map.
  hooks.sceneArgs[SceneName::kChooseCharacterScene] = {1, Settings::kMaps};
  hooks.sceneArgs[SceneName::kShopScene] = {1, Settings::kMaps};
  // The engine's own test card, for checking the engine apart from the game.
  hooks.scenes["TestCardScene"] = [](int) { return eng::TestCardScene::create(); };

  hooks.flags.push_back({"--grant-coins", "N", "answer each coin purchase with N coins",
                         [](const std::string& v, std::string& error) {
                           long long n = 0;
                           if (!eng::parseInt(v, 0, INT_MAX, n)) {
                             error = "--grant-coins " + v + ": expected a whole number of coins";
                             return false;
                           }
                           DesktopHost::shared()->setGrantCoins(static_cast<int>(n));
                           return true;
                         }});

  hooks.flags.push_back({"--stretch", "", "stretch the frame over the whole window, no bars",
                         [](const std::string&, std::string&) {
                           AppDelegate::setStretch(true);
                           return true;
                         }});
  // The bars are the default now; older scripts and menu entries still pass it.
  hooks.flags.push_back({"--letterbox", "", "keep the 3:5 frame inside black bars (the default)",
                         [](const std::string&, std::string&) { return true; }});
  hooks.flags.push_back({"--reduced-flashing", "",
                         "soften the hurt flash and the blinking banners (kept)",
                         [](const std::string&, std::string&) {
                           AppDelegate::setReducedFlashingAtStart(true);
                           return true;
                         }});
  hooks.flags.push_back({"--no-reduced-flashing", "", "flash and blink in full again (kept)",
                         [](const std::string&, std::string&) {
                           AppDelegate::setReducedFlashingAtStart(false);
                           return true;
                         }});

  hooks.makeAutopilot = [] { return std::make_unique<Autopilot>(); };

  hooks.host.calls = [] { return DesktopHost::shared()->calls(); };
  // A --record run and the free-play battle's own recording both hear of
  // every purchase the game takes over.
  static std::function<void(int, int)> sessionWatcher;
  EGScene::setPurchaseWatcher([](int a, int b) {
    if (sessionWatcher) sessionWatcher(a, b);
    RunRecording::shared().purchaseTakenOver(a, b);
  });
  // Handed over only by a --record run, for as long as it records.
  hooks.host.watchPurchases = [](std::function<void(int, int)> watcher) {
    GameRuns::shared().setSessionRecorded(watcher != nullptr);
    sessionWatcher = std::move(watcher);
  };
  hooks.host.scripted = [] {
    DesktopHost::shared()->setScripted(true);
    DesktopHost::shared()->setDate(eng::Harness::kFixedDate);
  };
  hooks.host.setDate = [](const std::string& date) { return DesktopHost::shared()->setDate(date); };
  DesktopHost::shared()->setRuns(&GameRuns::shared());
  // F11 that the desktop refuses answers on screen, not only on stderr.
  eng::View::setFullscreenRefusedHandler([] {
    if (!tellFullscreenRefused()) tellFullscreenRefusedLater();
  });
  hooks.watchReplay = [](const std::string& text) { return WatchSession::startStandalone(text); };
  // The card is no game scene: the game banks the coins, the card counts the result.
  hooks.host.purchase = [](int a, int b) {
    TAVIKJniHelper::onSMSResultCallback(a, b);
    eng::TestCardScene::deliverPurchase(a, b);
  };
  return hooks;
}
