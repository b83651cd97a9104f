#include "engine/director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action_manager.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "engine/texture.h"
#include "engine/verbose.h"
#include "engine/view.h"

namespace eng {

namespace {

// Under --verbose: the scene that now takes input, and every finger that comes
// down or lifts, so that a test driving the real window waits on what the game
// did instead of on the clock.
void tellScene(const Scene* scene) {
  if (isVerbose() && scene && !scene->isTransition())
    std::fprintf(stderr, "scene: %s\n", scene->className());
}

void tellTouch(TouchPhase phase, Vec2 location, const char* ignored) {
  if (!isVerbose() || (phase != TouchPhase::Began && phase != TouchPhase::Ended)) return;
  std::fprintf(stderr, "touch %s at %.0f,%.0f%s%s\n", phase == TouchPhase::Began ? "down" : "up",
               location.x, location.y, ignored ? ": ignored, " : "", ignored ? ignored : "");
}

}  // namespace

Director* Director::getInstance() {
  // Never destroyed: nodes must not be released during static destruction.
  // reset() empties it at the end of a run.
  static Director* instance = new Director();
  return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::setOpenGLView(View* view) {
  view_ = view;
  noteChange();
}

Renderer* Director::getRenderer() const { return view_ ? view_->getRenderer() : nullptr; }

Size Director::getVisibleSize() const {
  if (view_) {
    const Size s = view_->getDesignResolutionSize();
    if (s.width > 0 && s.height > 0) return s;
  }
  return defaultDesign_;
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  next_ = RefPtr<Scene>(scene);
  setNextScene();
  noteChange();
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  next_ = RefPtr<Scene>(scene);
}

void Director::setNextScene() {
  RefPtr<Scene> next = std::move(next_);
  if (!next || next.get() == running_.get()) return;
  RefPtr<Scene> old = running_;
  auto* oldFade = old && old->isTransition() ? static_cast<TransitionFade*>(old.get()) : nullptr;

  if (oldFade && oldFade->getInScene() == next.get()) {
    // The fade is over: its incoming scene is already running.
    running_ = oldFade->takeInScene();
    oldFade->onExit();
    oldFade->cleanup();
    sceneGone_ = true;
    tellScene(running_.get());
    return;
  }

  if (next->isTransition()) {
    auto* fade = static_cast<TransitionFade*>(next.get());
    RefPtr<Scene> out = old;
    if (oldFade) {
      // A fade started during a fade: the first one ends here and its
      // incoming scene is the one that fades out.
      out = oldFade->takeInScene();
      oldFade->onExit();
      oldFade->cleanup();
    }
    if (fade->getInScene() == out.get()) {
      running_ = out;  // a fade to the scene already shown: nothing to do
      tellScene(running_.get());
      return;
    }
    fade->setOutScene(out.get());
    running_ = next;
    fade->onEnter();
    return;
  }

  if (old) {
    old->onExit();
    old->cleanup();
    sceneGone_ = true;
  }
  running_ = next;
  next->onEnter();
  tellScene(running_.get());
}

bool Director::runPostedWork() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    work.swap(posted_);
  }
  for (auto& fn : work) fn();
  if (work.empty()) return false;
  noteChange();
  return true;
}

void Director::setOverlay(Node* overlay) {
  overlay_ = RefPtr<Node>(overlay);
  noteChange();
}

void Director::step() {
  if (paused_) {
    // Paused replays still take a purchase the host hands over.
    runPostedWork();
    AutoreleasePool::drain();
    return;
  }
  if (inputSource_) {
    sourceTurn_ = true;
    inputSource_->beforeStep();
    sourceTurn_ = false;
  }
  if (paused_) {
    // The source held the game during its turn (a replay ended or paused).
    runPostedWork();
    AutoreleasePool::drain();
    return;
  }
  ++steps_;
  if (inputObserver_) inputObserver_->stepBegins(steps_);
  stepBody();
  if (inputObserver_) inputObserver_->stepEnds(steps_);
}

