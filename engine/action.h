// Timed actions run on nodes by the action manager, one step per frame.
// Every action is reference counted; `create` hands it to the release pool and
// Node::runAction keeps it alive while it runs. An action instance runs on one
// node at a time (build a new one for each node).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace eng {

class Node;

// Seconds given as a float, read as the decimal the caller wrote: 0.1f is
// taken as 0.1, not 0.100000001, so 6 frames of 1/60 s reach it exactly.
inline double secondsFromFloat(float seconds) { return shortestDouble(seconds); }
// How close to its end a span of time counts as reached: sums of 1/60 drift by
// far less, and a whole frame is far more.
inline double timeTolerance(double span) { return 1e-9 + span * 2e-7; }
// Whether `elapsed` counts as the end of `span`; an endless span is never
// reached.
inline bool spanReached(double elapsed, double span) {
  return elapsed >= span - timeTolerance(span);
}

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isDone() const { return done_; }
  // Seconds; infinity for actions that never end on their own.
  virtual double getDuration() const { return 0; }

  // --- engine-internal ---
  // Binds the action to its node and takes the start values; also restarts a
  // finished action (Repeat does that).
  virtual void startWithTarget(Node* target);
  // Advances by dt seconds. Returns kRunning while the action goes on, else the
  // time left over after it finished (>= 0), which a sequence hands to the next
  // action in the same frame.
  virtual double step(double dt) = 0;
  // Ends the action early or after it finished; composites pass it on.
  virtual void stop();
  bool isStopped() const { return stopped_; }
  static constexpr double kRunning = -1.0;

  // Set while an action manager holds the action.
  bool isScheduled() const { return scheduled_; }
  void setScheduled(bool s) { scheduled_ = s; }

 protected:
  Action() = default;

  Node* target_ = nullptr;  // not retained: the action manager holds the node
  int tag_ = kInvalidTag;
  bool done_ = false;
  bool stopped_ = false;
  bool scheduled_ = false;
};

class FiniteTimeAction : public Action {
 public:
  double getDuration() const override { return duration_; }

 protected:
  explicit FiniteTimeAction(double d) : duration_(d) {}
  double duration_ = 0;
};

// Runs over a duration; subclasses draw progress t in 0..1 in update(t).
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  double getElapsed() const { return elapsed_; }

 protected:
  explicit ActionInterval(double seconds) : FiniteTimeAction(seconds) {}
  // t is exactly 1.0 in the step that ends the action.
  virtual void update(double t) { (void)t; }
  double elapsed_ = 0;
};

// Happens at once when reached.
class ActionInstant : public FiniteTimeAction {
 public:
  double step(double dt) override;

 protected:
  ActionInstant() : FiniteTimeAction(0) {}
  virtual void execute() = 0;
};

// --- basic interval actions ---

// Moves by a displacement from where the node is when the move starts. Other
// position changes meanwhile (a drag, a second move) add to it.
class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, Vec2 delta);
  void startWithTarget(Node* target) override;

 protected:
  MoveBy(float d, Vec2 delta) : ActionInterval(secondsFromFloat(d)), delta_(delta) {}
  void update(double t) override;
  // Where the move ends if nothing else moved the node.
  virtual Vec2 endPosition() const { return start_ + delta_; }
  Vec2 delta_;
  Vec2 start_;     // start, shifted by outside moves
  Vec2 origin_;    // start as first taken
  Vec2 previous_;  // what this action set last
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, Vec2 position);
  void startWithTarget(Node* target) override;

 protected:
  MoveTo(float d, Vec2 end) : MoveBy(d, Vec2()), end_(end) {}
  Vec2 endPosition() const override;
  Vec2 end_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;

 protected:
  ScaleTo(float d, float sx, float sy)
      : ActionInterval(secondsFromFloat(d)), endX_(sx), endY_(sy) {}
  void update(double t) override;
  float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Degrees, clockwise, added to the rotation at start.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  void startWithTarget(Node* target) override;

 protected:
  RotateBy(float d, float delta) : ActionInterval(secondsFromFloat(d)), delta_(delta) {}
  void update(double t) override;
  float start_ = 0, delta_;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;

 protected:
  FadeTo(float d, uint8_t to) : ActionInterval(secondsFromFloat(d)), to_(to) {}
  void update(double t) override;
  uint8_t from_ = 255, to_;
};

// Hides and shows the node `times` times over the duration: each of the
// `times` slices is hidden for its first half and shown for the second. The
// visibility the node had at start comes back at the end (or when stopped).
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int times);
  void startWithTarget(Node* target) override;
  void stop() override;

 protected:
  Blink(float d, int times) : ActionInterval(secondsFromFloat(d)), times_(times) {}
  void update(double t) override;
  int times_;
  bool original_ = true;
  bool restored_ = true;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);

 protected:
  explicit DelayTime(float d) : ActionInterval(secondsFromFloat(d)) {}
};

