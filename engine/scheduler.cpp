#include "engine/scheduler.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"

namespace eng {

Scheduler::~Scheduler() { removeAll(); }

void Scheduler::scheduleUpdate(Node* target) {
  if (!target || isUpdateScheduled(target)) return;
  target->retain();
  updaters_.push_back(Updater{target, false});
  perTarget_[target].update = true;
  ++liveUpdates_;
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
  auto it = perTarget_.find(target);
  return it != perTarget_.end() && it->second.update;
}

void Scheduler::killUpdater(Updater& u) {
  if (u.dead) return;
  u.dead = true;
  dirty_ = true;
  --liveUpdates_;
  auto it = perTarget_.find(u.target);
  if (it != perTarget_.end()) {
    it->second.update = false;
    if (it->second.timers == 0) perTarget_.erase(it);
  }
}

void Scheduler::unscheduleUpdate(Node* target) {
  if (!isUpdateScheduled(target)) return;
  for (Updater& u : updaters_) {
    if (u.target == target && !u.dead) killUpdater(u);
  }
  compactIfIdle();
}

void Scheduler::schedule(const Callback& fn, Node* target, const std::string& key, float interval,
                         unsigned repeat, float delay) {
  if (!target || !fn) return;
  // Replacing a key restarts it; the old entry goes when the pass is over.
  for (auto& t : timers_) {
    if (t->target == target && !t->dead && t->key == key) killTimer(*t);
  }
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->key = key;
  t->fn = fn;
  t->interval = std::max(0.0, secondsFromFloat(interval));
  t->delay = std::max(0.0, secondsFromFloat(delay));
  t->repeat = repeat;
  target->retain();
  timers_.push_back(std::move(t));
  ++perTarget_[target].timers;
  ++liveTimers_;
  compactIfIdle();
}

void Scheduler::scheduleCheck(const std::function<bool()>& fn, Node* target,
                              const std::string& key) {
  if (!target || !fn) return;
  // A timer of interval 0 whose call-back hands its answer on: the one just
  // added, last in the list.
  schedule([](float) {}, target, key, 0.0f);
  timers_.back()->check = fn;
}

void Scheduler::killTimer(Timer& t) {
  if (t.dead) return;
  t.dead = true;
  dirty_ = true;
  --liveTimers_;
  auto it = perTarget_.find(t.target);
  if (it != perTarget_.end() && --it->second.timers == 0 && !it->second.update) {
    perTarget_.erase(it);
  }
}

void Scheduler::unschedule(const std::string& key, Node* target) {
  if (perTarget_.find(target) == perTarget_.end()) return;
  for (auto& t : timers_) {
    if (t->target == target && !t->dead && t->key == key) killTimer(*t);
  }
  compactIfIdle();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
  auto it = perTarget_.find(target);
  if (it == perTarget_.end() || it->second.timers == 0) return false;
  for (const auto& t : timers_) {
    if (t->target == target && !t->dead && t->key == key) return true;
  }
  return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  if (perTarget_.find(target) == perTarget_.end()) return;
  for (auto& t : timers_) {
    if (t->target == target) killTimer(*t);
  }
  for (Updater& u : updaters_) {
    if (u.target == target) killUpdater(u);
  }
  compactIfIdle();
}

bool Scheduler::runTimer(Timer& t, double dt) {
  t.elapsed += dt;
  bool ran = false;
  for (;;) {
    const bool first = t.fired == 0 && t.delay > 0;
    const double due = first ? t.delay : t.interval;
    if (!spanReached(t.elapsed, due)) return ran;
    // Reached within rounding counts as reached; the shortfall is not owed
    // to the next interval, or a 1/60 s timer given as a float would slip.
    t.elapsed = std::max(0.0, t.elapsed - due);
    ++t.fired;
    // The last firing retires the timer before it runs, so that the
    // call-back sees it unscheduled and may schedule the key again.
    if (t.repeat != kRepeatForever && t.fired > t.repeat) killTimer(t);
    if (t.check) {
      if (t.check()) {
        ran = true;
        ++runs_;
      }
    } else {
      t.fn(static_cast<float>(due > 0 ? due : dt));
      ran = true;
      ++runs_;
    }
    if (t.dead) return ran;
    // An interval of 0 fires once a pass.
    if (t.interval <= 0) {
      t.elapsed = 0;
      return ran;
    }
  }
}

bool Scheduler::update(double dt) {
  if (inPass_) return false;
  inPass_ = true;
  bool ran = false;
  const float fdt = static_cast<float>(dt);
  // Entries added during a pass wait for the next one.
  const size_t nu = updaters_.size();
  for (size_t i = 0; i < nu; ++i) {
    const Updater u = updaters_[i];
    if (u.dead || !u.target->isActive()) continue;
    u.target->update(fdt);
    ran = true;
    ++runs_;
  }
  const size_t nt = timers_.size();
  for (size_t i = 0; i < nt; ++i) {
    Timer& t = *timers_[i];
    if (t.dead || !t.target->isActive()) continue;
    ran |= runTimer(t, dt);
  }
  inPass_ = false;
  if (dirty_) compact();
  return ran;
}

void Scheduler::removeAll() {
  for (auto& t : timers_) killTimer(*t);
  for (Updater& u : updaters_) killUpdater(u);
  compactIfIdle();
}

void Scheduler::compactIfIdle() {
  if (!inPass_ && dirty_) compact();
}

void Scheduler::compact() {
  dirty_ = false;
  std::vector<Node*> drop;
  std::vector<std::unique_ptr<Timer>> goneTimers;
  size_t w = 0;
  for (size_t r = 0; r < timers_.size(); ++r) {
    if (timers_[r]->dead) {
      drop.push_back(timers_[r]->target);
      goneTimers.push_back(std::move(timers_[r]));
    } else {
      timers_[w++] = std::move(timers_[r]);
    }
  }
  timers_.resize(w);
  w = 0;
  for (size_t r = 0; r < updaters_.size(); ++r) {
    if (updaters_[r].dead) {
      drop.push_back(updaters_[r].target);
    } else {
      updaters_[w++] = updaters_[r];
    }
  }
  updaters_.resize(w);
  // Call-backs may hold the last references to what their nodes own; free
  // them before the nodes, and only once the lists are consistent.
  goneTimers.clear();
  for (Node* n : drop) n->release();
}

}  // namespace eng