void Director::stepBody() {
  runPostedWork();

  if (!animating_) {
    for (const QueuedInput& q : input_) {
      if (q.kind == QueuedInput::Kind::Touch) tellTouch(q.phase, q.location, "the loop is stopped");
      applyHeld(q);
    }
    input_.clear();
    AutoreleasePool::drain();
    return;
  }

  // A scene given between two steps runs from this one.
  bool changed = !input_.empty() || next_;
  if (next_) setNextScene();
  deliverInput();
  changed |= actions_->update(kFrameTimeD);
  // Counted before the timers, so that a look among them sees it.
  if (changed) noteChange();
  if (scheduler_->update(kFrameTimeD)) frameChanged_ = true;
  if (next_) {
    setNextScene();
    noteChange();
  }
  ++frames_;
  AutoreleasePool::drain();
  if (sceneGone_) {
    // The scene that went has been freed with the pool: the pictures only it
    // drew go too, so memory follows the scene on screen and not the road.
    sceneGone_ = false;
    TextureCache::getInstance()->removeUnusedTextures();
  }
}

uint64_t Director::getChangeCount() const { return changes_ + scheduler_->getRunCount(); }

bool Director::takeFrameChanged() {
  const bool changed = frameChanged_;
  frameChanged_ = false;
  return changed;
}

void Director::deliverInput() {
  if (input_.empty()) return;
  std::vector<QueuedInput> queue;
  queue.swap(input_);
  const bool deliver = running_ && !running_->isTransition();
  const char* ignored = deliver ? nullptr : running_ ? "a fade runs" : "no scene runs";

  // Consecutive touches of one phase, one per finger, make one event.
  std::vector<Touch*> group;
  std::vector<int> groupIds;
  TouchPhase groupPhase = TouchPhase::Began;
  auto flush = [&]() {
    std::vector<Vec2> told;
    if (isVerbose())
      for (const Touch* t : group) told.push_back(t->getLocation());
    if (!group.empty() && deliver) events_->dispatchTouches(groupPhase, group);
    // Told once delivered: a button's press comes before the lift that made it.
    for (Vec2 at : told) tellTouch(groupPhase, at, ignored);
    group.clear();
    groupIds.clear();
    liftedTouches_.clear();
  };

  for (const QueuedInput& q : queue) {
    applyHeld(q);
    if (q.kind == QueuedInput::Kind::Axis) continue;
    if (q.kind == QueuedInput::Kind::Key) {
      flush();
      if (deliver) events_->dispatchKey(q.key, q.pressed);
      continue;
    }
    const bool sameFinger = std::find(groupIds.begin(), groupIds.end(), q.id) != groupIds.end();
    if (!group.empty() && (q.phase != groupPhase || sameFinger)) flush();
    auto it = touches_.find(q.id);
    Touch* touch = nullptr;
    switch (q.phase) {
      case TouchPhase::Began: {
        if (it != touches_.end()) {
          // A finger that comes down again without having lifted: end the old one.
          flush();
          Touch* stale = it->second.get();
          liftedTouches_.push_back(std::move(it->second));
          touches_.erase(it);
          groupPhase = TouchPhase::Cancelled;
          group.push_back(stale);
          flush();
        }
        int id = 0;
        while (std::any_of(touches_.begin(), touches_.end(),
                           [id](const auto& kv) { return kv.second->getId() == id; }))
          ++id;
        auto fresh = std::make_unique<Touch>(id, q.location);
        touch = fresh.get();
        touches_[q.id] = std::move(fresh);
        break;
      }
      case TouchPhase::Moved:
        if (it == touches_.end()) continue;
        touch = it->second.get();
        touch->moveTo(q.location);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        if (it == touches_.end()) continue;
        touch = it->second.get();
        touch->moveTo(q.location);
        liftedTouches_.push_back(std::move(it->second));
        touches_.erase(it);
        break;
    }
    groupPhase = q.phase;
    group.push_back(touch);
    groupIds.push_back(q.id);
  }
  flush();
}

