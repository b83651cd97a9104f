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
bool g_stretch = false;
std::optional<bool> g_reducedFlashing;
}  // namespace

// A coin grant still waiting must not outlive the game it would be paid into.
AppDelegate::~AppDelegate() {
  DesktopHost::shared()->shutdown();
  // Neither a battle's recording nor a watched one outlives the game.
  RunRecording::shared().stop();
  WatchSession::shutdown();
  g_stretch = false;
}

void AppDelegate::setStretch(bool on) { g_stretch = on; }

void AppDelegate::setReducedFlashingAtStart(std::optional<bool> on) { g_reducedFlashing = on; }

bool AppDelegate::applicationDidFinishLaunching() {
  // Once given, kept: the flag need not be passed again.
  if (g_reducedFlashing) Settings::reducedFlashing.set(*g_reducedFlashing);
  g_reducedFlashing.reset();
  auto* director = eng::Director::getInstance();
  eng::View* view = director->getOpenGLView();
  // On the phone the host made the view already, and the frame fills its
  // screen. A desktop window takes any size and goes fullscreen on any
  // screen: there the frame keeps its shape between black bars, unless the
  // player asked for the stretch.
  bool desktop = false;
  if (!view) {
    view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
    view->setIcon(kWindowIcon, kWindowIconSize);
    director->setOpenGLView(view);
    desktop = true;
  }
  view->setDesignResolutionSize(
      kDesignSize.width, kDesignSize.height,
      desktop && !g_stretch ? eng::ResolutionPolicy::SHOW_ALL : eng::ResolutionPolicy::EXACT_FIT);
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
