#include "game/app_delegate.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/view.h"
#include "game/game_hooks.h"
#include "game/run_recording.h"
#include "game/watch_session.h"
#include "menus/game_begin.h"
#include "shell/desktop_host.h"
#include "shell/score_board.h"
#include "shell/settings_keys.h"

// Built from the desktop icon (see game/CMakeLists.txt).
extern const unsigned char kWindowIcon[];
extern const unsigned long kWindowIconSize;

namespace {
bool g_letterbox = false;
std::optional<bool> g_reducedFlashing;
}  // namespace

// A coin grant still waiting must not outlive the game it would be paid into.
AppDelegate::~AppDelegate() {
  DesktopHost::shared()->shutdown();
  // Neither a battle's recording nor a watched one outlives the game.
  RunRecording::shared().stop();
  WatchSession::shutdown();
  g_letterbox = false;
}

void AppDelegate::setLetterbox(bool on) { g_letterbox = on; }

void AppDelegate::setReducedFlashingAtStart(std::optional<bool> on) { g_reducedFlashing = on; }

bool AppDelegate::applicationDidFinishLaunching() {
  // Once given, kept: the flag need not be passed again.
  if (g_reducedFlashing) Settings::reducedFlashing.set(*g_reducedFlashing);
  g_reducedFlashing.reset();
  auto* director = eng::Director::getInstance();
  eng::View* view = director->getOpenGLView();
  if (!view) {
    // A desktop run; on the phone the host made the view already.
    view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
    view->setIcon(kWindowIcon, kWindowIconSize);
    director->setOpenGLView(view);
  }
  view->setDesignResolutionSize(
      kDesignSize.width, kDesignSize.height,
      g_letterbox ? eng::ResolutionPolicy::SHOW_ALL : eng::ResolutionPolicy::EXACT_FIT);
  // Recordings left by a game killed between a file and its board entry.
  ScoreBoard::shared().sweep();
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