void Director::drawScene() {
  Renderer* r = getRenderer();
  if (!r) return;
  drawSceneInto(*r);
  r->present();
}

void Director::drawSceneInto(Renderer& renderer) {
  renderer.clear(Color4B(0, 0, 0, 255));
  if (running_) running_->visit(renderer, Affine::identity(), 255);
  if (overlay_) overlay_->visit(renderer, Affine::identity(), 255);
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 location) {
  if (redirectsInput()) {
    redirect_->touch(phase, id, location);
    noteChange();
    return;
  }
  if (inputObserver_) inputObserver_->touchQueued(phase, id, location);
  input_.push_back(QueuedInput{QueuedInput::Kind::Touch, phase, id, location, KeyCode::KEY_NONE,
                               false, PadAxis::LEFT_X, 0});
}

void Director::queueKey(KeyCode code, bool pressed) {
  if (redirectsInput()) {
    redirect_->key(code, pressed);
    noteChange();
    return;
  }
  if (inputObserver_) inputObserver_->keyQueued(code, pressed);
  input_.push_back(QueuedInput{QueuedInput::Kind::Key, TouchPhase::Began, 0, Vec2(), code, pressed,
                               PadAxis::LEFT_X, 0});
}

void Director::queueAxis(PadAxis axis, float value) {
  if (axis == PadAxis::COUNT) return;
  value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  if (redirectsInput()) return;  // the watch controls have no use for sticks
  if (inputObserver_) inputObserver_->axisQueued(axis, value);
  input_.push_back(QueuedInput{QueuedInput::Kind::Axis, TouchPhase::Began, 0, Vec2(),
                               KeyCode::KEY_NONE, false, axis, value});
}

void Director::applyHeld(const QueuedInput& q) {
  if (q.kind == QueuedInput::Kind::Axis) {
    axes_[static_cast<int>(q.axis)] = q.value;
  } else if (q.kind == QueuedInput::Kind::Touch) {
    if (q.phase == TouchPhase::Began) pointing_ = true;
  } else if (q.kind == QueuedInput::Kind::Key) {
    auto it = std::find(held_.begin(), held_.end(), q.key);
    if (q.pressed && it == held_.end()) held_.push_back(q.key);
    if (!q.pressed && it != held_.end()) held_.erase(it);
  }
}

bool Director::isKeyPressed(KeyCode code) const {
  return std::find(held_.begin(), held_.end(), code) != held_.end();
}

float Director::getAxis(PadAxis axis) const {
  return axis == PadAxis::COUNT ? 0.0f : axes_[static_cast<int>(axis)];
}

void Director::runOnMainThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(fn));
}

void Director::reset() {
  noteChange();
  next_.reset();
  RefPtr<Scene> old = std::move(running_);
  if (old) {
    old->onExit();
    old->cleanup();
  }
  old.reset();
  actions_->removeAll();
  scheduler_->removeAll();
  events_->removeAll();
  input_.clear();
  held_.clear();
  pointing_ = false;
  std::fill(std::begin(axes_), std::end(axes_), 0.0f);
  touches_.clear();
  liftedTouches_.clear();
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.clear();
  }
  frames_ = 0;
  steps_ = 0;
  inputSource_ = nullptr;
  inputObserver_ = nullptr;
  // Not sourceTurn_: a source may reset the director during its own turn
  // (a replay that starts) and go on queueing.
  redirect_ = nullptr;
  overlay_.reset();
  paused_ = false;
  pace_ = 1;
  ending_ = false;
  animating_ = true;
  AutoreleasePool::drain();
  // What the pool freed may have held the last references to more.
  actions_->removeAll();
  scheduler_->removeAll();
  events_->removeAll();
  AutoreleasePool::drain();
}

}  // namespace eng
