/*
 * Connects the game to the engine: the delegate prepares the view, runs the first scene and
 * handles the move to and from the background, while makeGameHooks() hands the runner its
 * callbacks. That function registers the scene builders before it reads the table's names, because
 * the scene hooks are made from those names. The builders share one signature with an int, which
 * the character and shop scenes take as a map and the others here ignore.
 */
#include "shell/app_delegate.h"

#include <cstdio>

#include "battle/game_scene.h"
#include "economy/choose_character_scene.h"
#include "economy/shop_scene.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/view.h"
#include "menus/choose_game_type.h"
#include "menus/choose_map_scene.h"
#include "menus/game_begin.h"
#include "menus/game_end.h"
#include "menus/help_scene.h"
#include "menus/home_scene.h"
#include "shell/desktop_host.h"
#include "shell/scene_table.h"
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
  // Scenes lay themselves out in these units whatever the window's size; in the 240 x 400 window
  // made above, 2 design units cover 1 window unit.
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
  // The application is made only when this hook is called, so the scenes below are registered
  // before it exists.
  hooks.makeApplication = []() -> eng::Application* {
    std::fprintf(stderr, "pelvaro: starting\n");
    return new AppDelegate();
  };
  SceneTable::add(SceneName::kGameBegin, [](int) -> eng::Scene* { return GameBegin::scene(); });
  SceneTable::add(SceneName::kHomeScene, [](int) -> eng::Scene* { return HomeScene::scene(); });
  SceneTable::add(SceneName::kChooseGameType,
                  [](int) -> eng::Scene* { return ChooseGameType::scene(); });
  SceneTable::add(SceneName::kChooseMapScene,
                  [](int) -> eng::Scene* { return ChooseMapScene::scene(); });
  SceneTable::add(SceneName::kChooseCharacterScene,
                  [](int map) -> eng::Scene* { return ChooseCharacterScene::scene(map); });
  SceneTable::add(SceneName::kShopScene,
                  [](int map) -> eng::Scene* { return ShopScene::scene(map); });
  SceneTable::add(SceneName::kGameScene, [](int) -> eng::Scene* { return GameScene::scene(); });
  SceneTable::add(SceneName::kHelpScene, [](int) -> eng::Scene* { return HelpScene::scene(); });
  SceneTable::add(SceneName::kGameEnd, [](int) -> eng::Scene* { return GameEnd::scene(); });
  // Each hook holds its own copy of the name and builds a new request to the table on every call.
  // A scene added to the table after this loop gets no hook.
  for (const std::string& name : SceneTable::names())
    hooks.scenes[name] = [name](int arg) { return SceneTable::build(name, arg); };
  hooks.hostCalls = [] { return DesktopHost::shared()->calls(); };
  // Takes the same path as a grant paid by the desktop host's worker thread.
  hooks.purchase = [](int a, int b) { TAVIKJniHelper::onSMSResultCallback(a, b); };
  hooks.grantCoins = [](int coins) { DesktopHost::shared()->setGrantCoins(coins); };
  return hooks;
}
