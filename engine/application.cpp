#include "engine/application.h"

#include "engine/director.h"

namespace eng {

namespace {
Application* g_instance = nullptr;
std::function<void(bool)>& watcher() {
  static std::function<void(bool)> w;
  return w;
}
}  // namespace

Application::Application() { g_instance = this; }

Application::~Application() {
  if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

void Application::enterBackground() {
  // While a replay plays, the window's moments are the player's, not the game's.
  if (Director* d = Director::getInstance(); d->redirectsInput()) {
    d->getInputRedirect()->lifecycle(true);
    return;
  }
  // The game's own handlers run between two steps: what they show counts.
  Director::getInstance()->markFrameChanged();
  if (watcher()) watcher()(true);
  if (g_instance) g_instance->applicationDidEnterBackground();
}

void Application::enterForeground() {
  if (Director* d = Director::getInstance(); d->redirectsInput()) {
    d->getInputRedirect()->lifecycle(false);
    return;
  }
  Director::getInstance()->markFrameChanged();
  if (watcher()) watcher()(false);
  if (g_instance) g_instance->applicationWillEnterForeground();
}

void Application::setLifecycleWatcher(std::function<void(bool)> w) { watcher() = std::move(w); }

}  // namespace eng