// --- frame animation ---

// Picture files shown one after another, `delay` seconds each.
class Animation : public Ref {
 public:
  // printf pattern with one %d, numbers first..last: ("ex%d.png", 1, 8, 0.08f).
  static Animation* createWithFiles(const char* pattern, int first, int last, float delayPerFrame);
  static Animation* create(const std::vector<std::string>& files, float delayPerFrame);
  const std::vector<std::string>& getFrames() const { return frames_; }
  double getDelayPerUnit() const { return delay_; }
  double getDuration() const { return delay_ * static_cast<double>(frames_.size()); }

 private:
  Animation() = default;
  std::vector<std::string> frames_;
  double delay_ = 0;
};

// Frame i is shown from i * delay on; each change sets the sprite's picture and
// resets its rectangle to the new picture. Runs on sprites only (else no-op).
// The last frame stays when the animation ends.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  ~Animate() override;
  void startWithTarget(Node* target) override;
  Animation* getAnimation() const { return animation_; }

 protected:
  explicit Animate(Animation* a);
  void update(double t) override;
  Animation* animation_;  // retained
  int shown_ = -1;
};

// From the bar's percentage at start to `percent`. Runs on ProgressTimer only.
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent);
  void startWithTarget(Node* target) override;

 protected:
  ProgressTo(float d, float to) : ActionInterval(secondsFromFloat(d)), to_(to) {}
  void update(double t) override;
  float from_ = 0, to_;
};

// --- easing ---

class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;
  FiniteTimeAction* getInnerAction() const { return inner_; }

 protected:
  explicit ActionEase(FiniteTimeAction* inner);
  virtual double ease(double t) const = 0;
  FiniteTimeAction* inner_;  // retained
  double eased_ = 0;         // eased progress handed to the inner action so far
  bool innerDone_ = false;
};

// t^4: slow start.
class EaseQuarticActionIn : public ActionEase {
 public:
  static EaseQuarticActionIn* create(FiniteTimeAction* inner);

 protected:
  using ActionEase::ActionEase;
  double ease(double t) const override { return t * t * t * t; }
};

// 1 - (1 - t)^4: fast start, slow end.
class EaseQuarticActionOut : public ActionEase {
 public:
  static EaseQuarticActionOut* create(FiniteTimeAction* inner);

 protected:
  using ActionEase::ActionEase;
  double ease(double t) const override {
    const double u = 1.0 - t;
    return 1.0 - u * u * u * u;
  }
};

// --- composites ---

// One after another. Time left over when one ends goes to the next in the same
// frame, and instant actions run as soon as they are reached.
class Sequence : public ActionInterval {
 public:
  // Null arguments are skipped, so Sequence::create(a, b, nullptr) also works.
  template <class... A,
            class = std::enable_if_t<(std::is_convertible_v<A, FiniteTimeAction*> && ...)>>
  static Sequence* create(A... actions) {
    return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  ~Sequence() override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 protected:
  explicit Sequence(std::vector<FiniteTimeAction*> actions, double duration);
  std::vector<FiniteTimeAction*> actions_;  // retained
  size_t index_ = 0;
  bool childStarted_ = false;
};

// All at once; ends with the longest.
class Spawn : public ActionInterval {
 public:
  template <class... A,
            class = std::enable_if_t<(std::is_convertible_v<A, FiniteTimeAction*> && ...)>>
  static Spawn* create(A... actions) {
    return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 protected:
  explicit Spawn(std::vector<FiniteTimeAction*> actions, double duration);
  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<bool> finished_;
};

// Runs the inner action `times` times, each restart taking the time left over.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* inner, unsigned times);
  ~Repeat() override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 protected:
  Repeat(FiniteTimeAction* inner, unsigned times);
  FiniteTimeAction* inner_;  // retained
  unsigned times_;
  unsigned count_ = 0;
};

// Restarts the inner action whenever it ends, carrying the time left over.
// An inner action of no duration runs once a frame.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(FiniteTimeAction* inner);
  ~RepeatForever() override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;
  double getDuration() const override;

 protected:
  explicit RepeatForever(FiniteTimeAction* inner);
  FiniteTimeAction* inner_;  // retained
  bool instant_ = false;
};

// --- instant actions ---

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);

 protected:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  void execute() override;
  std::function<void()> fn_;
};

// A call-back that receives the node the action runs on.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);

 protected:
  explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
  void execute() override;
  std::function<void(Node*)> fn_;
};

// Removes the node from its parent with clean-up (which stops its actions).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();

 protected:
  RemoveSelf() = default;
  void execute() override;
};

class Show : public ActionInstant {
 public:
  static Show* create();

 protected:
  Show() = default;
  void execute() override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();

 protected:
  Hide() = default;
  void execute() override;
};

}  // namespace eng
