// Runs one scene at a time at a fixed step of 1/60 s. Input and work posted
// from other threads are delivered at the start of the next step.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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

// Presses like a player (an autopilot): asked at the start of every step,
// before anything of that step, so what it queues there is delivered in it.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void beforeStep() = 0;
  // It is being switched off: lift whatever it holds down.
  virtual void letGo() {}
};

// Watches the steps and the input queue: a recording of the run.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  // Step number `step` (counted from 1 since the last reset) begins; input
  // queued from here on is delivered in the step after it.
  virtual void stepBegins(uint64_t step) = 0;
  // That step is over; until the next begins, work run on the main loop (a
  // purchase handed over in the background) comes between two steps.
  virtual void stepEnds(uint64_t) {}
  virtual void touchQueued(TouchPhase phase, int id, Vec2 location) = 0;
  virtual void keyQueued(KeyCode code, bool pressed) = 0;
  // A stick or trigger moved; the value as the director keeps it.
  virtual void axisQueued(PadAxis, float) {}
};

// While a replay plays in the window, the player's own mouse, keys and
// window moments go here instead of into the game, which hears only the
// replay (the watch controls take them).
class InputRedirect {
 public:
  virtual ~InputRedirect() = default;
  virtual void touch(TouchPhase phase, int id, Vec2 location) = 0;
  virtual void key(KeyCode code, bool pressed) = 0;
  // The window lost or got back the focus, or was minimised or restored.
  virtual void lifecycle(bool background) { (void)background; }
};

class Director {
 public:
  static Director* getInstance();
  static constexpr float kFrameTime = 1.0f / 60.0f;
  static constexpr double kFrameTimeD = 1.0 / 60.0;

  // The window (or off-screen frame) and its design resolution.
  View* getOpenGLView() const { return view_; }
  void setOpenGLView(View* view);  // not owned
  Renderer* getRenderer() const;   // the view's renderer, or null
  // The view's design resolution; without a view, the default design size.
  Size getVisibleSize() const;
  // The frame the game lays itself out in, for scenes built before a view has
  // a design resolution. None until the game sets one.
  void setDefaultDesignSize(Size size) { defaultDesign_ = size; }
  Size getDefaultDesignSize() const { return defaultDesign_; }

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
  // and timers, then the release pool. Does not draw. While the loop is
  // stopped only the posted work runs.
  void step();
  // Only the work posted from other threads; true if there was any.
  bool runPostedWork();
  // Whether anything that can change the drawn frame happened since the last
  // call: posted work, input, a scene given or replaced, an action stepped, a
  // per-frame update or a timer ran, a new view. Clears it. A window loop that
  // draws only then skips the frames of a still screen.
  bool takeFrameChanged();
  // Something outside the steps changed the frame (the window was exposed or
  // resized).
  void markFrameChanged() { noteChange(); }
  // Counts all that takeFrameChanged tells of, as it happens: in a step the
  // input and the actions before the timers, each update and timer as it
  // runs. A look at the scene that finds the count where it left it finds the
  // scene as it left it, and need not look again.
  uint64_t getChangeCount() const;
  // Draws the running scene into the view's renderer and presents it.
  void drawScene();
  // Draws the running scene into `renderer` (used for screenshots).
  void drawSceneInto(Renderer& renderer);
  uint64_t getTotalFrames() const { return frames_; }
  // Every step since the last reset, also those taken while stopped.
  uint64_t getSteps() const { return steps_; }
  // Neither is owned; null removes it. reset() removes both.
  void setInputSource(InputSource* source) { inputSource_ = source; }
  InputSource* getInputSource() const { return inputSource_; }
  void setInputObserver(InputObserver* observer) { inputObserver_ = observer; }

  // Input that does not come from the input source during its turn goes to
  // `redirect` instead of the queue while one is set (not owned; null: none).
  void setInputRedirect(InputRedirect* redirect) { redirect_ = redirect; }
  InputRedirect* getInputRedirect() const { return redirect_; }
  // Whether input from outside (the window, the harness) is taken away from
  // the game now: a redirect is set and the input source is not in its turn.
  bool redirectsInput() const { return redirect_ && !sourceTurn_; }

  // Drawn over the running scene but no part of it, so no digest or scene
  // dump sees it (a replay's controls). Retained; null removes it.
  void setOverlay(Node* overlay);
  Node* getOverlay() const { return overlay_.get(); }

