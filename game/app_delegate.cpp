#include "game/app_delegate.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/view.h"
#include "game/game_hooks.h"
#include "menus/game_begin.h"
#include "shell/desktop_host.h"

// Built from the desktop icon (see game/CMakeLists.txt).
extern const unsigned char kWindowIcon[];
extern const unsigned long kWindowIconSize;

// A coin grant still waiting must not outlive the game it would be paid into.
AppDelegate::~AppDelegate() { DesktopHost::shared()->shutdown(); }

bool AppDelegate::applicationDidFinishLaunching() {
  auto* director = eng::Director::getInstance();
  eng::View* view = director->getOpenGLView();
  if (!view) {
    // A desktop run; on the phone the host made the view already.
    view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
    view->setIcon(kWindowIcon, kWindowIconSize);
    director->setOpenGLView(view);
  }
  view->setDesignResolutionSize(kDesignSize.width, kDesignSize.height,
                                eng::ResolutionPolicy::EXACT_FIT);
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
