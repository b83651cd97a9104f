// The node's side of actions, timers, pausing and clean-up: thin calls into the
// director's action manager, scheduler and event dispatcher.
#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/scheduler.h"

namespace eng {

namespace {
// The managers are looked up through the director on each call; nodes keep no pointer to them.
ActionManager* actions() { return Director::getInstance()->getActionManager(); }
Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
}  // namespace

Action* Node::runAction(Action* action) {
  actions()->addAction(action, this);
  return action;
}

void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
  // An action that belongs to another node is left running. Null, or an action without a target,
  // goes on to the manager.
  if (action && action->getTarget() != nullptr && action->getTarget() != this) return;
  actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actions()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
  return actions()->getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate() { scheduler()->scheduleUpdate(this); }

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

// Empty, so scheduleUpdate also works on a class that does not override it.
void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key,
                    unsigned repeat, float delay) {
  scheduler()->schedule(fn, this, key, interval, repeat, delay);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
  // Zero extra firings means one in total. The delay replaces the interval before that firing, so
  // the interval can be 0.
  scheduler()->schedule(fn, this, key, 0.0f, 0, delay);
}

void Node::scheduleCheck(const std::function<bool()>& fn, const std::string& key) {
  scheduler()->scheduleCheck(fn, this, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
  // The flag makes isActive() false, which is what holds back timers and actions; listeners have
  // to be told separately.
  paused_ = true;
  events()->pauseEventListenersForTarget(this);
}

void Node::resume() {
  paused_ = false;
  events()->resumeEventListenersForTarget(this);
}

// Leaves the tree, running_ and paused_ as they are. An override should call this version, or the
// node's actions, timers and listeners stay registered and its children are not cleaned up.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  events()->removeEventListenersForTarget(this);
  // A copy: a clean-up override may change the children.
  const std::vector<Node*> kids = children_;
  for (Node* c : kids) c->cleanup();
}

}  // namespace eng
