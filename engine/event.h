// Touch and keyboard events. Listeners are tied to a node and dispatched at
// scene-graph priority: front to back by draw order, active only while their
// node is in the running scene and not paused. Nothing swallows a touch; a key
// handler may stop its key from reaching the listeners behind it, and a modal
// node (an open dialog) keeps every event for itself and its children.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace eng {

class Node;

class Touch {
 public:
  Touch(int id, Vec2 location)
      : id_(id), location_(location), previous_(location), start_(location) {}
  int getId() const { return id_; }
  // In the design frame (480 x 800, origin bottom left).
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  void moveTo(Vec2 p) {
    previous_ = location_;
    location_ = p;
  }

 private:
  int id_;
  Vec2 location_, previous_, start_;
};

// Key codes as the game sees them. The phone's back key, a desktop Escape or
// Backspace and a gamepad's B button all arrive as KEY_BACK; the other gamepad buttons have
// codes of their own. Keys without a code here arrive as KEY_OTHER.
enum class KeyCode : int {
  KEY_NONE = 0,
  KEY_BACK = 6,
  KEY_OTHER = 1000,
  // clang-format off
  KEY_LEFT_ARROW, KEY_RIGHT_ARROW, KEY_UP_ARROW, KEY_DOWN_ARROW,
  KEY_SPACE, KEY_ENTER, KEY_TAB,
  KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, KEY_LEFT_CTRL, KEY_RIGHT_CTRL, KEY_LEFT_ALT, KEY_RIGHT_ALT,
  KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
  KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
  KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
  KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11,
  KEY_F12,
  // Gamepad buttons (B is KEY_BACK).
  KEY_PAD_A, KEY_PAD_X, KEY_PAD_Y, KEY_PAD_SELECT, KEY_PAD_START, KEY_PAD_LEFT_SHOULDER,
  KEY_PAD_RIGHT_SHOULDER, KEY_PAD_LEFT_STICK, KEY_PAD_RIGHT_STICK, KEY_PAD_DPAD_UP,
  KEY_PAD_DPAD_DOWN, KEY_PAD_DPAD_LEFT, KEY_PAD_DPAD_RIGHT,
  // clang-format on
};

// A gamepad's sticks and triggers. Sticks read -1 to 1 with y up, as in the
// design frame; triggers 0 to 1.
enum class PadAxis : int { LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y, LEFT_TRIGGER, RIGHT_TRIGGER, COUNT };

class Event {
 public:
  virtual ~Event() = default;
  // Keys only: the listeners behind this one do not hear the key.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

 private:
  bool stopped_ = false;
};

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };
  Type getType() const { return type_; }
  Node* getAssociatedNode() const { return node_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  // Engine-internal.
  void setAssociatedNode(Node* n) { node_ = n; }
  bool isRegistered() const { return registered_; }
  void setRegistered(bool r) { registered_ = r; }

 protected:
  explicit EventListener(Type t) : type_(t) {}

 private:
  Type type_;
  Node* node_ = nullptr;  // not retained: the listener goes when the node is cleaned up
  bool enabled_ = true;
  bool registered_ = false;
};

// One touch at a time: onTouchBegan returns whether the listener claims the
// touch; only a claimed touch reaches onTouchMoved / onTouchEnded.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  // Accepted for familiarity; touches are never swallowed.
  void setSwallowTouches(bool) {}
  // Engine-internal: ids of touches this listener claimed.
  std::vector<int> claimed;

 private:
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
};

// All touches of one event together.
class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

 private:
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
 public:
  // Retains the listener until it is removed or its node is cleaned up.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node);
  // Node::pause / resume call these; a paused scene can take its own
  // listeners back with resumeEventListenersForTarget while staying paused.
  void pauseEventListenersForTarget(Node* node);
  void resumeEventListenersForTarget(Node* node);
  size_t listenerCount() const;

  // While set, only listeners of `node` and of nodes under it hear touches
  // and keys: the scene beneath an open dialog stays as it was. Null lifts
  // it; so does the node's clean-up. Not retained.
  void setModalNode(Node* node);
  Node* getModalNode() const;

  // Dispatch into the running scene (called by the director at the start of a frame).
  void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
  void dispatchKey(KeyCode code, bool pressed);

  void removeAll();

  EventDispatcher();
  ~EventDispatcher();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
