// Steps every running action once a frame, in the order the actions were run.
// An action's time starts at the first pass after it was run; actions of
// nodes that are paused or not in a running scene do not advance. The manager
// holds a reference to each action and to its node while the action runs.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // An action already running somewhere is refused (with a warning line).
  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  // The first running action of the node with that tag.
  void removeActionByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  // Running actions of all nodes.
  size_t size() const { return live_; }

  // One pass: every action run before this call advances by dt. True if any
  // action stepped.
  bool update(double dt);
  void removeAll();

 private:
  struct Entry {
    Action* action;  // retained
    Node* target;    // retained
    bool started;
    bool dead;
  };
  void kill(size_t i);
  void compactIfIdle();
  void compact();

  std::vector<Entry> entries_;
  std::vector<Entry> spare_;  // compact()'s scratch list, kept for its capacity
  std::unordered_map<const Node*, size_t> perTarget_;  // live entries per node
  size_t live_ = 0;
  bool inPass_ = false;
  bool dirty_ = false;
};

}  // namespace eng
