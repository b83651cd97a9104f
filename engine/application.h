// The application object: the game derives from it and the runner calls its
// three lifecycle moments on the main-loop thread.
#pragma once

#include <functional>

namespace eng {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one live application, or null.
  static Application* getInstance();

  // After start-up: make the view if there is none, run the first scene.
  virtual bool applicationDidFinishLaunching() = 0;
  // The window was minimised (the phone app went to the background).
  virtual void applicationDidEnterBackground() = 0;
  // The window was restored.
  virtual void applicationWillEnterForeground() = 0;

  // The way the window and the harness reach those two moments: the watcher
  // hears of it first (a recording of the run), then the application.
  static void enterBackground();
  static void enterForeground();
  // One watcher, or null; `background` says which moment it was.
  static void setLifecycleWatcher(std::function<void(bool background)> watcher);
};

}  // namespace eng
