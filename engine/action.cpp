/*
 * Runs timed changes on a node: moves, scales, turns, fades, frame pictures and call-backs, alone
 * or nested in composites. A composite drives its children with the same three calls it receives
 * itself: startWithTarget, step, stop. step answers kRunning or the seconds it did not use, and
 * the composite feeds those to the next child or round within the same frame. Interval actions
 * save the node's values at start and compute from them, so startWithTarget must come before the
 * first step and again before every rerun. Composites retain their children for their own lifetime
 * and test stopped_ after stepping one, because a call-back may stop the very action it runs
 * inside.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/node.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"

namespace eng {

namespace {

// Gives the new object to the release pool and returns it, so each create is one expression.
// Whoever keeps the action must retain it, as the composites below do in their constructors.
template <class T>
T* pooled(T* obj) {
  obj->autorelease();
  return obj;
}

// Returns b itself at the end, so float rounding cannot leave a value just beside its goal. Before
// that, a = 1, b = 3, t = 0.25 gives 1.5.
float lerp(float a, float b, double t) {
  if (t >= 1.0) return b;
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

// The duration of an action without an end. Spawn::step also uses it as the mark for "no child
// finished in this step".
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

// --- Action ---

void Action::startWithTarget(Node* target) {
  target_ = target;
  done_ = false;
  // Repeat and RepeatForever stop the inner action before each restart. If the flag stayed set, an
  // inner Sequence would give up after its first child in the second round.
  stopped_ = false;
}

// Sets only the flag: done_ stays as it was, so a stopped action need not be a finished one.
void Action::stop() { stopped_ = true; }

// --- ActionInterval ---

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

double ActionInterval::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  if (spanReached(elapsed_, duration_)) {
    done_ = true;
    update(1.0);
    // With a duration of 1 s and 1.02 s elapsed, 0.02 s go back to the caller. The tolerance can
    // end the action slightly early, and the max keeps that negative rest from being read as
    // kRunning.
    return std::max(0.0, elapsed_ - duration_);
  }
  // No division by zero here: a duration of 0 already counts as reached in the first step.
  update(elapsed_ / duration_);
  return kRunning;
}

// --- ActionInstant ---

double ActionInstant::step(double dt) {
  if (done_) return dt;
  // Set before execute(), so a step that comes back in from the call-back does not run it twice.
  // The whole dt is returned because an instant uses no time.
  done_ = true;
  execute();
  return dt;
}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, Vec2 delta) { return pooled(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = origin_ = previous_ = target->getPosition();
}

void MoveBy::update(double t) {
  // Whatever moved the node since our last step shifts the path with it.
  const Vec2 now = target_->getPosition();
  // Example: a move by 100 from 0 has set x to 40 and now finds 45. start_ becomes 5, so the move
  // ends at 105 and the outside 5 are kept.
  if (now != previous_) start_ = start_ + (now - previous_);
  Vec2 p;
  if (t >= 1.0) {
    p = endPosition();
  } else {
    p = Vec2(static_cast<float>(start_.x + static_cast<double>(delta_.x) * t),
             static_cast<float>(start_.y + static_cast<double>(delta_.y) * t));
  }
  target_->setPosition(p);
  // Read back instead of copied from p: if the node adjusts the position it is given, the next
  // step must not take that adjustment for an outside move.
  previous_ = target_->getPosition();
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
  return pooled(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Worked out at each start, because the way to end_ depends on where the node stands by then. In
  // a repeated out-and-back trip every round gets a fresh delta.
  delta_ = end_ - start_;
}

// start_ + (end_ - start_) can miss end_ by a rounding error, so end_ is returned itself. If
// outside moves shifted start_ by 5, the end shifts by the same 5.
Vec2 MoveTo::endPosition() const {
  // Exactly the target unless something else moved the node meanwhile.
  if (start_ == origin_) return end_;
  return end_ + (start_ - origin_);
}

// --- ScaleTo ---

ScaleTo* ScaleTo::create(float duration, float s) { return pooled(new ScaleTo(duration, s, s)); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  return pooled(new ScaleTo(duration, sx, sy));
}

// The scales are read here and not in create, since an earlier action of a sequence may have
// changed them by the time this one starts.
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(double t) {
  target_->setScaleX(lerp(startX_, endX_, t));
  target_->setScaleY(lerp(startY_, endY_, t));
}

// --- RotateBy ---

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
  return pooled(new RotateBy(duration, deltaDegrees));
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

// Each step writes an angle counted from start_, so a rotation set from outside meanwhile is
// overwritten, unlike in MoveBy. A rerun reads start_ anew and turns on from the angle reached.
void RotateBy::update(double t) {
  if (t >= 1.0) {
    target_->setRotation(start_ + delta_);
  } else {
    target_->setRotation(static_cast<float>(start_ + static_cast<double>(delta_) * t));
  }
}

// --- FadeTo ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return pooled(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(double t) {
  if (t >= 1.0) {
    target_->setOpacity(to_);
    return;
  }
  // Computed in double, so fading down works although both ends are unsigned: from 255 to 0 at t =
  // 0.5 gives 127.5, stored as 128.
  const double o = from_ + (static_cast<double>(to_) - from_) * t;
  target_->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(o, 0.0, 255.0))));
}

// --- Blink ---

Blink* Blink::create(float duration, int times) { return pooled(new Blink(duration, times)); }

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  original_ = target->isVisible();
  restored_ = false;
}

// With 2 blinks in 1 s a slice lasts 0.5 s: at 0.6 s, m is 0.1 and the node is hidden; at 0.8 s, m
// is 0.3 and it is shown. A count of 0 or less takes the first branch, which also keeps it out of
// the division.
void Blink::update(double t) {
  if (t >= 1.0 || times_ <= 0) {
    target_->setVisible(original_);
    restored_ = true;
    return;
  }
  const double slice = duration_ / times_;
  double m = std::fmod(elapsed_, slice);
  // A step that lands on a slice boundary belongs to the next slice.
  if (slice - m < timeTolerance(slice)) m = 0;
  target_->setVisible(m > slice / 2);
}

// Composites also call stop() on a child that has finished. restored_ then prevents a second
// restore, which could undo a visibility set since the end.
void Blink::stop() {
  if (target_ && !restored_) {
    target_->setVisible(original_);
    restored_ = true;
  }
  ActionInterval::stop();
}

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) { return pooled(new DelayTime(duration)); }

// --- Animation / Animate ---

Animation* Animation::createWithFiles(const char* pattern, int first, int last,
                                      float delayPerFrame) {
  // Both ends count: 1 to 8 gives eight names. A null pattern, or a last below first, leaves the
  // list empty and the animation lasts 0 s.
  std::vector<std::string> files;
  if (pattern) {
    for (int i = first; i <= last; ++i) {
      char buf[512];
      std::snprintf(buf, sizeof buf, pattern, i);
      files.emplace_back(buf);
    }
  }
  return create(files, delayPerFrame);
}

Animation* Animation::create(const std::vector<std::string>& files, float delayPerFrame) {
  auto* a = new Animation();
  a->frames_ = files;
  // A negative delay becomes 0, so the total duration cannot be negative.
  a->delay_ = std::max(0.0, secondsFromFloat(delayPerFrame));
  a->autorelease();
  return a;
}

Animate* Animate::create(Animation* animation) { return pooled(new Animate(animation)); }

// A null animation is replaced by an empty one, so animation_ is never null and update() returns
// early. The duration is taken once, here.
Animate::Animate(Animation* a)
    : ActionInterval(a ? a->getDuration() : 0.0), animation_(a ? a : Animation::create({}, 0)) {
  animation_->retain();
}

Animate::~Animate() { animation_->release(); }

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Matches no frame index, so the first update of each run sets the picture even if the last run
  // ended on the same frame.
  shown_ = -1;
}

void Animate::update(double t) {
  const auto& frames = animation_->getFrames();
  if (frames.empty()) return;
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (!sprite) return;
  const double delay = animation_->getDelayPerUnit();
  const double at = t >= 1.0 ? duration_ : elapsed_;
  // The last frame is the default, for a delay of 0 and for the end. With 8 frames of 0.08 s, 0.2
  // s gives 2.5 and so index 2; at 0.64 s the quotient 8 is no valid index and 7 stays. The small
  // addend lifts a time that rounding left just below a frame's start.
  int index = static_cast<int>(frames.size()) - 1;
  if (delay > 0) {
    const double f = std::floor(at / delay + 1e-6);
    if (f < static_cast<double>(frames.size())) index = static_cast<int>(f);
  }
  if (index != shown_) {
    shown_ = index;
    sprite->setTexture(frames[static_cast<size_t>(index)]);
  }
}

// --- ProgressTo ---

ProgressTo* ProgressTo::create(float duration, float percent) {
  return pooled(new ProgressTo(duration, percent));
}

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (auto* bar = dynamic_cast<ProgressTimer*>(target)) from_ = bar->getPercentage();
}

// On a node that is no ProgressTimer nothing is drawn, but the time still passes, so a sequence
// keeps its timing.
void ProgressTo::update(double t) {
  if (auto* bar = dynamic_cast<ProgressTimer*>(target_)) bar->setPercentage(lerp(from_, to_, t));
}

// --- ActionEase ---

ActionEase::ActionEase(FiniteTimeAction* inner)
    : ActionInterval(inner ? inner->getDuration() : 0.0),
      inner_(inner ? inner : DelayTime::create(0)) {
  inner_->retain();
}

ActionEase::~ActionEase() { inner_->release(); }

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  eased_ = 0;
  innerDone_ = false;
  inner_->startWithTarget(target);
}

// Example with t^4 over 2 s: halfway, e is 0.0625 and the inner action has had 0.125 s; the second
// half hands it the other 1.875 s. The time left over comes from this action's own clock, not from
// the inner one's.
double ActionEase::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  const bool end = elapsed_ + timeTolerance(duration_) >= duration_;
  const double t = end ? 1.0 : elapsed_ / duration_;
  const double e = ease(t);
  // The inner action runs on eased time: it gets the eased share of its
  // duration that this step adds.
  const double innerDt = (e - eased_) * duration_;
  eased_ = e;
  if (!innerDone_) {
    double r = inner_->step(innerDt);
    if (stopped_) return kRunning;
    // Rounding must not leave the inner action just short of its end.
    if (r < 0 && end) {
      r = inner_->step(duration_ + 1.0);
      if (stopped_) return kRunning;
    }
    if (r >= 0) {
      // The inner action can end before the ease does: 1 - (1 - t)^4 comes within the time
      // tolerance of 1 about 2% before the end. The flag keeps it from being stepped or stopped
      // again while the ease runs out.
      innerDone_ = true;
      inner_->stop();
    }
  }
  if (!end) return kRunning;
  done_ = true;
  return std::max(0.0, elapsed_ - duration_);
}

void ActionEase::stop() {
  if (!innerDone_ && target_) inner_->stop();
  ActionInterval::stop();
}

EaseQuarticActionIn* EaseQuarticActionIn::create(FiniteTimeAction* inner) {
  return pooled(new EaseQuarticActionIn(inner));
}

EaseQuarticActionOut* EaseQuarticActionOut::create(FiniteTimeAction* inner) {
  return pooled(new EaseQuarticActionOut(inner));
}

// --- Sequence ---

namespace {

std::vector<FiniteTimeAction*> nonNull(const std::vector<FiniteTimeAction*>& in) {
  std::vector<FiniteTimeAction*> out;
  for (FiniteTimeAction* a : in) {
    if (a) out.push_back(a);
  }
  return out;
}

}  // namespace

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto list = nonNull(actions);
  double d = 0;
  // Instants add 0, so a sequence made only of them lasts 0 s, and RepeatForever then runs it once
  // a frame.
  for (auto* a : list) d += a->getDuration();
  return pooled(new Sequence(std::move(list), d));
}

Sequence::Sequence(std::vector<FiniteTimeAction*> actions, double duration)
    : ActionInterval(duration), actions_(std::move(actions)) {
  for (auto* a : actions_) a->retain();
}

Sequence::~Sequence() {
  for (auto* a : actions_) a->release();
}

// Children are not started here but when their turn comes, so each takes its start values from the
// node as the one before left it.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  index_ = 0;
  childStarted_ = false;
}

// The end comes from the children alone; elapsed_ stays 0. If a 3.5 s delay stands at 3.49 s and
// 0.02 s arrive, the next child gets 0.01 s in the same call. An empty sequence ends at once and
// returns all of dt.
double Sequence::step(double dt) {
  if (done_) return dt;
  double left = dt;
  while (index_ < actions_.size()) {
    FiniteTimeAction* a = actions_[index_];
    if (!childStarted_) {
      childStarted_ = true;
      a->startWithTarget(target_);
    }
    const double r = a->step(left);
    // A call-back may have stopped us (removed the node, stopped its actions).
    if (stopped_ || r < 0) return kRunning;
    a->stop();
    ++index_;
    childStarted_ = false;
    left = r;
  }
  done_ = true;
  return left;
}

// Only the running child needs the call: earlier ones were stopped as they finished, later ones
// never started. The flag is cleared first, so a nested stop() does not reach the child twice.
void Sequence::stop() {
  if (childStarted_ && index_ < actions_.size()) {
    childStarted_ = false;
    actions_[index_]->stop();
  }
  ActionInterval::stop();
}

// --- Spawn ---

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto list = nonNull(actions);
  double d = 0;
  for (auto* a : list) d = std::max(d, a->getDuration());
  return pooled(new Spawn(std::move(list), d));
}

// finished_ takes its size from the member actions_, which is already filled because it is
// declared first. Swapping the two declarations would break this.
Spawn::Spawn(std::vector<FiniteTimeAction*> actions, double duration)
    : ActionInterval(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {
  for (auto* a : actions_) a->retain();
}

Spawn::~Spawn() {
  for (auto* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  std::fill(finished_.begin(), finished_.end(), false);
  for (auto* a : actions_) a->startWithTarget(target);
}

double Spawn::step(double dt) {
  if (done_) return dt;
  bool all = true;
  double left = kForever;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    const double r = actions_[i]->step(dt);
    if (stopped_) return kRunning;
    if (r < 0) {
      all = false;
      continue;
    }
    finished_[i] = true;
    actions_[i]->stop();
    // The smallest rest belongs to the child that ended last. If children of 0.99 s and 1 s both
    // end in a step that reaches 1.02 s, they leave 0.03 and 0.02, and 0.02 is passed on.
    left = std::min(left, r);
  }
  if (!all) return kRunning;
  done_ = true;
  // The mark is still there only when the list is empty; such a spawn uses no time.
  return left == kForever ? dt : left;
}

void Spawn::stop() {
  if (target_) {
    for (size_t i = 0; i < actions_.size(); ++i) {
      if (!finished_[i]) {
        finished_[i] = true;
        actions_[i]->stop();
      }
    }
  }
  ActionInterval::stop();
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) {
  return pooled(new Repeat(inner, times));
}

Repeat::Repeat(FiniteTimeAction* inner, unsigned times)
    : ActionInterval(inner ? inner->getDuration() * times : 0.0),
      inner_(inner ? inner : DelayTime::create(0)),
      times_(inner ? times : 0) {
  inner_->retain();
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  count_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}

// One step can cover several rounds: with an inner action of 0.1 s, a step of 0.25 s completes two
// and leaves 0.05 s for the third. An inner instant runs all its rounds in a single step.
double Repeat::step(double dt) {
  if (done_) return dt;
  if (times_ == 0) {
    done_ = true;
    return dt;
  }
  double left = dt;
  for (;;) {
    const double r = inner_->step(left);
    if (stopped_ || r < 0) return kRunning;
    inner_->stop();
    if (++count_ >= times_) {
      done_ = true;
      return r;
    }
    inner_->startWithTarget(target_);
    left = r;
  }
}

void Repeat::stop() {
  // After the last round step() has already stopped the inner action, and with times_ at 0 it was
  // never started.
  if (target_ && !done_ && times_ > 0) inner_->stop();
  ActionInterval::stop();
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* inner) {
  return pooled(new RepeatForever(inner));
}

RepeatForever::RepeatForever(FiniteTimeAction* inner)
    : ActionInterval(kForever), inner_(inner ? inner : DelayTime::create(0)) {
  inner_->retain();
}

RepeatForever::~RepeatForever() { inner_->release(); }

double RepeatForever::getDuration() const { return kForever; }

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
  // Without a duration of its own the inner action would loop without end in
  // one frame: it gets one run a frame.
  instant_ = !(inner_->getDuration() > 1e-6);
}

double RepeatForever::step(double dt) {
  const bool instant = instant_;
  double left = dt;
  for (;;) {
    const double r = inner_->step(left);
    if (stopped_ || r < 0) return kRunning;
    inner_->stop();
    inner_->startWithTarget(target_);
    if (instant) return kRunning;
    left = r;
  }
}

void RepeatForever::stop() {
  // No test for a finished inner action is needed: step() restarts it right after each end.
  if (target_) inner_->stop();
  ActionInterval::stop();
}

// --- instants ---

CallFunc* CallFunc::create(std::function<void()> fn) { return pooled(new CallFunc(std::move(fn))); }

void CallFunc::execute() {
  // Calling an empty std::function throws, so an action created without one does nothing instead.
  if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  return pooled(new CallFuncN(std::move(fn)));
}

void CallFuncN::execute() {
  if (fn_) fn_(target_);
}

RemoveSelf* RemoveSelf::create() { return pooled(new RemoveSelf()); }

void RemoveSelf::execute() {
  // The clean-up also stops the sequence this runs in; its step() then sees stopped_ and does not
  // go on to later actions.
  if (target_) target_->removeFromParentAndCleanup(true);
}

Show* Show::create() { return pooled(new Show()); }
void Show::execute() {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return pooled(new Hide()); }
// Nothing is saved, so unlike Blink a later stop() does not bring the old visibility back.
void Hide::execute() {
  if (target_) target_->setVisible(false);
}

}  // namespace eng
