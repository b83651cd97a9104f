// Runs one scene at a time at a fixed step of 1/60 s. Input and work posted
// from other threads are delivered at the start of the next step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace eng {

class ActionManager;
class Scheduler;
class Renderer;
class View;

class Director {
 public:
  static Director* getInstance();
  static constexpr float kFrameTime = 1.0f / 60.0f;
  static constexpr double kFrameTimeD = 1.0 / 60.0;

  // The window (or off-screen frame) and its design resolution.
  View* getOpenGLView() const { return view_; }
  void setOpenGLView(View* view);  // not owned
  Renderer* getRenderer() const;   // the view's renderer, or null
  Size getVisibleSize() const;     // the design resolution, 480 x 800 for the game

  void runWithScene(Scene* scene);
  // Replaces at once (no fade). For a fade, pass a TransitionFade.
  void replaceScene(Scene* scene);
  // The running scene; during a fade the transition itself.
  Scene* getRunningScene() const { return running_.get(); }

  // Stop and start the main loop: while stopped, steps neither tick nor draw.
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // One fixed step: posted work, queued input, then actions, per-frame updates
  // and timers, then the release pool. Does not draw.
  void step();
  // Draws the running scene into the view's renderer and presents it.
  void drawScene();
  // Draws the running scene into `renderer` (used for screenshots).
  void drawSceneInto(Renderer& renderer);
  uint64_t getTotalFrames() const { return frames_; }

  // Input, queued and delivered at the start of the next step. Locations are in
  // the design frame. Ignored while a fade runs.
  void queueTouch(TouchPhase phase, int id, Vec2 location);
  void queueKey(KeyCode code, bool pressed);
  // Thread-safe: runs fn on the main loop at the start of the next step.
  void runOnMainThread(std::function<void()> fn);

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actions_.get(); }
  EventDispatcher* getEventDispatcher() const { return events_.get(); }

  // Drops the running scene and everything scheduled: the end of a run, and
  // between tests.
  void reset();

 private:
  Director();
  ~Director();
  void setNextScene();

  View* view_ = nullptr;
  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  bool animating_ = true;
  uint64_t frames_ = 0;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<EventDispatcher> events_;

  struct QueuedInput {
    bool isKey;
    TouchPhase phase;
    int id;
    Vec2 location;
    KeyCode key;
    bool pressed;
  };
  std::vector<QueuedInput> input_;
  std::vector<Touch> touches_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
};

// Fades the running scene out to black and the next one in, over `duration`.
// While it runs, it is the running scene and input is ignored.
class TransitionFade : public Scene {
 public:
  static TransitionFade* create(float duration, Scene* next);
  const char* className() const override { return "TransitionFade"; }
  bool isTransition() const override { return true; }
  // ... implementation details are the engine's
 protected:
  TransitionFade() = default;
};

}  // namespace eng
