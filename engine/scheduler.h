// Per-frame updates and interval timers of nodes. A timer keeps its phase: it
// adds up the node's time and fires once for every whole interval that has
// passed, several times in one frame if the interval is shorter than a frame.
// Time counts only while the node is active (running and not paused), from the
// first pass after the timer was scheduled. Each pass runs the updates, then
// the timers, both in the order they were scheduled. The scheduler holds a
// reference to each node it has entries for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // target->update(dt) every pass while the node is active.
  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);
  bool isUpdateScheduled(const Node* target) const;

  // Fires fn every `interval` seconds (0: every pass), repeat + 1 times in all
  // (kRepeatForever: no end); with a delay > 0 the first firing comes after the
  // delay instead of the interval. A key already scheduled on the node is
  // replaced, and the new timer starts from zero.
  void schedule(const Callback& fn, Node* target, const std::string& key, float interval,
                unsigned repeat = kRepeatForever, float delay = 0.0f);
  // Calls fn every pass, as a timer of interval 0 under `key`, but the pass
  // counts it as having run (update's result) only when fn returns true: a
  // look at the scene that seldom changes what is drawn.
  void scheduleCheck(const std::function<bool()>& fn, Node* target, const std::string& key);
  // How many per-frame updates and timer firings have run so far, checks
  // counted only when they changed something.
  uint64_t getRunCount() const { return runs_; }
  // Safe from inside any call-back, the timer's own included.
  void unschedule(const std::string& key, Node* target);
  bool isScheduled(const std::string& key, const Node* target) const;
  // Timers and the per-frame update of the node.
  void unscheduleAllForTarget(Node* target);

  // One pass: updates, then timers. True if any call-back ran.
  bool update(double dt);
  void removeAll();

  size_t timerCount() const { return liveTimers_; }
  size_t updateCount() const { return liveUpdates_; }

 private:
  struct Timer {
    Node* target;  // retained
    std::string key;
    Callback fn;
    std::function<bool()> check;  // instead of fn for a check
    double interval;
    double delay;
    double elapsed = 0;
    unsigned repeat;
    unsigned fired = 0;
    bool dead = false;
  };
  struct Updater {
    Node* target;  // retained
    bool dead;
  };
  struct Counts {
    size_t timers = 0;
    bool update = false;
  };

  void killTimer(Timer& t);
  void killUpdater(Updater& u);
  // True if the call-back ran.
  bool runTimer(Timer& t, double dt);
  void compactIfIdle();
  void compact();

  // unique_ptr: a call-back may schedule more while its own timer runs.
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<Updater> updaters_;
  uint64_t runs_ = 0;
  std::unordered_map<const Node*, Counts> perTarget_;
  size_t liveTimers_ = 0;
  size_t liveUpdates_ = 0;
  bool inPass_ = false;
  bool dirty_ = false;
};

}  // namespace eng