  // Held: a step runs only the posted work; the game stands still and the
  // steps are not counted (a paused replay).
  void setHeld(bool held) {
    paused_ = held;
    noteChange();
  }
  bool isHeld() const { return paused_; }
  // How many steps the window loop runs in 1/60 s of real time (a replay
  // watched at 2x or 4x); at least 1.
  void setPace(int stepsPerFrame) { pace_ = stepsPerFrame < 1 ? 1 : stepsPerFrame; }
  int getPace() const { return pace_; }

  // Ends the run as closing the window does: the window loop and the harness
  // stop once the current step is over.
  void end() { ending_ = true; }
  bool isEnding() const { return ending_; }

  // Input, queued and delivered at the start of the next step. Locations are in
  // the design frame. Ignored while a fade runs.
  void queueTouch(TouchPhase phase, int id, Vec2 location);
  void queueKey(KeyCode code, bool pressed);
  void queueAxis(PadAxis axis, float value);
  // What is held now, as of the input delivered so far: a key pressed and not
  // yet released, a stick's position (0 when no gamepad is there). Kept up to
  // date while the loop is stopped or a fade runs, so that no key sticks.
  bool isKeyPressed(KeyCode code) const;
  float getAxis(PadAxis axis) const;
  // True once a touch has come down (also during a fade or while stopped),
  // until the game takes it back because keys took over: a game hides what
  // shows the keys' focus meanwhile.
  bool isPointing() const { return pointing_; }
  void setPointing(bool pointing) {
    pointing_ = pointing;
    noteChange();
  }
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
  void stepBody();
  void deliverInput();
  // The frame may have changed: for the window loop and for getChangeCount.
  void noteChange() {
    frameChanged_ = true;
    ++changes_;
  }

  View* view_ = nullptr;
  Size defaultDesign_;
  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  bool animating_ = true;
  bool frameChanged_ = true;
  uint64_t changes_ = 0;    // the director's part of getChangeCount
  bool sceneGone_ = false;  // a scene left: let its pictures go after the pool
  uint64_t frames_ = 0;
  uint64_t steps_ = 0;
  InputSource* inputSource_ = nullptr;
  InputObserver* inputObserver_ = nullptr;
  InputRedirect* redirect_ = nullptr;
  bool sourceTurn_ = false;  // the input source is queueing its input
  RefPtr<Node> overlay_;
  bool paused_ = false;  // held
  int pace_ = 1;
  bool ending_ = false;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<EventDispatcher> events_;

  struct QueuedInput {
    enum class Kind { Touch, Key, Axis } kind;
    TouchPhase phase;
    int id;
    Vec2 location;
    KeyCode key;
    bool pressed;
    PadAxis axis;
    float value;
  };
  std::vector<QueuedInput> input_;
  // Held keys and stick positions, updated as the queue is delivered.
  void applyHeld(const QueuedInput& q);
  std::vector<KeyCode> held_;
  bool pointing_ = false;
  float axes_[static_cast<int>(PadAxis::COUNT)] = {};
  // Fingers down, by the id the platform gave them. A Touch carries the
  // lowest id not in use by another finger, as phones number them.
  std::map<int, std::unique_ptr<Touch>> touches_;
  std::vector<std::unique_ptr<Touch>> liftedTouches_;  // alive until their event is over
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
};

// Fades the running scene out to black and the next one in, over `duration`.
// While it runs, it is the running scene and input is ignored.
// The incoming scene enters when the fade starts, so its actions and timers
// run during it; the outgoing one keeps running until the end and then exits
// and is cleaned up. First half: the outgoing scene darkens to black; second
// half: the incoming one comes up from black.
class TransitionFade : public Scene {
 public:
  static TransitionFade* create(float duration, Scene* next);
  const char* className() const override { return "TransitionFade"; }
  bool isTransition() const override { return true; }
  ~TransitionFade() override;

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void update(float dt) override;
  void visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity) override;

  Scene* getInScene() const { return in_.get(); }
  Scene* getOutScene() const { return out_.get(); }
  double getDuration() const { return duration_; }
  double getElapsed() const { return elapsed_; }
  bool isFinished() const { return finished_; }

  // --- the director's side ---
  // The scene running when the fade starts; it is not entered again.
  void setOutScene(Scene* scene) { out_ = RefPtr<Scene>(scene); }
  // Hands over the incoming scene, which stays running.
  RefPtr<Scene> takeInScene();

 protected:
  TransitionFade() = default;

 private:
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
  double duration_ = 0.5;
  double elapsed_ = 0;
  bool finished_ = false;
};

}  // namespace eng
