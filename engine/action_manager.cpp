/*
 * Runs actions from one list that is edited lazily: removal marks an entry dead, and compact()
 * later drops the marked entries and gives back the references addAction took. A call-back can
 * therefore add or remove actions while update walks the list, since indexes hold until the pass
 * ends. The per-node counts and the live total change at once with each add or kill, so lookups
 * for a node without live actions return without a scan.
 */
#include "engine/action_manager.h"

#include <cstdio>

#include "engine/action.h"
#include "engine/node.h"

namespace eng {

ActionManager::~ActionManager() { removeAll(); }

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  if (action->isScheduled()) {
    std::fprintf(stderr, "eng::ActionManager: an action can run on one node at a time\n");
    return;
  }
  action->retain();
  target->retain();
  action->setScheduled(true);
  entries_.push_back(Entry{action, target, false, false});
  ++perTarget_[target];
  ++live_;
}

// stop() comes last because it may run code that calls back here: by then the entry is dead and
// the counts are right, and a second kill of it returns at once.
void ActionManager::kill(size_t i) {
  Entry& e = entries_[i];
  if (e.dead) return;
  e.dead = true;
  dirty_ = true;
  --live_;
  auto it = perTarget_.find(e.target);
  // A node's key goes when its count reaches zero, so a failed find means it has no live action.
  if (it != perTarget_.end() && --it->second == 0) perTarget_.erase(it);
  e.action->stop();
}

void ActionManager::removeAction(Action* action) {
  if (!action || !action->isScheduled()) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].action == action && !entries_[i].dead) {
      kill(i);
      break;
    }
  }
  compactIfIdle();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (!target) return;
  auto it = perTarget_.find(target);
  if (it == perTarget_.end()) return;
  // From the back: short-lived nodes (bullets, sparks) ran theirs last.
  size_t left = it->second;
  for (size_t i = entries_.size(); i-- > 0 && left > 0;) {
    if (entries_[i].target == target && !entries_[i].dead) {
      kill(i);
      --left;
    }
  }
  compactIfIdle();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (!target || perTarget_.find(target) == perTarget_.end()) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.target == target && !e.dead && e.action->getTag() == tag) {
      kill(i);
      break;
    }
  }
  compactIfIdle();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (!target || perTarget_.find(target) == perTarget_.end()) return nullptr;
  for (const Entry& e : entries_) {
    if (e.target == target && !e.dead && e.action->getTag() == tag) return e.action;
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  auto it = perTarget_.find(target);
  return it == perTarget_.end() ? 0 : it->second;
}

bool ActionManager::update(double dt) {
  if (inPass_) return false;
  inPass_ = true;
  bool stepped = false;
  // Actions run from inside this pass (call-backs) start with the next one.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    // Copies: a call-back may grow entries_ and move it.
    const Entry e = entries_[i];
    if (e.dead || !e.target->isActive()) continue;
    if (!e.started) {
      // Set through entries_, since e is a copy, and before the start call, which may itself grow
      // the list.
      entries_[i].started = true;
      e.action->startWithTarget(e.target);
    }
    const double left = e.action->step(dt);
    stepped = true;
    // A negative result keeps the action running; zero or more ends it. The dead flag is read
    // afresh because step() may have removed this action.
    if (left >= 0 && !entries_[i].dead) kill(i);
  }
  inPass_ = false;
  if (dirty_) compact();
  return stepped;
}

void ActionManager::removeAll() {
  // The size is read again on each turn, so an action added by a stop() is killed too.
  for (size_t i = 0; i < entries_.size(); ++i) kill(i);
  compactIfIdle();
}

void ActionManager::compactIfIdle() {
  if (!inPass_ && dirty_) compact();
}

void ActionManager::compact() {
  dirty_ = false;
  std::vector<Entry> gone;
  gone.swap(spare_);  // reuses its capacity; empty unless compact nests
  gone.clear();
  size_t w = 0;
  for (size_t r = 0; r < entries_.size(); ++r) {
    if (entries_[r].dead) {
      gone.push_back(entries_[r]);
    } else {
      // Live entries slide down in order: with index 1 of 4 dead, entries 2 and 3 move to 1 and 2.
      if (w != r) entries_[w] = entries_[r];
      ++w;
    }
  }
  entries_.resize(w);
  // Releasing may destroy nodes whose clean-up comes back here; entries_ is
  // already consistent by then.
  for (const Entry& e : gone) {
    // The flag is cleared first, as release() may destroy the action.
    e.action->setScheduled(false);
    e.action->release();
    e.target->release();
  }
  gone.clear();
  if (gone.capacity() > spare_.capacity()) spare_.swap(gone);
}

}  // namespace eng
