#include "shell/app_delegate.h"

#include <cstdio>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/view.h"
#include "menus/game_begin.h"
#include "menus/home_scene.h"
#include "shell/desktop_host.h"
#include "shell/tavik_jni_helper.h"

// A coin grant still waiting must not outlive the game it would be paid into.
AppDelegate::~AppDelegate() { DesktopHost::shared()->shutdown(); }

bool AppDelegate::applicationDidFinishLaunching() {
  auto* director = eng::Director::getInstance();
  eng::View* view = director->getOpenGLView();
  if (!view) {
    // A desktop run; on the phone the host made the view already.
    view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
    director->setOpenGLView(view);
  }
  view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
  director->runWithScene(GameBegin::scene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  eng::Director::getInstance()->stopAnimation();
  eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
  eng::Director::getInstance()->startAnimation();
  eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}

eng::GameHooks makeGameHooks() {
  eng::GameHooks hooks;
  hooks.makeApplication = []() -> eng::Application* {
    std::fprintf(stderr, "pelvaro: starting\n");
    return new AppDelegate();
  };
  hooks.scenes["GameBegin"] = [](int) -> eng::Scene* { return GameBegin::scene(); };
  hooks.scenes["HomeScene"] = [](int) -> eng::Scene* { return HomeScene::scene(); };
  hooks.hostCalls = [] { return DesktopHost::shared()->calls(); };
  hooks.purchase = [](int a, int b) { TAVIKJniHelper::onSMSResultCallback(a, b); };
  hooks.grantCoins = [](int coins) { DesktopHost::shared()->setGrantCoins(coins); };
  return hooks;
}
